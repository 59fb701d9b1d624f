# The uninstall command as deployment tools run it (winget, Intune, scripts):
# the registry's QuietUninstallString, started and waited for, its exit status
# and standard error believed the moment it returns, and a detection rule run
# right then (the key, Vantrel.exe, the Start-menu shortcut).

deploy_folder='C:\Deploy\Vantrel'

deploy_large_setup() { printf '%s' "$build/../contract/VantrelSetup-large.exe"; }

# Installs the 12,000-file release (its removal lasts seconds here) with the user's files.
deploy_install() {
  need_setups large
  cp "$(deploy_large_setup)" "$WINEPREFIX/drive_c/release-large.exe"
  reset_install 'C:\Deploy'
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-large.exe' /S --dir "$deploy_folder" </dev/null >/dev/null 2>&1)
  local root
  root=$(cpath "$deploy_folder")
  mkdir -p "$root/config" "$root/data/chats"
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf 'chat\n' > "$root/data/chats/1.json"
}

# This prefix's Windows processes whose command line matches PATTERN (pgrep's,
# any case); the tests' wine_run, which names the program it waits for, is none.
deploy_pids() {
  local pid
  for pid in $(pgrep -f -i "$1" 2>/dev/null); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != wine_run ] && in_this_prefix "$pid" && echo "$pid"
  done
  return 0
}
deploy_prefix_runs() { [ -n "$(deploy_pids "$1")" ]; }
deploy_kill() { local pid; for pid in $(deploy_pids "$1"); do kill "$pid" 2>/dev/null; done; return 0; }

# Every visible window on this display but the stand-in's, one title a line.
deploy_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vxF -e "${IGNORE_WINDOWS:-none}"); do
    xdotool getwindowname "$id" 2>/dev/null
  done
}

