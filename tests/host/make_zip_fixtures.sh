#!/usr/bin/env bash
# Archives made by real tools, for the ZIP reader's tests: OUT/*.zip.
set -euo pipefail
out=$1
rm -rf "$out" && mkdir -p "$out/src/config/deep"
cd "$out/src"
printf 'hello from Vantrel\n' > Vantrel.exe
head -c 200000 /dev/zero | tr '\0' 'a' > config/big.txt
printf '{"a":1}\n' > config/deep/x.json
: > empty.txt
zip -q -X -r ../infozip_deflate.zip Vantrel.exe config empty.txt
zip -q -X -0 -r ../infozip_stored.zip Vantrel.exe config empty.txt
zip -q -X -r - Vantrel.exe config empty.txt | cat > ../infozip_stream.zip
zip -q -X -fz -r ../infozip_zip64.zip Vantrel.exe config empty.txt
7z a -tzip -bso0 -bsp0 ../sevenzip.zip Vantrel.exe config empty.txt
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("../python_backslash.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in [("Vantrel.exe", "hello from Vantrel\n"), ("config\\deep\\x.json", '{"a":1}\n'),
                       ("Модели\\описание.txt", "кириллица\n")]:
        info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)
PY
# Exactly 65,535 entries: Info-ZIP writes the count 0xFFFF and no ZIP64 record.
mkdir -p ../many && cd ../many
python3 -c "
import os
for i in range(65534):
    d = 'd%03d' % (i // 500)
    os.makedirs(d, exist_ok=True)
    open('%s/%05d.txt' % (d, i), 'w').close()
"
: > Vantrel.exe
zip -q -X -0 -D -r ../infozip_65535.zip Vantrel.exe d*
cd .. && rm -rf many
