# Sourced by the scripts: one isolated, booted Wine prefix per run.
#   wine_start DIR   creates DIR/prefix and DIR/home, boots them, exports the variables
#   wine_stop        ends that prefix's processes (its own wineserver only)
# Z: (the host's root) is removed so no Windows program can see or write the host's /.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_start() {
  local dir=$1
  mkdir -p "$dir/prefix" "$dir/home"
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
  for n in $(seq 90 130); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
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
