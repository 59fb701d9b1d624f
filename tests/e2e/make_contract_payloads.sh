#!/usr/bin/env bash
# Payloads for the build contract, made as a release engineer might:
#   OUT/folder/        a payload folder with Cyrillic names (packed at build time)
#   OUT/seven.zip      a ZIP made by 7-Zip, with unsafe names added by Python
#   OUT/misleading.zip names Windows reads as the user's files (NUL, trailing
#                      dots and spaces, a stream, an 8.3 alias), made by Python
#   OUT/many.zip       exactly 65,535 entries made by Info-ZIP (no ZIP64 record)
# Usage: make_contract_payloads.sh OUT APP_EXE
set -euo pipefail
out=$(realpath -m "$1")
app=$(realpath "$2")
# Only its own outputs are replaced: other payloads may share OUT.
rm -rf "$out/folder" "$out/zip-src" "$out/seven.zip" "$out/misleading.zip" "$out/many.zip" "$out/many-src"
mkdir -p "$out/folder/Модели" "$out/folder/config" "$out/zip-src/docs"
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

python3 - "$out/misleading.zip" "$app" <<'PY'
import sys, zipfile
names = ["config\\settings.env\0x", "data\\\0", "config\\settings.env.", "config\\settings.env ",
         "config.\\settings.env", "data.\\chats\\1.json", "data.", " ", "notes\nREADME.md",
         "config\\settings.env::$DATA", "config\\CUST~I1C.JSO", "config\\CUSTOM~1.JSO"]
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "Vantrel.exe")
    z.writestr("README.md", "shipped readme\n")
    for name in names:
        z.writestr(name, "shipped\n")
PY

mkdir -p "$out/many-src" && cd "$out/many-src"
cp "$app" Vantrel.exe
python3 -c "
import os
for i in range(65534):
    d = 'd%03d' % (i // 500)
    os.makedirs(d, exist_ok=True)
    open('%s/%05d.txt' % (d, i), 'w').write(str(i))
"
zip -q -X -0 -D -r ../many.zip Vantrel.exe d*
cd .. && rm -rf many-src
