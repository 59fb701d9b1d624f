#!/usr/bin/env bash
# End-to-end tests: the built VantrelSetup.exe under Wine.
# Usage: run.sh BUILD_DIR [TEST_FILE...]   (every tests/e2e/test_*.sh by default)
#
# Each file is a group: its tests run one after another in a Wine prefix, home
# and Xvfb display of the group's own, made fresh for it, so a group never sees
# what another one left. Groups run side by side, E2E_JOBS at once (by default
# half the cores, at least one); the longest ones, as the last run measured
# them, start first. A file holding a line
#   # e2e: alone -- WHY
# runs after all the others, one such file at a time, and each of its tests
# first checks that no other group of the run still has a process.
# E2E_FILTER=REGEX runs the tests whose names match.
#
# Output: one line per test as its group ends; a failing test's output whole;
# then the failures and one closing "e2e: N passed, N failed" line (checks).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
source "$here/../../scripts/wine-env.sh"

files=()
if [ $# -eq 0 ]; then
  files=("$here"/test_*.sh)
else
  for t in "$@"; do
    [ -f "$t" ] || t=$here/$t
    files+=("$(cd "$(dirname "$t")" && pwd)/$(basename "$t")")
  done
fi
jobs=${E2E_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
costs=${E2E_COSTS:-$build/e2e-costs.txt}
# Seconds per file as measured on the build machine, for a build folder that
# has measured nothing yet (a fresh clone), so that its longest groups start
# first there too; the build folder's own measures win.
first_costs=$here/group_costs.txt

run=$(mktemp -d /tmp/vantrel-e2e.XXXXXX)
declare -A group_pid=()

stop_group() { # GROUP_DIR: its wineserver and display, whatever state it is in
  local g=$1
  [ -d "$g/prefix" ] && WINEPREFIX=$g/prefix "$WINESERVER" -k 2>/dev/null
  [ -f "$g/xvfb.pid" ] && kill "$(cat "$g/xvfb.pid")" 2>/dev/null
  return 0
}
# The processes of GROUP_DIR's prefix: wineserver -k returns before they are
# gone, a busy machine takes its time to end them, and now and then one (a
# winedevice.exe seen here) outlives its server for good.
group_pids() { grep -lzxF "WINEPREFIX=$1/prefix" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3; }
group_ended() { # GROUP_DIR: waits (half a minute at most), then ends what is left of the group
  local g=$1 deadline=$((SECONDS + 30)) left
  while [ -n "$(group_pids "$g")" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  left=$(group_pids "$g")
  [ -n "$left" ] && kill -9 $left 2>/dev/null
  deadline=$((SECONDS + 30))
  while [ -n "$(group_pids "$g")" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  return 0
}
cleanup() {
  local g
  for g in "${!group_pid[@]}"; do
    kill "${group_pid[$g]}" 2>/dev/null
    stop_group "$g"
  done
  wait 2>/dev/null
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The payload as its files, for byte comparisons: read only, shared by the groups.
python3 "$here/../../tools/unpack_payload.py" "$build/payload.zip" "$run/expected" >/dev/null

# The PIDs of the processes of this run's other groups' prefixes.
other_groups_running() { # OWN_PREFIX
  local f env
  for f in /proc/[0-9]*/environ; do
    env=$(tr '\0' '\n' 2>/dev/null <"$f" | grep -m1 '^WINEPREFIX=') || continue
    env=${env#WINEPREFIX=}
    case $env in
      "$1") ;;
      "$run"/*) f=${f#/proc/}; echo "${f%/environ}" ;;
    esac
  done
}

# One group: FILE's tests in a new prefix under GROUP_DIR (which must not exist
# yet: a group never shares its prefix, its home or its display). Writes
# GROUP_DIR/results ("NAME PASSED FAILED SECONDS" per test), GROUP_DIR/failures
# and each test's output to GROUP_DIR/NAME.log.
run_group() {
  local file=$1 g=$2 alone=$3
  mkdir "$g" || { echo "run.sh: the group folder $g exists already"; return 1; }
  work=$g
  expected=$run/expected
  export E2E_RUN=$run
  trap 'wine_stop; xvfb_stop' EXIT
  xvfb_start || return 1
  echo "$XVFB_PID" >"$g/xvfb.pid"
  wine_start "$g" || return 1
  source "$here/lib.sh"
  wine_keep_desktop "$build/app/Vantrel.exe"
  # The stand-in application's own window is titled "Vantrel" like the message boxes.
  IGNORE_WINDOWS=$(wait_window Vantrel)
  cp "$build/VantrelSetup.exe" "$WINEPREFIX/drive_c/VantrelSetup.exe"
  source "$file"
  local name p0 f0 t0 others
  : >"$g/results"
  for name in $(declare -F | awk '{print $3}' | grep '^test_' | grep -E -- "${E2E_FILTER:-.}"); do
    p0=$passed f0=$failed t0=$SECONDS
    {
      current_test=$name
      if [ "$alone" = yes ]; then
        others=$(other_groups_running "$WINEPREFIX")
        check "no other group of the run has a process (it runs alone)" [ -z "$others" ]
        [ -n "$others" ] && ps -o pid=,args= -p "$(echo $others | tr ' ' ,)" | sed 's/^/    other group: /' >&2
      fi
      run_test "$name"
    } >"$g/$name.log" 2>&1
    echo "$name $((passed - p0)) $((failed - f0)) $((SECONDS - t0))" >>"$g/results"
  done
  printf '%s\n' "${failures[@]}" >"$g/failures"
  echo done >"$g/status"
}

passed=0 failed=0 tests=0 refused_starts=0
all_failures=()
declare -A took=()

# Prints a finished group's lines, its failing tests' output whole, and counts them.
report_group() { # FILE GROUP_DIR SECONDS
  local file=$1 g=$2 name p f s short=${1##*/}
  took[$short]=$3
  if [ ! -f "$g/status" ]; then
    failed=$((failed + 1))
    all_failures+=("$short: the group did not finish")
    echo "e2e: $short: FAILED, the group did not finish; its output:"
    for f in "$g.setup.log" "$g"/test_*.log; do [ -f "$f" ] && sed 's/^/  | /' "$f"; done
    return
  fi
  while read -r name p f s; do
    tests=$((tests + 1))
    passed=$((passed + p)) failed=$((failed + f))
    if [ "$f" -eq 0 ]; then
      echo "e2e: $name: passed ($p checks, $s s)"
    else
      echo "e2e: $name: FAILED ($f of $((p + f)) checks, $s s); its output:"
      sed 's/^/  | /' "$g/$name.log"
    fi
  done <"$g/results"
  while read -r f; do [ -n "$f" ] && all_failures+=("$f"); done <"$g/failures"
  local refused
  refused=$(cat "$g"/test_*.log 2>/dev/null | grep -c 'Wine could not start')  # note_refused's lines
  refused_starts=$((refused_starts + refused))
}

# A file's tests that E2E_FILTER keeps; a file with none gets no group.
selected() { grep -oE '^test_[A-Za-z0-9_]+' "$1" | grep -qE -- "${E2E_FILTER:-.}"; }
last_cost() { # seconds; a file never measured counts as the longest
  cat "$first_costs" "$costs" 2>/dev/null | awk -v f="${1##*/}" '$2 == f { s = $1 } END { print s ? s : 100000 }'
}

together=() alone=()
while read -r _ file; do
  selected "$file" || continue
  if grep -q '^# e2e: alone' "$file"; then alone+=("$file"); else together+=("$file"); fi
done < <(for file in "${files[@]}"; do echo "$(last_cost "$file") $file"; done | sort -k1,1nr -k2)

n=0
declare -A group_of=() started=()
start_group() { # FILE ALONE
  n=$((n + 1))
  local g=$run/g$n-$(basename "$1" .sh)
  ( run_group "$1" "$g" "$2" ) >"$g.setup.log" 2>&1 &
  group_pid[$g]=$! group_of[$g]=$1 started[$g]=$SECONDS
}
finish_group() { # GROUP_DIR
  local g=$1
  wait "${group_pid[$g]}" 2>/dev/null
  unset "group_pid[$g]"
  stop_group "$g"
  group_ended "$g"
  report_group "${group_of[$g]}" "$g" $((SECONDS - ${started[$g]}))
  rm -rf "$g" "$g.setup.log"
}
wait_any() { # until one running group ends, then reports it
  local g
  while :; do
    for g in "${!group_pid[@]}"; do
      kill -0 "${group_pid[$g]}" 2>/dev/null || { finish_group "$g"; return; }
    done
    sleep 0.5
  done
}

echo "e2e: ${#together[@]} groups side by side, $jobs at a time, then ${#alone[@]} alone"
for file in "${together[@]}"; do
  [ ${#group_pid[@]} -ge "$jobs" ] && wait_any
  start_group "$file" no
done
while [ ${#group_pid[@]} -gt 0 ]; do wait_any; done
for file in "${alone[@]}"; do
  start_group "$file" yes
  wait_any
done

# The measured times order the next run's groups.
{
  for file in "${!took[@]}"; do echo "${took[$file]} $file"; done
  if [ -f "$costs" ]; then
    while read -r s file; do [ -n "${took[$file]:-}" ] || echo "$s $file"; done <"$costs"
  fi
} >"$costs.new" 2>/dev/null && mv "$costs.new" "$costs" 2>/dev/null

for f in "${all_failures[@]}"; do echo "failed: $f"; done
# Starts Wine itself refused (tests/e2e/wine_run), each made again: a figure
# of the machine's Wine, not a failure.
[ "$refused_starts" -gt 0 ] && echo "e2e: Wine refused $refused_starts starts at first; each was made again"
echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
