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
# exits. Both setups must carry the same payload (VANTREL_PAYLOAD).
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
keeper=$(xdotool search --name '^Vantrel$' 2>/dev/null || true)   # the stand-in application's window
cp "$with" "$WINEPREFIX/drive_c/with.exe"
cp "$without" "$WINEPREFIX/drive_c/without.exe"
out="$WINEPREFIX/drive_c/bench/out"

now() { date +%s.%N; }
outcome_box() { xdotool search --name '^Vantrel$' 2>/dev/null | grep -vxF -e "${keeper:-none}" | tail -n 1; }

install() { # SETUP
  rm -rf "$out"
  (cd "$WINEPREFIX/drive_c" && "$WINE" "C:\\$1.exe" /S --dir 'C:\bench\out' </dev/null >/dev/null 2>&1)
  sync
}

interactive() { # SETUP: prints seconds until the outcome box
  local t0 t1 id="" pid
  t0=$(now)
  (cd "$WINEPREFIX/drive_c" && exec "$WINE" "C:\\$1.exe" --uninstall-run --dir 'C:\bench\out' --keep true \
     --wait 0 '' </dev/null >/dev/null 2>&1) &
  pid=$!
  while [ -z "$id" ]; do id=$(outcome_box); [ -z "$id" ] && sleep 0.01; done
  t1=$(now)
  sleep 0.3
  xdotool windowfocus "$id" 2>/dev/null || true
  xdotool key --window "$id" Return
  wait "$pid"
  echo "$t0 $t1" | awk '{ printf "%.2f", $2 - $1 }'
}

quiet() { # SETUP: prints seconds until it exits
  local t0 t1
  t0=$(now)
  (cd "$WINEPREFIX/drive_c" && "$WINE" "C:\\$1.exe" --uninstall-run --dir 'C:\bench\out' --keep true \
     --wait 0 --quiet </dev/null >/dev/null 2>&1)
  t1=$(now)
  echo "$t0 $t1" | awk '{ printf "%.2f", $2 - $1 }'
}

install with   # a warm-up round, not counted
interactive with >/dev/null
for round in $(seq "$rounds"); do
  for mode in interactive quiet; do
    for setup in with without; do
      install "$setup"
      seconds=$($mode "$setup")
      left=$(find "$out" -type f 2>/dev/null | wc -l)
      echo "round $round $mode $setup-window ${seconds}s (files left: $left)"
    done
  done
done
