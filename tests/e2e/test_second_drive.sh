# One folder reached through a second drive letter (as subst maps one on
# Windows): the removal started there is the recorded installation's, and
# takes its registration and shortcut with the last program file.

test_second_drive_letter_uninstall_takes_the_registration() {
  local root letter=$WINEPREFIX/dosdevices/y:
  root=$(cpath 'C:\VT')
  reset_install 'C:\VT'
  rm -f "$letter" && ln -s ../drive_c "$letter"
  setup /S --dir 'C:\VT'
  check "installed as C:\\VT" [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\VT' ]
  check "the Start-menu shortcut is there" [ -n "$(start_menu_link)" ]
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'Y:\VT\uninstall.exe' --uninstall --quiet </dev/null >/dev/null 2>&1)
  check "the removal through Y: ends" wait_until 120 gone "$root/uninstall.exe"
  check "its copy ends" wait_until 60 no_copies_running
  check "the program files are gone" gone "$root/Vantrel.exe"
  check "the registration is gone" no_key
  check "the Start-menu shortcut is gone" [ -z "$(start_menu_link)" ]
  check "the list of programs no longer shows Vantrel" \
    sh -c "! '$WINE' uninstaller --list </dev/null 2>/dev/null | grep -q Vantrel"
  rm -f "$letter"
  reset_install 'C:\VT'
}
