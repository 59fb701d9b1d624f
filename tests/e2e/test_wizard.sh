# The wizard, driven from the keyboard as a user would.

start_wizard() {
  rm -f "$work/wizard.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE" 'C:\VantrelSetup.exe' </dev/null >/dev/null 2>&1
    echo $? > "$work/wizard.status" ) &
}

wizard_ended_with_zero() {
  wait_until 30 test -f "$work/wizard.status" && [ "$(cat "$work/wizard.status")" = 0 ]
}

keys() { # WINDOW KEY...
  local id=$1
  shift
  xdotool windowfocus "$id" 2>/dev/null
  for k in "$@"; do xdotool key --window "$id" "$k"; sleep 0.15; done
}

log_lines() { cat "$(cpath 'C:\Vantrel\data\logs\launcher.log')" 2>/dev/null | wc -l; }

test_wizard_1_installs_and_starts_the_application() {
  reset_install 'C:\Vantrel'
  start_wizard
  local id
  id=$(wait_window 'Установка Vantrel') || { check "the wizard opens" false; return; }
  sleep 0.5
  import -window root "$work/wizard.png" 2>/dev/null
  keys "$id" Return
  check "the application starts after the installation" wait_for_file "$(cpath 'C:\Vantrel\data\logs\launcher.log')"
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "files installed" same_tree "$expected" "$(cpath 'C:\Vantrel')"
  check "registered" key_exists
  check "desktop shortcut (ticked by default)" [ -f "$(user_desktop)/Vantrel.lnk" ]
  local pid
  pid=$(sed -n 's/.*pid \([0-9]*\).*/\1/p' "$(cpath 'C:\Vantrel\data\logs\launcher.log')" | tail -n 1)
  "$WINE" taskkill /F /PID "$pid" </dev/null >/dev/null 2>&1
}

test_wizard_2_update_without_launch_reports_the_folder() {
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

test_wizard_3_rejects_a_relative_folder_and_closes_on_escape() {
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
