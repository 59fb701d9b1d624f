#!/usr/bin/env bash
# Two editions of the application, as two releases would ship them:
#   OUT/v1/  a.txt, Readme.md, lib\old.dll, lib\keep.dll, plugins\x\y.py, a file
#            tools, docs\guide\index.html
#   OUT/v2/  a.txt changed, README.md (a case-only rename), lib\new.dll,
#            lib\keep.dll, tools\run.py (a folder where v1 had a file), a file
#            docs (a file where v1 had a folder); lib\old.dll and plugins dropped
# Both carry the stand-in Vantrel.exe and a VERSION file.
# Usage: make_edition_payloads.sh OUT APP_EXE
set -euo pipefail
out=$(realpath -m "$1")
app=$(realpath "$2")
rm -rf "$out" && mkdir -p "$out/v1/lib" "$out/v1/plugins/x" "$out/v1/docs/guide" "$out/v2/lib" "$out/v2/tools"
for v in v1 v2; do cp "$app" "$out/$v/Vantrel.exe"; done
printf '1.4\n' > "$out/v1/VERSION"
printf 'a, first edition\n' > "$out/v1/a.txt"
printf 'read me, first edition\n' > "$out/v1/Readme.md"
printf 'old library\n' > "$out/v1/lib/old.dll"
printf 'kept library\n' > "$out/v1/lib/keep.dll"
printf 'print("y")\n' > "$out/v1/plugins/x/y.py"
printf 'tools, a file in the first edition\n' > "$out/v1/tools"
printf '<p>guide</p>\n' > "$out/v1/docs/guide/index.html"
printf '2.10.3\n' > "$out/v2/VERSION"
printf 'a, second edition\n' > "$out/v2/a.txt"
printf 'read me, second edition\n' > "$out/v2/README.md"
printf 'new library\n' > "$out/v2/lib/new.dll"
printf 'kept library, rebuilt\n' > "$out/v2/lib/keep.dll"
printf 'print("run")\n' > "$out/v2/tools/run.py"
printf 'docs, a file in the second edition\n' > "$out/v2/docs"
