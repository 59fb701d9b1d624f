#!/usr/bin/env bash
# What the removal's window costs: the removal of the benchmark's installation
# (the many payload, 20,002 files) by two setups carrying the same payload,
# one that shows the window and one that does not (a build from before it),
# in alternating rounds, interactive and quiet. Prints seconds; asserts nothing.
#
#   bench/removal_window.sh WITH.exe WITHOUT.exe [ROUNDS]
#
# Each run installs the payload silently (untimed), then starts the removal's
# second stage directly, as the starter would after its two questions:
# interactive, timed from its start until its outcome box appears (the
# removal is over then; the box is answered untimed); quiet, timed until it
# exits; in wall-clock seconds and in CPU seconds of the setup and of the
# prefix's wineserver. Both setups must carry the same payload (VANTREL_PAYLOAD).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
with=$(realpath "$1") without=$(realpath "$2") rounds=${3:-3}
source scripts/wine-env.sh
work=$(mktemp -d /tmp/vantrel-removal-window.XXXXXX)
trap 'wine_stop; xvfb_stop; rm -rf "$work"' EXIT
xvfb_start
wine_start "$work"
wine_keep_desktop build/windows/app/Vantrel.exe
keeper=""   # the stand-in application's window, titled like the outcome box
for _ in $(seq 100); do keeper=$(xdotool search --name '^Vantrel$' 2>/dev/null || true); [ -n "$keeper" ] && break; sleep 0.1; done
cp "$with" "$WINEPREFIX/drive_c/with.exe"
cp "$without" "$WINEPREFIX/drive_c/without.exe"
out="$WINEPREFIX/drive_c/bench/out"

now() { date +%s.%N; }
outcome_box() { xdotool search --name '^Vantrel$' 2>/dev/null | grep -vxF -e "${keeper:-none}" | tail -n 1 || true; }
# CPU seconds (user and system) of a process so far; this prefix's wineserver
# does every unlink, so its time counts too. The machine is shared: CPU time
# says what the removal cost where wall-clock time also says who else ran.
ticks() { [ -n "$1" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
server=""
for p in $(pgrep wineserver); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && server=$p
done

install() { # SETUP
  rm -rf "$out"
  (cd "$WINEPREFIX/drive_c" && "$WINE" "C:\\$1.exe" /S --dir 'C:\bench\out' </dev/null >/dev/null 2>&1)
  sync
}

# remove SETUP MODE: prints wall seconds and CPU seconds (setup + wineserver),
# interactive until its outcome box appears (the removal is over then; the box
# is answered untimed), quiet until it exits.
remove() {
  local t0 t1 s0 own=0 id="" pid quiet=""
  [ "$2" = quiet ] && quiet=--quiet
  s0=$(ticks "$server")
  t0=$(now)
  (cd "$WINEPREFIX/drive_c" && exec "$WINE" "C:\\$1.exe" --uninstall-run --dir 'C:\bench\out' --keep true \
     --wait 0 "$quiet" </dev/null >/dev/null 2>&1) &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    own=$(ticks "$pid")
    if [ -z "$quiet" ]; then id=$(outcome_box); [ -n "$id" ] && break; fi
    sleep 0.01
  done
  t1=$(now)
  own=$(( $(ticks "$pid") > own ? $(ticks "$pid") : own ))
  echo "$t0 $t1 $own $s0 $(ticks "$server")" |
    awk '{ printf "%.2fs wall, %.2fs CPU", $2 - $1, ($3 + $5 - $4) / 100 }'
  if [ -n "$id" ]; then
    sleep 0.3
    xdotool windowfocus "$id" 2>/dev/null || true
    xdotool key --window "$id" Return
  fi
  wait "$pid" || true
}

install with   # a warm-up round, not counted
remove with interactive >/dev/null
for round in $(seq "$rounds"); do
  for mode in interactive quiet; do
    for setup in with without; do
      install "$setup"
      figures=$(remove "$setup" "$mode")
      left=$(find "$out" -type f 2>/dev/null | wc -l)
      echo "round $round $mode $setup-window $figures (files left: $left)"
    done
  done
done
