# Setups built with damaged payloads: a clear message of the failing step,
# status 1, and never a file under its final name with wrong content.

incoming_copy_is() { # SETUP: C:\Damaged holds no incoming copy, or that setup whole
  local copy
  copy=$(cpath 'C:\Damaged')/uninstall.exe.new
  [ ! -e "$copy" ] || cmp -s "$copy" "$1"
}

test_damaged_payloads_fail_clearly() {
  need_setups damaged
  local expectations=(
    "truncated|^установщик повреждён: ."
    "bad-directory|^установщик повреждён: ."
    "bad-crc|^README.md: неверная контрольная сумма CRC-32$"
    "wrong-size|^README.md: размер элемента не совпадает с записанным$"
    "unknown-method|^README.md: неизвестный метод сжатия 12$"
    "encrypted|^README.md: зашифрованные элементы не поддерживаются$"
    "zip64-size|^README.md: данные элемента выходят за пределы архива$"
    "zip64-offset|^README.md: локальный заголовок элемента повреждён$"
  )
  local item name pattern exe
  for item in "${expectations[@]}"; do
    name=${item%%|*}
    pattern=${item#*|}
    exe="$build/../contract/VantrelSetup-damaged-$name.exe"
    [ -f "$exe" ] || { check "$name: the damaged build exists" false; continue; }
    cp "$exe" "$WINEPREFIX/drive_c/damaged.exe"
    reset_install 'C:\Damaged'
    (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\damaged.exe' /S --dir 'C:\Damaged' </dev/null >/dev/null 2>"$work/stderr.txt")
    status=$?
    check "$name: status 1" [ "$status" -eq 1 ]
    check "$name: one line naming the failing step" grep -qE "$pattern" "$work/stderr.txt"
    check "$name: exactly one line" [ "$(wc -l < "$work/stderr.txt")" -eq 1 ]
    check "$name: no README.md with wrong content" [ ! -e "$(cpath 'C:\Damaged\README.md')" ]
    check "$name: no temporary file left" [ -z "$(find "$(cpath 'C:\Damaged')" -name '*.new' ! -name 'uninstall.exe.new' 2>/dev/null)" ]
    # What a failed install wrote stays listed: its own setup, whole, beside it.
    check "$name: its setup's copy stays whole beside what it wrote" incoming_copy_is "$exe"
    check "$name: not registered" no_key
  done
  reset_install 'C:\Damaged'
}

