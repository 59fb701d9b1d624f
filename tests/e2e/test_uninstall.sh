# Uninstalling: the way the system's list of programs and management tools do it.

install_with_user_data() { # FOLDER
  reset_install "$1"
  setup /S --dir "$1"
  check "the install ends 0 (status $status: $err)" [ "$status" = 0 ]
  local root
  root=$(cpath "$1")
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  mkdir -p "$root/data/chats" "$root/runtime/python"
  echo chat > "$root/data/chats/1.json"
  echo py > "$root/runtime/python/python.exe"
  # a desktop link as a wizard install would leave
  cp "$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Vantrel.lnk')" "$(user_desktop)/Vantrel.lnk"
}

test_uninstall_quietly_keeps_the_user_data() {
  install_with_user_data 'C:\Q\Vantrel'
  local root cmd
  root=$(cpath 'C:\Q\Vantrel')
  cmd=$(reg_value QuietUninstallString | sed 's/.*REG_SZ    //')
  check "the quiet command is registered" [ "$cmd" = '"C:\Q\Vantrel\uninstall.exe" --uninstall --quiet' ]
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\Q\Vantrel\uninstall.exe' --uninstall --quiet </dev/null >/dev/null 2>&1)
  check "the removal finishes" wait_until 60 gone "$root/uninstall.exe"
  check "the copy finishes" wait_until 30 no_copies_running
  check "the key is gone" no_key
  check "both shortcuts are gone" no_links
  check "program files are gone" gone "$root/Vantrel.exe"
  check "README gone" gone "$root/README.md"
  check "openwebui gone" gone "$root/openwebui"
  check "settings kept" grep -q 9999 "$root/config/settings.env"
  check "data kept" [ -f "$root/data/chats/1.json" ]
  check "runtime kept" [ -f "$root/runtime/python/python.exe" ]
  check "a temporary copy is left until the next start" [ -n "$(temp_copies)" ]
  sleep 1
  setup --uninstall-run --quiet  # any start of the program, here one that removes nothing
  check "the next start deletes the temporary copy" [ -z "$(temp_copies)" ]
  check "the refused folder-less run removed nothing" [ -f "$root/data/chats/1.json" ]
  reset_install 'C:\Q'
}

test_uninstall_switches_win_over_the_silent_install() {
  install_with_user_data 'C:\Order\Vantrel'
  local root
  root=$(cpath 'C:\Order\Vantrel')
  # --uninstall-run comes first: without a folder it refuses and removes nothing.
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\Order\Vantrel\uninstall.exe' --uninstall --uninstall-run --quiet </dev/null >/dev/null 2>&1)
  wait_until 30 no_copies_running   # a removal started by mistake would have finished by now
  check "--uninstall-run beats --uninstall" [ -f "$root/uninstall.exe" ]
  check "the key stays" key_exists
  # --uninstall beats /S and --silent: a removal, not an install.
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\Order\Vantrel\uninstall.exe' --silent /S --uninstall --quiet </dev/null >/dev/null 2>&1)
  check "--uninstall beats --silent and /S" wait_until 60 gone "$root/uninstall.exe"
  check "the copy finishes" wait_until 30 no_copies_running
  check "the key is gone" no_key
  reset_install 'C:\Order'
}

test_uninstall_from_the_list_of_programs_removes_everything() {
  install_with_user_data 'C:\L\Vantrel'
  local root
  root=$(cpath 'C:\L\Vantrel')
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" uninstaller --remove Vantrel </dev/null >/dev/null 2>&1 &)
  check "box 2 answered Yes" answer 'Удаление Vantrel' y
  check "box 3 answered Yes" answer 'Удаление Vantrel' y
  check "box 8 reports the removal" answer 'Vantrel' Return
  check "the folder is gone with the data" wait_until 20 gone "$root"
  check "the key is gone" no_key
  check "both shortcuts are gone" no_links
  reset_install 'C:\L'
}

test_uninstall_cancelled_changes_nothing() {
  install_with_user_data 'C:\C\Vantrel'
  local root before
  root=$(cpath 'C:\C\Vantrel')
  before=$(cd "$root" && find . | sort)
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\C\Vantrel\uninstall.exe' --uninstall </dev/null >/dev/null 2>&1 &)
  check "box 2 answered Yes" answer 'Удаление Vantrel' y
  check "box 3 cancelled" answer 'Удаление Vantrel' Escape
  sleep 2
  check "nothing removed" [ "$before" = "$(cd "$root" && find . | sort)" ]
  check "the key stays" key_exists
  check "no temporary copy" [ -z "$(temp_copies)" ]
  reset_install 'C:\C'
}

test_uninstall_with_nothing_installed_drops_a_stale_entry() {
  reset_install 'C:\Stale'
  "$WINE_RUN" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /v InstallLocation /d 'C:\Stale' /f </dev/null >/dev/null 2>&1
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\VantrelSetup.exe' --uninstall </dev/null >/dev/null 2>&1 &)
  check "box 1 tells a person" answer 'Vantrel' Return
  check "the stale entry is deleted" wait_until 10 no_key
}

# A starter killed while it copied itself leaves its copy's writing file
# (Vantrel-uninstall-N.exe.new): the next start of the program removes it
# like a leftover copy.
test_uninstall_a_killed_starters_partial_copy_goes_with_the_next_start() {
  local temp
  # The user's temporary folder as Windows programs get it (made on first use).
  temp=$(cpath "$(windows_output cmd /c 'echo %TEMP%')")
  mkdir -p "$temp"
  head -c 100000 "$build/VantrelSetup.exe" > "$temp/Vantrel-uninstall-999991.exe.new"
  head -c 100000 "$build/VantrelSetup.exe" > "$temp/Vantrel-uninstall-999992.exe.1.new"
  echo mine > "$temp/Vantrel-uninstall-notes.txt"
  setup --uninstall-run --quiet  # any start of the program, here one that removes nothing
  check "the partial copy goes" gone "$temp/Vantrel-uninstall-999991.exe.new"
  check "the numbered partial copy goes" gone "$temp/Vantrel-uninstall-999992.exe.1.new"
  check "another name stays" [ -f "$temp/Vantrel-uninstall-notes.txt" ]
  rm -f "$temp/Vantrel-uninstall-notes.txt"
}
