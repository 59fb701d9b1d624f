#!/usr/bin/env bash
# Payloads for the build contract, made as a release engineer might:
#   OUT/folder/        a payload folder with Cyrillic names (packed at build time)
#   OUT/seven.zip      a ZIP made by 7-Zip, with unsafe names added by Python
# Usage: make_contract_payloads.sh OUT APP_EXE
set -euo pipefail
out=$1
app=$2
rm -rf "$out" && mkdir -p "$out/folder/Модели" "$out/folder/config" "$out/zip-src/docs"
cp "$app" "$out/folder/Vantrel.exe"
printf 'описание моделей\n' > "$out/folder/Модели/описание.txt"
printf 'VANTREL_PORT=1\n' > "$out/folder/config/settings.env"
cp "$app" "$out/zip-src/Vantrel.exe"
head -c 300000 /dev/urandom > "$out/zip-src/docs/blob.bin"
printf 'привет\n' > "$out/zip-src/docs/Привет.txt"
(cd "$out/zip-src" && 7z a -tzip -bso0 -bsp0 ../seven.zip Vantrel.exe docs)
python3 - "$out/seven.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "a") as z:
    z.writestr("..\\evil.txt", "must not be written")
    z.writestr("/abs.txt", "written inside")
PY
