# A first install killed at twenty moments: the user's files untouched, and a
# rerun that completes. Its kills are placed by the bytes the install has
# written and it watches only its own prefix's processes, so it runs with the
# others (not alone).

# A first install killed at twenty moments, into a folder that holds only the
# user's kept files: files are written once under their own name, so a kill
# may leave a partly written one; the rerun replaces it whole.
test_interrupted_fresh_install_reruns_whole() {
  need_setups bulk-2
  local contract=$build/../contract
  local new=$contract/VantrelSetup-bulk-2.exe
  if [ ! -f "$new" ]; then
    check "the bulk edition is built" false
    return
  fi
  python3 "$here/kill_install.py" --fresh --drive-c "$WINEPREFIX/drive_c" --new-setup "$new" \
    --new-zip "$contract/payloads/bulk-2.zip" --kills "${KILL_TEST_KILLS:-20}" >"$work/kill-fresh.log" 2>&1
  local status=$?
  sed 's/^/  /' "$work/kill-fresh.log" >&2
  check "every kill leaves the user's files, and a rerun completes with every file whole" [ "$status" -eq 0 ]
  reset_install 'C:\Killed'
}
