# One operation at a time: installs and removals never overlap, however
# scripts and users chain or start them, and no folder is accepted from
# which the application could not be started.

operation_lock='Local\Vantrel-setup-operation'

complete_install() { # FOLDER: every payload file, uninstall.exe, the registration and the link
  local root
  root=$(cpath "$1")
  same_tree "$expected" "$root" && [ -f "$root/uninstall.exe" ] && key_exists &&
    [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = "$1" ] && [ -n "$(start_menu_link)" ]
}

# A kept runtime tree of COUNT folders with a file each, spread over folders
# of a hundred: it makes a removal take seconds, as Python environments do.
grow_runtime() { # FOLDER COUNT
  python3 - "$(cpath "$1")/runtime" "$2" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, f"env{i // 100}", f"pkg{i}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "module.py"), "w") as f:
        f.write(f"{i}\n")
PY
}

quiet_uninstall() { # FOLDER: as QuietUninstallString runs it; returns when the starter returns
  (cd "$WINEPREFIX/drive_c" && timeout 600 "$WINE_RUN" "$1\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1)
}

no_marker() { ! reg_value RaceMarker; }
nothing_yet() { [ ! -e "$(cpath "$1")" ] && [ ! -e "$2" ]; }

hold_the_lock() { # starts hold_lock.exe; sets holder (its host pid) and winpid (its Windows pid)
  start_helper "$work/lock.out" 'C:\helpers\hold_lock.exe' "$operation_lock" 300
  # Without its Windows pid the test could never free the lock.
  check "the helper holds the lock" grep -q held "$work/lock.out"
  winpid=$(awk '/^held/ { print $2 }' "$work/lock.out" | tr -d '\r')
}

test_one_at_a_time_an_install_right_after_the_quiet_uninstall_waits_for_it() {
  local folder='C:\Race\Vantrel' run started
  reset_install 'C:\Race'
  setup /S --dir "$folder"
  grow_runtime "$folder" 3000
  for run in 1 2 3; do
    # A value only this installation's entry carries: gone after a removal.
    "$WINE_RUN" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /v RaceMarker /d "$run" /f </dev/null >/dev/null 2>&1
    started=$SECONDS
    quiet_uninstall "$folder"
    echo "  run $run: the quiet uninstall returned after $((SECONDS - started)) s" >&2
    setup /S --dir "$folder"
    echo "  run $run: the install ended after $((SECONDS - started)) s" >&2
    check "run $run: the install exits 0" [ "$status" = 0 ]
    check "run $run: the removal had finished before the install wrote its entry" no_marker
    wait_until 60 no_copies_running
    check "run $run: every file, uninstall.exe, the registration and the link" complete_install "$folder"
    check "run $run: the kept runtime tree is whole" [ "$(find "$(cpath "$folder")/runtime" -name module.py | wc -l)" = 3000 ]
  done
  reset_install 'C:\Race'
}

test_one_at_a_time_three_silent_installs_into_one_folder() {
  local folder='C:\Three\Vantrel' i pids=()
  reset_install 'C:\Three'
  for i in 1 2 3; do
    ( cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' /S --dir "$folder" \
        </dev/null >/dev/null 2>"$work/three-$i.err"; echo $? > "$work/three-$i.status" ) &
    pids+=($!)
  done
  wait "${pids[@]}"
  for i in 1 2 3; do
    check "setup $i exits 0 ($(cat "$work/three-$i.err"))" [ "$(cat "$work/three-$i.status")" = 0 ]
  done
  check "the installation is complete" complete_install "$folder"
  reset_install 'C:\Three'
}

test_one_at_a_time_a_killed_lock_holder_is_taken_over() {
  local folder='C:\TakenOver\Vantrel' holder winpid
  reset_install 'C:\TakenOver'
  helpers_in_prefix
  hold_the_lock
  rm -f "$work/killed.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' /S --dir "$folder" </dev/null >/dev/null 2>&1
    echo $? > "$work/killed.status" ) &
  sleep 3
  check "the install waits while another holds the lock" nothing_yet "$folder" "$work/killed.status"
  kill -KILL "$holder"                 # no chance to release anything, like a power cut
  wait "$holder" 2>/dev/null
  check "the install goes on once the holder is killed" wait_until 60 test -f "$work/killed.status"
  check "exit 0" [ "$(cat "$work/killed.status" 2>/dev/null)" = 0 ]
  check "the installation is complete" complete_install "$folder"
  reset_install 'C:\TakenOver'
}

test_one_at_a_time_the_quiet_uninstall_returns_only_once_its_removal_is_done() {
  local folder='C:\Hand\Vantrel' holder winpid
  reset_install 'C:\Hand'
  helpers_in_prefix
  setup /S --dir "$folder"
  "$WINE_RUN" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /v RaceMarker /d held /f </dev/null >/dev/null 2>&1
  hold_the_lock
  rm -f "$work/starter.status"
  ( quiet_uninstall "$folder"; echo $? > "$work/starter.status" ) &
  sleep 3
  check "the starter has not returned while its copy waits for the lock" [ ! -e "$work/starter.status" ]
  check "the removal waits for the other holder" [ -f "$(cpath "$folder")/Vantrel.exe" ]
  "$WINE_RUN" taskkill /F /PID "$winpid" </dev/null >/dev/null 2>&1
  wait "$holder" 2>/dev/null
  check "the starter returns once the holder is gone" wait_until 120 test -f "$work/starter.status"
  check "with status 0" [ "$(cat "$work/starter.status" 2>/dev/null)" = 0 ]
  setup /S --dir "$folder"
  check "the install right after it exits 0" [ "$status" = 0 ]
  check "the removal had finished before the install wrote its entry" no_marker
  wait_until 60 no_copies_running
  check "the installation is complete" complete_install "$folder"
  reset_install 'C:\Hand'
}

wizard_waits() { window_probe 'Обновление Vantrel' | grep -qx "$ID_NONE 1 Ожидаю завершения другой установки или удаления…"; }

test_one_at_a_time_the_wizard_shows_it_waits_for_a_removal() {
  local folder='C:\W\Vantrel' id
  reset_install 'C:\W'
  helpers_in_prefix
  setup /S --dir "$folder"
  # Twice the race's tree: the removal must outlast the two seconds the
  # wizard spends stopping running copies before its task starts waiting.
  grow_runtime "$folder" 6000
  start_wizard
  id=$(wait_window 'Обновление Vantrel') || { check "the wizard opens in update mode" false; return; }
  sleep 0.5
  # The quiet uninstall returns when its removal is done: started beside the
  # wizard, its copy holds the lock from its first moments.
  rm -f "$work/wizard-uninstall.status"
  ( quiet_uninstall "$folder"; echo $? >"$work/wizard-uninstall.status" ) &
  check "the removal's copy runs" wait_until 30 copies_running
  keys "$id" shift+Tab space Return    # untick "start", then install
  check "the status line says it waits, and the window answers" wait_until 20 wizard_waits
  check "the removal is still under way meanwhile" copies_running
  check "then it installs and reports the folder" answer 'Vantrel' Return
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "the quiet uninstall ended with 0" wait_until 60 grep -qx 0 "$work/wizard-uninstall.status"
  check "the installation is complete" complete_install "$folder"
  reset_install 'C:\W'
}

focus_to() { # WINDOW CONTROL_ID: Tab until that control has the focus
  local title i
  title=$(xdotool getwindowname "$1")
  for i in $(seq 10); do
    window_probe "$title" | grep -qx "focus $2" && return 0
    keys "$1" Tab
  done
  return 1
}

long_folder() { # LENGTH: C:\L\aaa…\aaa… of exactly LENGTH characters
  local folder='C:\L' element
  while [ ${#folder} -lt "$1" ]; do
    element=$(($1 - ${#folder} - 1))
    [ "$element" -gt 100 ] && element=100
    folder+='\'$(printf 'a%.0s' $(seq "$element"))
  done
  printf '%s' "$folder"
}

test_one_at_a_time_folder_length_limit_in_silent_mode() {
  local ok too_long
  ok=$(long_folder 245)
  too_long=$(long_folder 246)
  reset_install 'C:\L'
  setup /S --dir "$too_long"
  check "246 characters: exit 1" [ "$status" = 1 ]
  check "246 characters: one line naming the limit" [ "$(printf '%s\n' "$err" | wc -l)" = 1 ]
  check "246 characters: the line says 245" grep -q 'длиннее 245 знаков (246)' <<<"$err"
  check "246 characters: nothing written" [ ! -e "$(cpath 'C:\L')" ]
  setup /S --dir "$ok"
  check "245 characters: exit 0 ($err)" [ "$status" = 0 ]
  check "245 characters: complete" complete_install "$ok"
  reset_install 'C:\L'
}

test_one_at_a_time_folder_length_limit_in_the_wizard() {
  local ok too_long id pid
  ok=$(long_folder 245)
  too_long=$(long_folder 246)
  reset_install 'C:\L'
  helpers_in_prefix
  setup /S --dir 'C:\LenBase\Vantrel'   # update mode: no low-space question, whatever the disk holds
  start_wizard
  id=$(wait_window 'Обновление Vantrel') || { check "the wizard opens in update mode" false; return; }
  sleep 0.5
  keys "$id" shift+Tab shift+Tab shift+Tab shift+Tab   # from the main button back to the folder
  xdotool type --window "$id" --delay 10 "$too_long"
  keys "$id" Return
  check "246 characters: a warning naming the limit" answer 'Vantrel' Return
  check "the page stays open" xdotool getwindowname "$id"
  check "nothing written" [ ! -e "$(cpath 'C:\L')" ]
  check "the folder field gets the focus back" focus_to "$id" "$ID_EDIT"
  keys "$id" End BackSpace Return       # 245 characters: installs and starts
  check "245 characters: the application starts from it" wait_for_file "$(cpath "$ok")/data/logs/launcher.log"
  check "the window closes" window_gone "$id" 20
  check "exit status 0" wizard_ended_with_zero
  check "245 characters: complete" complete_install "$ok"
  pid=$(sed -n 's/.*pid \([0-9]*\).*/\1/p' "$(cpath "$ok")/data/logs/launcher.log" | tail -n 1)
  "$WINE_RUN" taskkill /F /PID "$pid" </dev/null >/dev/null 2>&1
  reset_install 'C:\L'
  reset_install 'C:\LenBase'
}
