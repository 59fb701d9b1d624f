# Interrupted operations: whatever was killed or filled, the next run
# finishes the job or the uninstall removes everything, and no status or box
# says otherwise.
# VantrelSetup-large.exe (tests/e2e/contract_setups.sh) is the newer release:
# 12,000 files, so that its update and its removal last seconds.
# e2e: alone -- the kill matrix: its kills and waits follow the update's and the removal's pace

# An update killed at many moments, then the uninstall (quiet or asked), the
# same setup again or the older one; a removal killed, then the quiet
# uninstall again; an update onto a full disk, then the uninstall.
test_interrupted_operations_end_complete() {
  need_setups large
  helpers_in_prefix
  IGNORE_WINDOWS=$IGNORE_WINDOWS python3 "$here/kill_matrix.py" --drive-c "$WINEPREFIX/drive_c" \
    --older "$build/VantrelSetup.exe" --older-zip "$build/payload.zip" \
    --newer "$build/../contract/VantrelSetup-large.exe" --newer-files "$build/../contract/payloads/large" --newer-version 2.0 \
    --kills "${KILL_MATRIX_KILLS:-12}" --removal-kills "${KILL_MATRIX_REMOVAL_KILLS:-4}" >"$work/matrix.log" 2>&1
  local status=$?
  sed 's/^/  /' "$work/matrix.log" >&2
  check "after every interruption the next run ends complete" [ "$status" -eq 0 ]
}