# deploy_run COMMAND_LINE: runs a Windows command line (the program in double
# quotes, then its switches) as a tool does, waits for it, and meanwhile
# notes every window that shows. Sets status, err (standard error), seconds,
# and at the return: key (yes/no), exe (yes/no), link (yes/no), files (the
# program files in the folder, the user's two aside).
deploy_run() {
  local line=$1 program rest start root
  program=${line#\"}
  program=${program%%\"*}
  rest=${line#\"*\" }
  root=$(cpath "$deploy_folder")
  : >"$work/deploy.windows"
  rm -f "$work/deploy.done" "$work/deploy.gone"
  ( while [ ! -e "$work/deploy.done" ]; do deploy_windows >>"$work/deploy.windows"; sleep 0.2; done ) &
  local watcher=$!
  # When uninstall.exe goes, to the millisecond.
  ( while [ -e "$root/uninstall.exe" ] && [ ! -e "$work/deploy.done" ]; do sleep 0.002; done
    date +%s%N >"$work/deploy.gone" ) &
  local poller=$!
  start=$SECONDS
  # shellcheck disable=SC2086 # the switches split as the command line does
  (cd "$WINEPREFIX/drive_c" && timeout 600 "$WINE_RUN" "$program" $rest </dev/null >/dev/null 2>"$work/deploy.err")
  status=$?
  returned_ns=$(date +%s%N)
  # The detection a tool runs the moment the command returns.
  key=no; key_exists && key=yes
  exe=no; [ -e "$root/Vantrel.exe" ] && exe=yes
  link=no; [ -n "$(start_menu_link)" ] && link=yes
  files=$( [ -d "$root" ] && cd "$root" && find . -type f ! -path ./config/settings.env ! -path ./data/chats/1.json | sort)
  seconds=$((SECONDS - start))
  err=$(cat "$work/deploy.err")
  touch "$work/deploy.done"
  wait "$watcher" "$poller" 2>/dev/null
  gone_ns=$(cat "$work/deploy.gone" 2>/dev/null)
}

deploy_at_most_uninstaller() { [ -z "$files" ] || [ "$files" = ./uninstall.exe ] || { head -n 5 <<<"$files"; return 1; }; }
deploy_quiet_line() { reg_value QuietUninstallString | sed 's/.*REG_SZ    //'; }
deploy_no_windows() { [ ! -s "$work/deploy.windows" ] || { sort -u "$work/deploy.windows"; return 1; }; }
deploy_only_user_files() {
  local left
  left=$(cd "$(cpath "$deploy_folder")" && find . -type f | sort)
  [ "$left" = $'./config/settings.env\n./data/chats/1.json' ] || { echo "left: $(head -n 5 <<<"$left")"; return 1; }
}

test_deployment_quiet_uninstall_is_done_when_it_returns() {
  deploy_install
  local line
  line=$(deploy_quiet_line)
  check "the quiet command is registered" [ "$line" = '"C:\Deploy\Vantrel\uninstall.exe" --uninstall --quiet' ]
  deploy_run "$line"
  echo "  the quiet uninstall of 12,000 files returned after ${seconds} s;" \
    "uninstall.exe went $(( (gone_ns - returned_ns) / 1000000 )) ms after the return" >&2
  check "it ends with status 0 ($status)" [ "$status" -eq 0 ]
  check "nothing on standard error ($err)" [ -z "$err" ]
  check "at its return the registration is gone" [ "$key" = no ]
  check "at its return Vantrel.exe is gone" [ "$exe" = no ]
  check "at its return the Start-menu shortcut is gone" [ "$link" = no ]
  # The starter's own file goes the moment it has ended: it may be gone already.
  check "at its return nothing but uninstall.exe is left of the program ($(wc -l <<<"$files") files)" \
    deploy_at_most_uninstaller
  check "no window showed" deploy_no_windows
  check "uninstall.exe goes right after" wait_until 30 gone "$(cpath "$deploy_folder")/uninstall.exe"
  check "only the user's files are left" deploy_only_user_files
  check "the copy ends" wait_until 30 no_copies_running
  reset_install 'C:\Deploy'
}

test_deployment_quiet_uninstall_with_a_held_file_says_so_and_a_rerun_finishes() {
  deploy_install
  helpers_in_prefix
  local held='C:\Deploy\Vantrel\lib\p007\m00700.py'
  local holder
  start_helper "$work/hold.out" 'C:\helpers\hold_file.exe' "$held" 600
  check "the file is held" grep -q held "$work/hold.out"
  deploy_run "$(deploy_quiet_line)"
  check "it ends with status 1 ($status)" [ "$status" -eq 1 ]
  check "one line on standard error names the held file ($err)" \
    bash -c '[ "$(printf "%s\n" "$1" | wc -l)" -eq 1 ] && [[ $1 == *"lib\\p007\\m00700.py"* ]]' _ "$err"
  check "the line ends with a line feed only" bash -c "tail -c 1 '$work/deploy.err' | od -An -c | grep -q '\\\\n' && ! grep -q $'\\r' '$work/deploy.err'"
  check "the registration stays for a rerun" [ "$key" = yes ]
  check "uninstall.exe stays for a rerun" [ -f "$(cpath "$deploy_folder")/uninstall.exe" ]
  check "no window showed" deploy_no_windows
  check "the copy ends" wait_until 30 no_copies_running
  deploy_kill 'hold_file\.exe'
  check "the file is free" wait_until 30 eval '! deploy_prefix_runs "hold_file\.exe"' 
  deploy_run "$(deploy_quiet_line)"
  check "the rerun ends with status 0 ($status: $err)" [ "$status" -eq 0 ]
  check "the rerun leaves no registration" [ "$key" = no ]
  check "the rerun leaves nothing but uninstall.exe at its return" deploy_at_most_uninstaller
  check "and then only the user's files" wait_until 30 deploy_only_user_files
  reset_install 'C:\Deploy'
}

test_deployment_quiet_uninstall_with_nothing_installed_is_done_at_once() {
  reset_install 'C:\Deploy'
  # A stale entry: its folder no longer holds the program.
  "$WINE_RUN" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /v InstallLocation /d 'C:\Deploy\Gone' /f </dev/null >/dev/null 2>&1
  deploy_run '"C:\VantrelSetup.exe" --uninstall --quiet'
  check "it ends with status 0 ($status: $err)" [ "$status" -eq 0 ]
  check "within a few seconds (${seconds} s)" [ "$seconds" -le 20 ]
  check "nothing on standard error" [ -z "$err" ]
  check "no window showed" deploy_no_windows
  check "the stale entry is deleted" no_key
}

test_deployment_quiet_uninstall_without_a_temporary_folder_fails_in_one_line() {
  deploy_install
  # TEMP and TMP naming a path under a file: no copy can be made there.
  printf 'a file\n' > "$WINEPREFIX/drive_c/notafolder"
  # Wine gives a process started from here the user's TEMP and TMP from the registry.
  local name type value saved=()
  for name in TEMP TMP; do
    read -r type value < <("$WINE_RUN" reg query 'HKCU\Environment' /v $name </dev/null 2>/dev/null | tr -d '\r' |
      awk -v n=$name '$1 == n { t = $2; $1 = $2 = ""; sub(/^ +/, ""); print t, $0 }')
    saved+=("$name" "${type:-REG_SZ}" "$value")
    "$WINE_RUN" reg add 'HKCU\Environment' /v $name /d 'C:\notafolder\tmp' /f </dev/null >/dev/null 2>&1
  done
  deploy_run "$(deploy_quiet_line)"
  set -- "${saved[@]}"
  while [ $# -ge 3 ]; do
    "$WINE_RUN" reg add 'HKCU\Environment' /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1
    shift 3
  done
  check "it ends with status 1 ($status)" [ "$status" -eq 1 ]
  check "one line on standard error ($err)" \
    bash -c '[ "$(printf "%s\n" "$1" | wc -l)" -eq 1 ] && [[ $1 == "Не удалось подготовить удаление: "* ]]' _ "$err"
  check "no window showed" deploy_no_windows
  check "nothing was removed" [ -f "$(cpath "$deploy_folder")/Vantrel.exe" ]
  check "the registration stays" key_exists
  rm -f "$WINEPREFIX/drive_c/notafolder"
  reset_install 'C:\Deploy'
}

# The interactive road keeps its boxes: the starter, which Windows' list of
# programs waits for, ends only once the removal is done, and the final box
# comes after that.
test_deployment_interactive_uninstall_ends_after_the_removal_then_shows_its_box() {
  deploy_install
  rm -f "$work/interactive.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 600 "$WINE_RUN" "$deploy_folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1
    echo $? >"$work/interactive.status" ) &
  check "box 2 answered Yes" answer 'Удаление Vantrel' y
  check "box 3 answered No" answer 'Удаление Vantrel' n
  local box
  box=$(wait_window 'Vantrel' 300)
  check "the final box shows" [ -n "$box" ]
  check "the starter had ended before the final box" eval '! deploy_prefix_runs "deploy.vantrel.uninstall\.exe"'
  check "the starter ended with status 0" wait_until 30 grep -qx 0 "$work/interactive.status"
  check "no registration at the final box" no_key
  check "only the user's files at the final box" deploy_only_user_files
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key --window "$box" Return
  check "the final box closes" window_gone "$box" 10
  check "the copy ends" wait_until 30 no_copies_running
  reset_install 'C:\Deploy'
}
