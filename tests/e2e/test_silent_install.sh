# Silent installs: where the files land, what they are, and how failures read.

test_silent_install_into_a_new_folder() {
  reset_install 'C:\Apps'
  setup /S --dir 'C:\Apps'
  check "exit status 0" [ "$status" -eq 0 ]
  check "nothing on stderr" [ -z "$err" ]
  check "files byte-identical to the payload" same_tree "$expected" "$(cpath 'C:\Apps')"
  check "uninstall.exe is a copy of the setup" cmp -s "$build/VantrelSetup.exe" "$(cpath 'C:\Apps\uninstall.exe')"
  check "no .new or probe left" [ -z "$(find "$(cpath 'C:\Apps')" -name '*.new' -o -name .write-test)" ]
}

test_silent_install_adds_the_product_folder_to_a_used_folder() {
  reset_install 'C:\Tools'
  mkdir -p "$(cpath 'C:\Tools')" && echo mine > "$(cpath 'C:\Tools\other.txt')"
  setup --DIR 'C:\Tools' /s
  check "switches in any case, installed into C:\\Tools\\Vantrel" [ -f "$(cpath 'C:\Tools\Vantrel\Vantrel.exe')" ]
  check "the other file untouched" grep -qx mine "$(cpath 'C:\Tools\other.txt')"
  reset_install 'C:\Tools'
}

test_silent_install_without_a_folder_uses_the_default() {
  reset_install 'C:\Vantrel'
  setup --SILENT --dir
  check "exit status 0" [ "$status" -eq 0 ]
  check "installed into C:\\Vantrel (--dir last)" [ -f "$(cpath 'C:\Vantrel\Vantrel.exe')" ]
  check "InstallLocation is C:\\Vantrel" [ "$(reg_value InstallLocation | awk '{print $3}')" = 'C:\Vantrel' ]
  reset_install 'C:\Vantrel'
}

