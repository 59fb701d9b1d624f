#!/usr/bin/env bash
# Signed builds: made, verified, reproducible, tamper-evident, and refused with one
# clear line for a wrong password or a missing certificate, with the password never
# on disk or in any output. Leaves build/signed/VantrelSetup.exe and
# build/signing/ca.pem for the end-to-end tests under Wine.
# Usage: test_signing.sh (from the repository root, after the Windows build)
set -uo pipefail
root=$(pwd)
certs=$root/build/signing
out=$root/build/signed
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "  FAIL: $what" >&2; fi
}

export VANTREL_SIGN_PASSWORD="test-$RANDOM-$RANDOM-пароль"
bash tests/signing/make_test_certificate.sh "$certs"
verify() { osslsigncode verify -CAfile "$certs/ca.pem" -in "$1" 2>&1 | grep -qx Succeeded; }
log=$certs/build.log

# build_signed: (re)links and signs build/signed/VantrelSetup.exe; the output goes to $log.
build_signed() {
  rm -f "$out/VantrelSetup.exe"
  cmake --build "$out" --target VantrelSetup >"$log" 2>&1
}

cmake --preset windows -B "$out" -DVANTREL_SIGN_PKCS12="$certs/signing.p12" >"$certs/configure.log" 2>&1
build_signed
check "the signed build succeeds" test -f "$out/VantrelSetup.exe"
check "the signature verifies against the test CA" verify "$out/VantrelSetup.exe"
check "SHA-256 with the product's name" \
  bash -c "osslsigncode verify -CAfile '$certs/ca.pem' -in '$out/VantrelSetup.exe' 2>&1 | grep -q 'Text description: Vantrel'"
check "the unsigned build carries no signature" bash -c "! verify '$root/build/windows/VantrelSetup.exe'"
cp "$out/VantrelSetup.exe" "$certs/first.exe"
build_signed
check "two signed builds without a time stamp are byte-identical" cmp "$certs/first.exe" "$out/VantrelSetup.exe"

# A changed byte anywhere breaks the signature: in the payload, in the code.
python3 - "$out/VantrelSetup.exe" "$certs" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
payload = data.find(b"PK\x03\x04")
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional = struct.unpack_from("<H12xH", data, pe + 6)
table = pe + 24 + optional
text = next(struct.unpack_from("<I", data, h + 20)[0] for h in (table + 40 * i for i in range(sections))
            if data[h:h + 8].rstrip(b"\0") == b".text")
for name, offset in (("payload", payload + 100), ("code", text + 64)):
    changed = bytearray(data)
    changed[offset] ^= 0x01
    open(f"{sys.argv[2]}/tampered-{name}.exe", "wb").write(changed)
PY
check "a changed payload byte fails verification" bash -c "! verify '$certs/tampered-payload.exe'"
check "a changed code byte fails verification" bash -c "! verify '$certs/tampered-code.exe'"

# Refusals: one line naming the problem, nothing unsigned left behind.
good=$VANTREL_SIGN_PASSWORD
VANTREL_SIGN_PASSWORD="wrong-$good" build_signed
check "a wrong password stops the build" grep -q 'signing VantrelSetup.exe: cannot open .*signing.p12: wrong password' "$log"
check "the wrong password is not printed" bash -c "! grep -qF -- 'wrong-$good' '$log'"
check "no unsigned setup is left behind" test ! -e "$out/VantrelSetup.exe"
cmake --preset windows -B "$out" -DVANTREL_SIGN_PKCS12="$certs/missing.p12" >/dev/null 2>&1
build_signed
check "a missing certificate stops the build" grep -q 'signing VantrelSetup.exe: certificate file not found: .*missing.p12' "$log"
cmake --preset windows -B "$out" -DVANTREL_SIGN_PKCS12="$certs/signing.p12" >/dev/null 2>&1
build_signed
check "signed again for the end-to-end tests" verify "$out/VantrelSetup.exe"
check "the password is nowhere in the build folder" bash -c "! grep -rqaF -- '$good' '$out' '$certs'"

# A signed release: the setup, SHA256SUMS and the winget manifests, checked as parsed.
release=$root/build/release
scripts/release build/windows/payload.zip "$release" --version 1.0.0 --sign "$certs/signing.p12" --build-dir "$out" >"$log" 2>&1
check "scripts/release makes a release" test -f "$release/VantrelSetup.exe"
check "the released setup verifies" verify "$release/VantrelSetup.exe"
check "SHA256SUMS and the winget manifests match the setup" python3 tests/signing/check_release.py "$release" 1.0.0
python3 tests/signing/check_release.py "$release" 1.0.0 >&2
check "the password is in no output of the release" bash -c "! grep -qF -- '$good' '$log'"

echo "signing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
