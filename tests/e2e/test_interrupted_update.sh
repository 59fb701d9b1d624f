# An update killed at twenty moments of a large installation: files whole,
# the user's files untouched, and a rerun that completes.
# Its kills are placed by the bytes the install has written and it watches
# only its own prefix's processes: other groups beside it slow it down but
# move no kill, so it runs with the others (not alone).

test_interrupted_update_leaves_whole_files() {
  need_setups bulk-1 bulk-2
  local contract=$build/../contract
  local old=$contract/VantrelSetup-bulk-1.exe new=$contract/VantrelSetup-bulk-2.exe
  if [ ! -f "$old" ] || [ ! -f "$new" ]; then
    check "the two bulk editions are built" false
    return
  fi
  python3 "$here/kill_install.py" --drive-c "$WINEPREFIX/drive_c" --old-setup "$old" --new-setup "$new" \
    --old-zip "$contract/payloads/bulk-1.zip" --new-zip "$contract/payloads/bulk-2.zip" \
    --kills "${KILL_TEST_KILLS:-20}" >"$work/kill.log" 2>&1
  local status=$?
  sed 's/^/  /' "$work/kill.log" >&2
  check "every kill leaves whole files, the user's files and a working rerun" [ "$status" -eq 0 ]
  reset_install 'C:\Killed'
}
