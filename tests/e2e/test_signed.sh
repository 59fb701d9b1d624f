# The signed setup (built by tests/signing/test_signing.sh) works exactly like the
# unsigned one, and every copy of itself it leaves carries the same signature.

signed_verifies() { osslsigncode verify -CAfile "$build/../signing/ca.pem" -in "$1" 2>&1 | grep -qx Succeeded; }

test_signed_setup_installs_updates_and_uninstalls() {
  local signed=$build/../signed/VantrelSetup.exe
  # Made with a test certificate by the signing tests, run now when this file runs alone.
  [ -f "$signed" ] || (cd "$(dirname "$build")/.." && tests/signing/test_signing.sh >/dev/null 2>&1)
  [ -f "$signed" ] || { check "the signed build exists" false; return; }
  cp "$signed" "$WINEPREFIX/drive_c/VantrelSetup-signed.exe"
  reset_install 'C:\Signed'
  local root
  root=$(cpath 'C:\Signed\Vantrel')
  for round in install update; do
    (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\VantrelSetup-signed.exe' /S --dir 'C:\Signed\Vantrel' \
       </dev/null >/dev/null 2>&1)
    status=$?
    check "$round: status 0" [ "$status" = 0 ]
    check "$round: files installed" same_tree "$expected" "$root"
  done
  check "registered" key_exists
  check "uninstall.exe is the signed setup, byte for byte" cmp -s "$signed" "$root/uninstall.exe"
  check "uninstall.exe verifies" signed_verifies "$root/uninstall.exe"
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\Signed\Vantrel\uninstall.exe' --uninstall --quiet </dev/null >/dev/null 2>&1)
  check "the removal finishes" wait_until 60 gone "$root/uninstall.exe"
  check "the copy finishes" wait_until 30 no_copies_running
  check "unregistered" no_key
  local copy
  copy=$(temp_copies | head -n 1)
  check "the temporary copy is the signed setup, byte for byte" cmp -s "$signed" "$copy"
  check "the temporary copy verifies" signed_verifies "$copy"
  reset_install 'C:\Signed'
}
