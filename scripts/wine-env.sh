# Sourced by the scripts: one isolated, booted Wine prefix per run.
#   wine_start DIR   creates DIR/prefix and DIR/home, boots them, exports the variables
#   wine_stop        ends that prefix's processes (its own wineserver only)
# Z: (the host's root) is removed so no Windows program can see or write the host's /.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_start() {
  local dir=$1
  mkdir -p "$dir/prefix" "$dir/home"
  export WINEPREFIX="$dir/prefix" HOME="$dir/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
  setsid "$WINE" wineboot -i </dev/null >/dev/null 2>&1
  rm -f "$WINEPREFIX/dosdevices/z:"
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k 2>/dev/null || true
}

# Windows path of a file inside the prefix's C: drive.
wine_c() { printf '%s' "$WINEPREFIX/drive_c/$1"; }
