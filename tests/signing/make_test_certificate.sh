#!/usr/bin/env bash
# A throw-away CA and a code-signing certificate it issued, made at test time:
#   OUT/ca.pem           the CA certificate (to verify against)
#   OUT/signing.p12      the code-signing certificate and key, password from VANTREL_SIGN_PASSWORD
# Usage: VANTREL_SIGN_PASSWORD=... make_test_certificate.sh OUT
set -euo pipefail
out=$1
rm -rf "$out" && mkdir -p "$out" && cd "$out"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/CN=Vantrel Test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signing.key -out signing.csr -subj "/CN=Kestrune (test)/O=Kestrune" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' > ext.cnf
openssl x509 -req -in signing.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signing.pem -days 30 \
  -extfile ext.cnf 2>/dev/null
openssl pkcs12 -export -in signing.pem -inkey signing.key -certfile ca.pem -out signing.p12 \
  -passout env:VANTREL_SIGN_PASSWORD
rm -f ca.key signing.key signing.csr ca.srl ext.cnf