test_silent_install_relative_folder_is_anchored_to_the_current_folder() {
  reset_install 'C:\Rel'
  mkdir -p "$(cpath 'C:\Rel')"
  (cd "$(cpath 'C:\Rel')" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' --dir Apps --silent </dev/null >/dev/null 2>&1)
  check "files under the current folder" [ -f "$(cpath 'C:\Rel\Apps\Vantrel.exe')" ]
  check "InstallLocation is absolute" [ "$(reg_value InstallLocation | awk '{print $3}')" = 'C:\Rel\Apps' ]
  reset_install 'C:\Rel'
}

test_silent_install_failures_are_one_line_and_status_one() {
  setup /S --dir 'Q:\Nowhere\Vantrel'
  check "status 1 when the folder cannot be created" [ "$status" -eq 1 ]
  check "exactly one line" [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ]
  check "LF only" [ "$(grep -c $'\r' "$work/stderr.txt")" -eq 0 ]
  check "the message names the folder it could not create" grep -q '^не удалось создать папку Q:\\Nowhere\\Vantrel: .' "$work/stderr.txt"

  reset_install 'C:\Blocked'
  # The probe cannot be created as a file: a folder with something in it stands
  # there, which the install never removes (an empty one it would).
  mkdir -p "$(cpath 'C:\Blocked\Vantrel\.write-test')" && echo x > "$(cpath 'C:\Blocked\Vantrel\.write-test\inside.txt')"
  setup /S --dir 'C:\Blocked\Vantrel'
  check "status 1 when the folder cannot be written" [ "$status" -eq 1 ]
  check "the no-write-access message, without the system's text" \
    [ "$err" = 'нет прав на запись в C:\Blocked\Vantrel. Выберите папку вне Program Files, например на диске D:' ]
  reset_install 'C:\Blocked'
}

test_silent_install_registers_and_makes_a_working_shortcut() {
  reset_install 'C:\Apps\Vantrel'
  setup /S --dir 'C:\Apps\Vantrel'
  check "installed" [ "$status" -eq 0 ]
  check "DisplayName" [ "$(reg_value DisplayName)" = "    DisplayName    REG_SZ    Vantrel" ]
  check "Publisher" [ "$(reg_value Publisher)" = "    Publisher    REG_SZ    Kestrune" ]
  check "DisplayVersion" [ "$(reg_value DisplayVersion)" = "    DisplayVersion    REG_SZ    1.0.0" ]
  check "URLInfoAbout exists, empty" [ "$(reg_value URLInfoAbout | sed 's/ *$//')" = "    URLInfoAbout    REG_SZ" ]
  check "InstallLocation" [ "$(reg_value InstallLocation)" = '    InstallLocation    REG_SZ    C:\Apps\Vantrel' ]
  check "DisplayIcon" [ "$(reg_value DisplayIcon)" = '    DisplayIcon    REG_SZ    C:\Apps\Vantrel\Vantrel.exe' ]
  check "InstallDate is today" [ "$(reg_value InstallDate)" = "    InstallDate    REG_SZ    $(date +%Y%m%d)" ]
  check "UninstallString" \
    [ "$(reg_value UninstallString)" = '    UninstallString    REG_SZ    "C:\Apps\Vantrel\uninstall.exe" --uninstall' ]
  check "QuietUninstallString" \
    [ "$(reg_value QuietUninstallString)" = '    QuietUninstallString    REG_SZ    "C:\Apps\Vantrel\uninstall.exe" --uninstall --quiet' ]
  check "NoModify" [ "$(reg_value NoModify)" = "    NoModify    REG_DWORD    0x1" ]
  check "NoRepair" [ "$(reg_value NoRepair)" = "    NoRepair    REG_DWORD    0x1" ]
  local kib
  kib=$(( $(payload_bytes) / 1024 ))
  check "EstimatedSize is the payload in KiB" [ "$(reg_value EstimatedSize | awk '{print $3}')" = "$(printf '0x%x' "$kib")" ]
  check "the system's list of programs shows Vantrel" \
    sh -c "'$WINE' uninstaller --list </dev/null 2>/dev/null | grep -q Vantrel"

  local link
  link=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Vantrel.lnk' | head -n 1)
  check "Start-menu shortcut exists" [ -n "$link" ]
  check "no desktop shortcut in a silent install" [ -z "$(find "$WINEPREFIX/drive_c/users" -path '*Desktop/Vantrel.lnk')" ]
  local log
  log=$(cpath 'C:\Apps\Vantrel\data\logs\launcher.log')
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" start /unix "$link" </dev/null >/dev/null 2>&1)
  check "the shortcut starts the application in its folder" wait_for_file "$log"
  check "its launcher.log line" grep -q "Vantrel started" "$log"

  # A second install while it runs: the application is stopped, the install succeeds.
  check "the application runs from the folder" running_from 'C:\Apps\Vantrel\Vantrel.exe'
  setup /S --dir 'C:\Apps\Vantrel'
  check "reinstall over the running application succeeds" [ "$status" -eq 0 ]
  check "the running copy was ended" not_running_from 'C:\Apps\Vantrel\Vantrel.exe'
}

test_update_keeps_user_data_byte_for_byte() {
  local dir='C:\Upd\Vantrel'
  reset_install 'C:\Upd'
  setup /S --dir "$dir"
  local root
  root=$(cpath "$dir")
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf '[{"id":"mine"}]\n' > "$root/config/custom_models.json"
  mkdir -p "$root/data/chats" "$root/runtime/python"
  head -c 100000 /dev/urandom > "$root/data/chats/chat.db"
  head -c 5000 /dev/urandom > "$root/runtime/python/python.exe"
  rm -rf "$work/user-before" && mkdir -p "$work/user-before"
  cp -a "$root/config" "$root/data" "$root/runtime" "$work/user-before/"
  printf 'tampered' > "$root/README.md"
  printf 'tampered' > "$root/Vantrel.exe"
  # A shipped file the user edited in one byte, its size unchanged.
  printf 'X' | dd of="$root/openwebui/functions.json" bs=1 seek=3 conv=notrunc status=none
  local untouched
  untouched=$(stat -c '%i %Y.%y' "$root/config/catalog.json" "$root/openwebui/tools/photo_edit.py")
  sleep 1.1  # a rewrite would show in the modification time
  setup /S --dir "$dir"
  check "update succeeds" [ "$status" -eq 0 ]
  check "settings.env unchanged" cmp -s "$work/user-before/config/settings.env" "$root/config/settings.env"
  check "custom_models.json unchanged" cmp -s "$work/user-before/config/custom_models.json" "$root/config/custom_models.json"
  check "data unchanged" diff -r "$work/user-before/data" "$root/data"
  check "runtime unchanged" diff -r "$work/user-before/runtime" "$root/runtime"
  check "program files replaced" cmp -s "$expected/README.md" "$root/README.md"
  check "Vantrel.exe replaced" cmp -s "$expected/Vantrel.exe" "$root/Vantrel.exe"
  check "the file edited in one byte restored" cmp -s "$expected/openwebui/functions.json" "$root/openwebui/functions.json"
  check "unchanged files left alone: same file, same time" \
    [ "$(stat -c '%i %Y.%y' "$root/config/catalog.json" "$root/openwebui/tools/photo_edit.py")" = "$untouched" ]
  local kib
  kib=$(( ($(payload_bytes) - $(stat -c %s "$expected/config/settings.env")) / 1024 ))
  check "EstimatedSize counts the payload's files in place, the user's settings excepted" \
    [ "$(reg_value EstimatedSize | awk '{print $3}')" = "$(printf '0x%x' "$kib")" ]
  reset_install 'C:\Upd'
}

test_silent_install_over_a_held_file_fails_after_ten_paced_attempts() {
  reset_install 'C:\Held'
  setup /S --dir 'C:\Held\Vantrel'
  mkdir -p "$(cpath 'C:\helpers')" && cp "$build"/helpers/*.exe "$(cpath 'C:\helpers')"
  # A file the install must replace: one the folder's listing shows unchanged
  # since this release wrote it is left alone without being opened, held or not.
  printf 'edited by the user\n' > "$(cpath 'C:\Held\Vantrel\README.md')"
  local out=$work/hold.out holder new started ended
  start_helper "$out" 'C:\helpers\hold_file.exe' 'C:\Held\Vantrel\README.md' 120
  check "the file is held" grep -q held "$out"
  new=$(cpath 'C:\Held\Vantrel\README.md.new')
  rm -f "$work/held.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' /S --dir 'C:\Held\Vantrel' \
      </dev/null >/dev/null 2>"$work/stderr.txt"; echo $? > "$work/held.status" ) &
  # From the first attempt (its README.md.new appears) to the end: ten attempts,
  # each followed by a 500 ms pause. Sleeping is never shorter than asked, so the
  # lower bound is safe on a slow machine; a shortened pause cannot reach it.
  while [ ! -e "$new" ] && [ ! -e "$work/held.status" ]; do sleep 0.01; done
  started=$EPOCHREALTIME
  wait $!
  ended=$EPOCHREALTIME
  kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null
  local seconds
  seconds=$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.2f", b - a }')
  check "exit status 1" [ "$(cat "$work/held.status")" = 1 ]
  check "one line naming the held file" [ "$(grep -cx 'README.md: .*' "$work/stderr.txt")/$(wc -l <"$work/stderr.txt")" = 1/1 ]
  check "ten attempts 500 ms apart take at least 4.5 s (took $seconds s)" \
    awk -v s="$seconds" 'BEGIN { exit !(s >= 4.5) }'
  reset_install 'C:\Held'
}
