# DLL planting: copies of DLLs a setup program may load, planted beside it in
# its folder (as in a Downloads folder), must never be loaded in any mode.
# Wine prefers its built-in DLLs, so the planted names are set native-first:
# the unprotected control program then does load them, which shows the test
# would see a planted DLL being taken.

PLANTED="version uxtheme dwmapi propsys userenv cryptbase comctl32 msimg32 winmm"

planted_overrides() { printf '%s;%s=n,b' "$WINEDLLOVERRIDES" "$(echo $PLANTED | tr ' ' ',')"; }

planted_run() { # PROGRAM ARGS...
  local program=$1
  shift
  (cd "$WINEPREFIX/drive_c/plant" && WINEDLLOVERRIDES=$(planted_overrides) timeout 120 "$WINE_RUN" "C:\\plant\\$program" "$@" \
     </dev/null >/dev/null 2>&1)
}

markers() { ls "$WINEPREFIX/drive_c/plant/"*.loaded 2>/dev/null; }
no_markers() { [ -z "$(markers)" ]; }

test_dll_planting_nothing_planted_is_loaded() {
  local plant=$WINEPREFIX/drive_c/plant name id
  rm -rf "$plant" && mkdir -p "$plant"
  cp "$build/VantrelSetup.exe" "$build/planting/unprotected_probe.exe" "$plant/"
  for name in $PLANTED; do cp "$build/planting/marker.dll" "$plant/$name.dll"; done

  planted_run unprotected_probe.exe
  check "the unprotected control program loads the planted copies" [ -n "$(markers)" ]
  rm -f "$plant"/*.loaded

  reset_install 'C:\Planted'
  planted_run VantrelSetup.exe /S --dir 'C:\Planted'
  check "silent install from the planted folder works" [ -f "$(cpath 'C:\Planted\Vantrel.exe')" ]
  check "silent install loads no planted DLL" no_markers

  (cd "$plant" && WINEDLLOVERRIDES=$(planted_overrides) timeout 120 "$WINE_RUN" 'C:\plant\VantrelSetup.exe' </dev/null >/dev/null 2>&1 &)
  if id=$(wait_window 'Обновление Vantrel'); then
    sleep 0.5
    xdotool windowfocus "$id" 2>/dev/null
    xdotool key --window "$id" Escape
    check "the wizard closes" window_gone "$id" 10
  else
    check "the wizard opens from the planted folder" false
  fi
  markers >&2
  check "the wizard loads no planted DLL" no_markers
  rm -f "$plant"/*.loaded

  planted_run VantrelSetup.exe --uninstall --quiet
  check "the removal finishes" wait_until 60 no_copies_running
  check "the installation is removed" wait_until 10 gone "$(cpath 'C:\Planted\Vantrel.exe')"
  planted_run VantrelSetup.exe --uninstall-run --quiet
  markers >&2
  check "neither uninstall stage loads a planted DLL" no_markers
  rm -rf "$plant"
  reset_install 'C:\Planted'
}

