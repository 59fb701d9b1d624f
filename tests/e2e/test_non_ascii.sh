# Non-ASCII everywhere: a Cyrillic install folder and Cyrillic payload names
# (the payload-folder build of the build contract). Wine is run with a UTF-8
# locale so that the command line reaches it unchanged.

export_key() { # prints the uninstall key as text
  (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 "$WINE_RUN" reg export \
     'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' 'C:\key.reg' /y </dev/null >/dev/null 2>&1)
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/key.reg" 2>/dev/null | tr -d '\r'
}

test_non_ascii_install_update_and_uninstall() {
  need_setups folder
  local exe="$build/../contract/VantrelSetup-folder.exe"
  [ -f "$exe" ] || { check "the payload-folder build exists" false; return; }
  cp "$exe" "$WINEPREFIX/drive_c/cyrillic.exe"
  local dir='C:\users\Иван Петров\Программы'
  local root
  root=$(cpath "$dir")
  reset_install 'C:\users\Иван Петров'
  (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 timeout 120 "$WINE_RUN" 'C:\cyrillic.exe' /S --dir "$dir" </dev/null >/dev/null 2>&1)
  check "installs into the Cyrillic folder" [ -f "$root/Vantrel.exe" ]
  check "Cyrillic payload names" cmp -s "$build/../contract/payloads/folder/Модели/описание.txt" "$root/Модели/описание.txt"
  local key
  key=$(export_key)
  check "InstallLocation in UTF-16, unchanged" grep -qF '"InstallLocation"="C:\\users\\Иван Петров\\Программы"' <<<"$key"
  check "UninstallString" grep -qF '"UninstallString"="\"C:\\users\\Иван Петров\\Программы\\uninstall.exe\" --uninstall"' <<<"$key"
  check "DisplayIcon" grep -qF '"DisplayIcon"="C:\\users\\Иван Петров\\Программы\\Vantrel.exe"' <<<"$key"
  check "the Start-menu shortcut is written" [ -n "$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Vantrel.lnk')" ]

  mkdir -p "$root/data/Чаты" && echo 'мой чат' > "$root/data/Чаты/первый.json"
  echo 'VANTREL_PORT=7' > "$root/config/settings.env"
  (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 timeout 120 "$WINE_RUN" 'C:\cyrillic.exe' /S --dir "$dir" </dev/null >/dev/null 2>&1)
  check "update keeps Cyrillic user data" grep -q 'мой чат' "$root/data/Чаты/первый.json"
  check "update keeps settings" grep -q 'PORT=7' "$root/config/settings.env"

  (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 "$WINE_RUN" 'C:\users\Иван Петров\Программы\uninstall.exe' --uninstall --quiet \
     </dev/null >/dev/null 2>&1)
  check "quiet uninstall finishes" wait_until 60 gone "$root/uninstall.exe"
  check "the copy ends" wait_until 30 no_copies_running
  check "program files removed" gone "$root/Модели"
  check "user data kept" grep -q 'мой чат' "$root/data/Чаты/первый.json"
  check "the key is gone" wait_until 10 no_key
  reset_install 'C:\users\Иван Петров'
}
