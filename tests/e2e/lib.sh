# Helpers for the end-to-end tests: run the real VantrelSetup.exe under Wine
# as a user or a script would, and check what the rest of the system sees.

passed=0
failed=0
failures=()

# check DESCRIPTION COMMAND...: one assertion. A failure shows the command
# and what it printed, so that a red run says why without a rerun.
check() {
  # Output goes to a file, not a pipe: a Wine process the command starts may
  # outlive it and would hold a pipe open.
  local what=$1 out=$work/check.out
  shift
  if "$@" >"$out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$current_test: $what")
    echo "  FAIL: $what" >&2
    echo "    command: $*" >&2
    tail -n 20 "$out" | sed 's/^/    | /' >&2
  fi
  return 0
}

run_test() {
  current_test=$1
  echo "e2e: $1" >&2
  "$1"
  # Starts Wine itself refused and that were made again, in the test's output.
  if [ -s "$WINE_RUN_NOTES" ]; then sed 's/^/  /' "$WINE_RUN_NOTES" >&2; rm -f "$WINE_RUN_NOTES"; fi
}

summary() {
  for f in "${failures[@]}"; do echo "failed: $f"; done
  echo "e2e: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# need_setups NAME...: the setups of other payloads that a test installs
# (tests/e2e/contract_setups.sh), built now when missing or older than the
# build's own setup: scripts/test builds them all beforehand, a file run alone
# builds what it needs.
# Groups running side by side take turns (a lock beside the setups' folder).
need_setups() {
  local lock
  lock=$(dirname "$build")/contract.lock
  flock "$lock" "$(dirname "${BASH_SOURCE[0]}")/contract_setups.sh" "$build" "$@" >/dev/null
}

# Unix path of a Windows path on C:.
cpath() {
  local p=${1#C:}
  p=${p//\\//}
  printf '%s' "$WINEPREFIX/drive_c$p"
}

# Wine itself now and then cannot start a program given by its Windows path
# or name (tests/e2e/wine_refusal.sh): the tests' calls that wait for a program
# to end go through "$WINE_RUN", which makes such a start again; a program
# whose output is watched while it runs is started by start_helper.
WINE_RUN=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine_run
export WINE WINE_RUN_NOTES=$work/wine-run-notes.txt
source "$(dirname "${BASH_SOURCE[0]}")/wine_refusal.sh"

# setup ARGS...: runs C:\VantrelSetup.exe; sets status and err (the stderr text).
setup() {
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' "$@" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt")
  status=$?
  err=$(cat "$work/stderr.txt")
}

# windows_output COMMAND...: what a Windows program prints (cmd, reg).
windows_output() { "$WINE_RUN" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# start_helper OUT PROGRAM ARGS...: starts a Windows program in the background,
# its output in OUT, and waits until it says "held" (two minutes: a helper
# starts in seconds, or in a minute beside a CPU load on every core); sets
# holder, its host pid: killing it ends the program. A start Wine could not
# make is made again. The caller checks that the helper holds.
start_helper() {
  local out=$1 try
  shift
  for try in 1 2 3; do
    ( cd "$WINEPREFIX/drive_c" && exec "$WINE" "$@" </dev/null >"$out" 2>&1 ) &
    holder=$!
    wait_until 120 helper_answered "$out" "$holder"
    wine_refused "$out" || return 0
    wait "$holder" 2>/dev/null
    note_refused "$1" "$try"
  done
}
helper_answered() { grep -q held "$1" || ! kill -0 "$2" 2>/dev/null; }

reg_value() { # NAME: the value's line from reg query
  "$WINE_RUN" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /v "$1" </dev/null 2>/dev/null | tr -d '\r' | grep -E "^\s+$1\s"
}

same_tree() { # EXPECTED_DIR ACTUAL_DIR: every expected file is byte-identical
  (cd "$1" && find . -type f) | while read -r f; do cmp -s "$1/$f" "$2/$f" || exit 1; done
}

wait_for_file() { # PATH [SECONDS]: two minutes by default, for a busy machine
  local deadline=$((SECONDS + ${2:-120}))
  while [ $SECONDS -lt $deadline ]; do [ -e "$1" ] && return 0; sleep 0.1; done
  [ -e "$1" ]
}

reset_install() { # removes the installation at a Windows path, its key and links
  rm -rf "$(cpath "$1")"
  "$WINE_RUN" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /f </dev/null >/dev/null 2>&1 || true
  find -L "$WINEPREFIX/drive_c/users" -name Vantrel.lnk -delete 2>/dev/null || true
}

# The command lines of this prefix's processes: other prefixes of the machine
# (other groups of the run, other runs) may run the same Windows paths.
prefix_args() {
  local pids
  pids=$(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | paste -sd,)
  [ -n "$pids" ] && ps -o args= -p "$pids"
  return 0
}

# Wine processes show their Windows image path in the host's process list.
# Only this prefix's processes count (ps sees every prefix on the machine).
in_this_prefix() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; }
running_from() {
  prefix_args | IMAGE=$1 awk 'tolower($0) == tolower(ENVIRON["IMAGE"]) { found = 1 } END { exit !found }'
}
not_running_from() { ! running_from "$1"; }

# The test helpers (tests/e2e/helpers) in C:\helpers, for the tests that use them.
helpers_in_prefix() { mkdir -p "$(cpath 'C:\helpers')" && cp "$build"/helpers/*.exe "$(cpath 'C:\helpers')"; }

# What a user sees of a window: "ID ENABLED TEXT" per control, then "focus ID"
# (tests/e2e/helpers/window_probe.c, copied to C:\helpers by the test that needs it).
window_probe() { "$WINE_RUN" 'C:\helpers\window_probe.exe' "$1" </dev/null 2>/dev/null | tr -d '\r'; }
# The wizard's control ids, from its own layout: ID_OK, ID_CANCEL, ID_BROWSE, ID_EDIT, ID_NONE.
eval "$(python3 "$(dirname "${BASH_SOURCE[0]}")/../../tools/wizard_ids.py")"

# Windows under Xvfb: wait for a window by its exact title, then press keys in it.
# Only a shown window counts: the wizard and the removal's window are shown once
# they are whole, and a key sent to a window still being built is lost.
# How long a program's window may take to appear: a second or two on a quiet
# machine, a minute beside two other test commands (an uninstaller's first
# question once took more than 30 s there). Waits for a window that must come
# use it; the limit is for a hang, not a measure.
window_limit=${E2E_WINDOW_SECONDS:-120}
wait_window() { # TITLE [SECONDS]: prints the window id
  local deadline=$((SECONDS + ${2:-$window_limit})) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vxF -e "${IGNORE_WINDOWS:-none}" | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

window_gone() { # ID [SECONDS]
  local deadline=$((SECONDS + ${2:-30}))
  while [ $SECONDS -lt $deadline ]; do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}

answer() { # TITLE KEY: waits for the box, presses the key, waits for it to close
  local id
  id=$(wait_window "$1") || return 1
  sleep 0.3
  focus_window "$id"
  xdotool key --window "$id" "$2"
  window_gone "$id" 30
}

key_exists() {
  "$WINE_RUN" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' </dev/null >/dev/null 2>&1
}

wait_until() { # SECONDS COMMAND...: polls until the command succeeds
  local deadline=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $deadline ]; do "$@" && return 0; sleep 0.3; done
  return 1
}

temp_copies() { find "$WINEPREFIX/drive_c/users" -path '*Temp*' -name 'Vantrel-uninstall-*.exe' 2>/dev/null; }

copies_running() { prefix_args | awk 'index(tolower($0), "vantrel-uninstall-") && !/awk/ { found = 1 } END { exit !found }'; }
no_copies_running() { ! copies_running; }
user_desktop() { printf '%s' "$WINEPREFIX/drive_c/users/$(id -un)/Desktop"; }

payload_bytes() { find "$expected" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }'; }
gone() { [ ! -e "$1" ]; }
gone_or_show() { gone "$1" || { find "$1" | head -n 10; return 1; }; } # PATH: gone, or what is left of it
no_key() { ! key_exists; }

# The wizard, started as a user starts it; its exit status lands in $work/wizard.status.
start_wizard() {
  rm -f "$work/wizard.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' </dev/null >/dev/null 2>&1
    echo $? > "$work/wizard.status" ) &
}

wizard_ended_with_zero() {
  wait_until 30 test -f "$work/wizard.status" && [ "$(cat "$work/wizard.status")" = 0 ]
}

# The keyboard focus given to a window, and waited for (ten seconds at most):
# a key that reaches Wine before the window has the focus is lost.
focus_window() { timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null; }

keys() { # WINDOW KEY...
  local id=$1
  shift
  focus_window "$id"
  for k in "$@"; do xdotool key --window "$id" "$k"; sleep 0.15; done
}

# The Start-menu shortcut's path, empty when there is none.
start_menu_link() { find -L "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Vantrel.lnk' 2>/dev/null | head -n 1; }
# No Vantrel.lnk left anywhere in the user's folders.
no_links() { [ -z "$(find -L "$WINEPREFIX/drive_c/users" -name Vantrel.lnk 2>/dev/null)" ]; }
