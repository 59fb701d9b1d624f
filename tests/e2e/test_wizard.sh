# The wizard, driven from the keyboard as a user would.

log_lines() { cat "$(cpath 'C:\Vantrel\data\logs\launcher.log')" 2>/dev/null | wc -l; }

test_wizard_installs_and_starts_the_application() {
  reset_install 'C:\Vantrel'
  helpers_in_prefix
  start_wizard
  local id low=
  id=$(wait_window 'Установка Vantrel') || { check "the wizard opens" false; return; }
  sleep 0.5
  import -window root "$work/wizard.png" 2>/dev/null
  # A machine with less free space than the application downloads on its first
  # start (a shared build machine, full of prefixes) gets the wizard's question
  # first, as its free-space line says: yes installs all the same.
  window_probe 'Установка Vantrel' | grep -q ' — мало, нужно около ' && low=yes
  keys "$id" Return
  [ -n "$low" ] && check "with little free space, the question is asked and accepted" answer 'Vantrel' y
  check "the application starts after the installation" wait_for_file "$(cpath 'C:\Vantrel\data\logs\launcher.log')"
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "files installed" same_tree "$expected" "$(cpath 'C:\Vantrel')"
  check "registered" key_exists
  check "desktop shortcut (ticked by default)" [ -f "$(user_desktop)/Vantrel.lnk" ]
  local pid
  pid=$(sed -n 's/.*pid \([0-9]*\).*/\1/p' "$(cpath 'C:\Vantrel\data\logs\launcher.log')" | tail -n 1)
  "$WINE_RUN" taskkill /F /PID "$pid" </dev/null >/dev/null 2>&1
}

test_wizard_update_without_launch_reports_the_folder() {
  [ -f "$(cpath 'C:\Vantrel\Vantrel.exe')" ] || setup /S --dir 'C:\Vantrel'
  local before id
  before=$(log_lines)
  start_wizard
  id=$(wait_window 'Обновление Vantrel') || { check "the wizard opens in update mode" false; return; }
  sleep 0.5
  keys "$id" shift+Tab space Return   # untick "start", then install
  check "the information box appears and is closed" answer 'Vantrel' Return
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "the application was not started" [ "$(log_lines)" = "$before" ]
}

test_wizard_rejects_a_relative_folder_and_closes_on_escape() {
  start_wizard
  local id
  id=$(wait_window 'Обновление Vantrel') || id=$(wait_window 'Установка Vantrel') || { check "the wizard opens" false; return; }
  sleep 0.5
  keys "$id" shift+Tab shift+Tab shift+Tab shift+Tab   # from the main button back to the folder
  xdotool type --window "$id" --delay 50 'Apps'
  keys "$id" Return
  check "the warning about a full path" answer 'Vantrel' Return
  check "the wizard stays open" xdotool getwindowname "$id"
  keys "$id" Escape
  check "Esc closes the idle wizard" window_gone "$id" 10
  check "exit status 0" wizard_ended_with_zero
  check "nothing installed into a relative folder" [ ! -e "$(cpath 'C:\windows\system32\Apps')" ]
}


test_wizard_failed_install_gives_the_page_back_with_focus_on_install() {
  [ -f "$(cpath 'C:\Vantrel\Vantrel.exe')" ] || setup /S --dir 'C:\Vantrel'
  mkdir -p "$(cpath 'C:\helpers')" && cp "$build"/helpers/*.exe "$(cpath 'C:\helpers')"
  # A file the install must replace: one the folder's listing shows unchanged
  # since this release wrote it is left alone without being opened, held or not.
  printf 'edited by the user\n' > "$(cpath 'C:\Vantrel\README.md')"
  local held=$work/hold.out holder id page
  start_helper "$held" 'C:\helpers\hold_file.exe' 'C:\Vantrel\README.md' 120
  check "the file is held" grep -q held "$held"
  start_wizard
  id=$(wait_window 'Обновление Vantrel') || { check "the wizard opens in update mode" false; kill "$holder"; return; }
  sleep 0.5
  keys "$id" shift+Tab space Return   # untick "start", then install into the folder with a held file
  check "the error box appears after the ten attempts" answer 'Vantrel' Return
  sleep 0.5
  page=$(window_probe 'Обновление Vantrel')
  check "the status says Ошибка" grep -qx "$ID_NONE 1 Ошибка" <<<"$page"
  check "the folder, browse, both boxes and both buttons are enabled again" \
    [ "$(grep -cE "^($ID_EDIT|$ID_BROWSE|$ID_OK|$ID_CANCEL) 1 |^$ID_NONE 1 (Ярлык|Запустить)" <<<"$page")" = 6 ]
  check "the focus is on the install button" grep -qx "focus $ID_OK" <<<"$page"
  kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null
  keys "$id" Return                   # Enter retries, now that the file is free
  check "the retry succeeds and reports the folder" answer 'Vantrel' Return
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "the held file was replaced on the retry" same_tree "$expected" "$(cpath 'C:\Vantrel')"
}

test_wizard_asks_before_closing_the_running_application() {
  [ -f "$(cpath 'C:\Vantrel\Vantrel.exe')" ] || setup /S --dir 'C:\Vantrel'
  local before app id
  before=$(log_lines)
  ( cd "$(cpath 'C:\Vantrel')" && setsid "$WINE" 'C:\Vantrel\Vantrel.exe' </dev/null >/dev/null 2>&1 & )
  wait_until 20 [ "$(log_lines)" -gt "$before" ]
  app=$(wait_window Vantrel)
  local IGNORE_WINDOWS="$IGNORE_WINDOWS"$'\n'"$app"   # the application's window shares the boxes' title
  start_wizard
  id=$(wait_window 'Обновление Vantrel') || { check "the wizard opens in update mode" false; return; }
  sleep 0.5
  keys "$id" shift+Tab space Return
  check "the question is asked and declined" answer 'Vantrel' n
  check "declining leaves the application running" running_from 'C:\Vantrel\Vantrel.exe'
  check "declining leaves the page open" xdotool getwindowname "$id"
  keys "$id" Return
  check "the question is asked again and accepted" answer 'Vantrel' y
  check "the installation reports the folder" answer 'Vantrel' Return
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "the application was closed" not_running_from 'C:\Vantrel\Vantrel.exe'
  check "files installed" same_tree "$expected" "$(cpath 'C:\Vantrel')"
}
