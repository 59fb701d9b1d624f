# The file calls themselves, as Wine traces them: every path inside the
# installation reaches the system in the extended-length form, so that trees
# deeper than 260 characters work on Windows too (Wine does not enforce that
# limit, so only the trace shows a call that would fail there).

traced_setup() { # TRACE ARGS...: C:\VantrelSetup.exe ARGS with Wine's file channel and kernel32 relay into TRACE
  local trace=$1
  shift
  (cd "$WINEPREFIX/drive_c" && WINEDEBUG=+file,+relay timeout 120 "$WINE_RUN" 'C:\VantrelSetup.exe' "$@" \
     </dev/null >/dev/null 2>"$trace")
  status=$?
}

# The relay is narrowed to kernel32, which the program calls for every file
# operation; it tells the program's own calls from the system's (see short_paths.py).
relay_kernel32() { "$WINE_RUN" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d 'kernel32.*' /f </dev/null >/dev/null 2>&1; }
relay_default() { "$WINE_RUN" reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f </dev/null >/dev/null 2>&1; }

test_file_calls_inside_the_installation_use_the_extended_length_form() {
  local dir='C:\Traced\Vantrel' root
  root=$(cpath "$dir")
  reset_install 'C:\Traced'
  relay_kernel32
  traced_setup "$work/install.trace" /S --dir "$dir"
  check "the fresh install succeeds" [ "$status" = 0 ]
  mkdir -p "$root/data/chats/2026" "$root/runtime/python/Lib"
  echo chat > "$root/data/chats/2026/1.json"
  echo py > "$root/runtime/python/Lib/site.py"
  traced_setup "$work/update.trace" /S --dir "$dir"
  check "the update succeeds" [ "$status" = 0 ]
  traced_setup "$work/removal.trace" --uninstall-run --dir "$dir" --keep false --quiet
  check "the removal with the data takes the folder" gone "$root"
  relay_default
  local run report
  for run in install update removal; do
    report=$(python3 "$here/short_paths.py" "$work/$run.trace" "$build/VantrelSetup.exe" "$dir")
    check "$run: no path inside the installation in the short form: $(grep -m1 '^short form' <<<"$report")" \
      [ -z "$(grep '^short form' <<<"$report")" ]
    check "$run: the trace holds the program's own calls ($(tail -n 1 <<<"$report"))" \
      [ "$(tail -n 1 <<<"$report" | awk '{ print $NF }')" -gt 10 ]
  done
  rm -f "$work"/*.trace
  reset_install 'C:\Traced'
}
