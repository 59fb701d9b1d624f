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
  rm -f "$WINEPREFIX/dosdevices/z:"
}

# Wine starts the desktop window process on first use and ends it when the last
# window is gone; it inherits the stdout of whichever process needed it, so a
# harness reading that pipe to its end (ctest) would wait forever. One silent
# install puts the stand-in application into C:\keeper, whose window, started
# here detached from every pipe, keeps the desktop process alive until
# wine_stop. The install's registry entry and shortcut are removed again.
wine_keep_desktop() {
  local setup=$1
  cp "$setup" "$WINEPREFIX/drive_c/keeper-setup.exe"
  ( cd "$WINEPREFIX/drive_c" && setsid "$WINE" 'C:\keeper-setup.exe' /S --dir 'C:\keeper' </dev/null >/dev/null 2>&1 )
  ( cd "$WINEPREFIX/drive_c" && setsid "$WINE" 'C:\keeper\Vantrel.exe' </dev/null >/dev/null 2>&1 & )
  for _ in $(seq 100); do [ -f "$WINEPREFIX/drive_c/keeper/data/logs/launcher.log" ] && break; sleep 0.1; done
  "$WINE" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /f </dev/null >/dev/null 2>&1 || true
  find "$WINEPREFIX/drive_c/users" -name Vantrel.lnk -delete 2>/dev/null || true
  rm -f "$WINEPREFIX/drive_c/keeper-setup.exe"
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
