# Sourced by the scripts: one isolated, booted Wine prefix per run.
#   wine_start DIR   creates DIR/prefix and DIR/home, boots them, exports the variables
#   wine_stop        ends that prefix's processes (its own wineserver only)
# Z: (the host's root) is removed so no Windows program can see or write the host's /.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_start() {
  local dir=$1
  # A prefix is never shared: its folder is made here, and a folder that is
  # there already (another run's or another group's prefix) is refused.
  mkdir -p "$dir" || return 1
  if ! mkdir "$dir/prefix" 2>/dev/null; then
    echo "wine_start: $dir/prefix exists already; a prefix is never shared" >&2
    return 1
  fi
  mkdir -p "$dir/home"
  export WINEPREFIX="$dir/prefix" HOME="$dir/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEARCH=win64
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
  setsid "$WINE" wineboot -i </dev/null >/dev/null 2>&1
  # Creating the prefix leaves two service managers behind; with both running,
  # every COM start-up waits 10 s for an RPC service that never comes. A
  # clean restart leaves one.
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
  setsid "$WINE" wineboot </dev/null >/dev/null 2>&1
  rm -f "$WINEPREFIX/dosdevices/z:"
}

# Wine starts the desktop window process on first use and ends it when the last
# window is gone; it inherits the stdout of whichever process needed it, so a
# harness reading that pipe to its end (ctest, a pipe into tail) would wait
# forever. A copy of the stand-in application in C:\keeper, started here
# detached from every pipe, keeps the desktop process alive until wine_stop.
wine_keep_desktop() {
  local app=$1
  mkdir -p "$WINEPREFIX/drive_c/keeper"
  cp "$app" "$WINEPREFIX/drive_c/keeper/Vantrel.exe"
  rm -f "$WINEPREFIX/drive_c/keeper/data/logs/launcher.log"
  ( cd "$WINEPREFIX/drive_c/keeper" && setsid "$WINE" 'C:\keeper\Vantrel.exe' </dev/null >/dev/null 2>&1 & )
  for _ in $(seq 100); do [ -f "$WINEPREFIX/drive_c/keeper/data/logs/launcher.log" ] && break; sleep 0.1; done
  sleep 0.5
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k 2>/dev/null || true
}

# Windows path of a file inside the prefix's C: drive.
wine_c() { printf '%s' "$WINEPREFIX/drive_c/$1"; }

# A private X server for windows and message boxes: exports DISPLAY.
xvfb_start() {
  local n
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    # Two runs starting at once may both find N free: the display is ours only
    # when its lock file names our server (the other one ends on the lock).
    for _ in $(seq 300); do
      [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$XVFB_PID" 2>/dev/null && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$XVFB_PID" 2>/dev/null
  done
  echo "xvfb_start: no free display" >&2
  return 1
}

xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# Sets the prefix's system DPI (96, 120, 144) and restarts its server so that
# the next process sees it; the desktop keeper is started again with APP.
wine_set_dpi() {
  local dpi=$1 app=$2
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
  wine_keep_desktop "$app"
}

# The number of Wine prefixes to run side by side: half the cores (a Wine
# test keeps its program and the prefix's server busy), at least one.
# VANTREL_TEST_JOBS overrides it.
wine_jobs() {
  local n=${VANTREL_TEST_JOBS:-$(( $(nproc) / 2 ))}
  [ "$n" -ge 1 ] 2>/dev/null || n=1
  echo "$n"
}

# wine_slots_start DIR N BUILD_DIR: N prefixes, each with its own display, home
# and desktop keeper and BUILD_DIR as its drive B:, booted side by side, for
# ctest's workers: DIR/slot-K.env (the variables of slot K, for
# tests/windows/wine_slot.sh) and DIR/resources.json (the slots, in ctest's resource file format).
wine_slots_start() {
  local dir=$1 n=$2 build=$3 k ids= pids=()
  for k in $(seq 0 $((n - 1))); do
    (
      xvfb_start || exit 1
      echo "$XVFB_PID" >"$dir/slot-$k.xvfb"
      wine_start "$dir/slot-$k" || exit 1
      ln -s "$build" "$WINEPREFIX/dosdevices/b:"
      wine_keep_desktop "$build/app/Vantrel.exe"
      declare -p WINEPREFIX HOME DISPLAY WINEDEBUG WINEDLLOVERRIDES WINEARCH | sed 's/^declare -x/export/' >"$dir/slot-$k.env"
    ) &
    pids+=($!)
  done
  wait "${pids[@]}" || true   # its own slots only: the caller may have other jobs running
  for k in $(seq 0 $((n - 1))); do
    [ -f "$dir/slot-$k.env" ] || { echo "wine_slots_start: slot $k did not start" >&2; return 1; }
    ids+="${ids:+,}{\"id\":\"$k\",\"slots\":1}"
  done
  echo "{\"version\":{\"major\":1,\"minor\":0},\"local\":[{\"wine\":[$ids]}]}" >"$dir/resources.json"
}

# Ends every slot's processes and display (each prefix's own server only).
wine_slots_stop() {
  local dir=$1 f
  # Under set -e too: a server or a display that has ended already is no error.
  for f in "$dir"/slot-*.env; do [ -f "$f" ] && (source "$f" && wine_stop) || true; done
  for f in "$dir"/slot-*.xvfb; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true; done
  # A slot that failed half way has a prefix but no variables.
  for f in "$dir"/slot-*/prefix; do [ -d "$f" ] && WINEPREFIX=$f "$WINESERVER" -k 2>/dev/null || true; done
  # Now and then a process outlives its server for good: what is left of the slots, by id.
  local left deadline=$((SECONDS + 30))
  while left=$(env -u WINEPREFIX grep -lzF "WINEPREFIX=$dir/slot-" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3) &&
        [ -n "$left" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  [ -n "$left" ] && kill -9 $left 2>/dev/null || true
  return 0
}
