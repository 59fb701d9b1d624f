#!/usr/bin/env bash
# Builds the setups the end-to-end tests install besides the default build,
# each with a payload of its own, as BUILD/../contract/VantrelSetup-NAME.exe:
#   contract_setups.sh BUILD_DIR [--rebuild] [NAME...]
# NAMEs: zip folder misleading many spelled names-1 names-2 damaged bulk-1 bulk-2 large listed-1 listed-2 fat v1 v2 (all of them
# when none is given). A setup that is already there is kept unless --rebuild
# is given; scripts/test rebuilds them all, an end-to-end file run alone builds
# what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
rebuild=false
if [ "${1:-}" = --rebuild ]; then
  rebuild=true
  shift
fi
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(zip folder misleading many spelled names-1 names-2 damaged bulk-1 bulk-2 large listed-1 listed-2 fat v1 v2)
contract=$(dirname "$build")/contract
payloads=$contract/payloads
mkdir -p "$contract"
cd "$root"   # the presets are read from the current folder

# setup_with PAYLOAD NAME [VERSION]: the setup with PAYLOAD (and VERSION, else
# the default 1.0.0) as $contract/VantrelSetup-NAME.exe. One build folder,
# reconfigured per payload: only the payload resource and the link are redone.
setup_with() {
  [ "$rebuild" = false ] && [ -f "$contract/VantrelSetup-$2.exe" ] && return 0
  echo "   VantrelSetup-$2.exe"
  cmake --preset windows -B "$contract/build" -DVANTREL_PAYLOAD="$1" \
    -DVANTREL_VERSION="${3:-1.0.0}" >/dev/null
  cmake --build "$contract/build" --target VantrelSetup >/dev/null
  cp "$contract/build/VantrelSetup.exe" "$contract/VantrelSetup-$2.exe"
}

made_payloads=false
contract_payloads() {
  [ "$made_payloads" = true ] && return 0
  if [ "$rebuild" = false ] && [ -f "$payloads/many.zip" ]; then return 0; fi  # made last
  "$root/tests/e2e/make_contract_payloads.sh" "$payloads" "$build/app/Vantrel.exe"
  made_payloads=true
}

for name in "${names[@]}"; do
  case $name in
    zip) contract_payloads && setup_with "$payloads/seven.zip" zip ;;
    folder | misleading | many)
      contract_payloads
      case $name in
        folder) setup_with "$payloads/folder" folder ;;
        *) setup_with "$payloads/$name.zip" "$name" ;;
      esac ;;
    spelled | names-1 | names-2)
      [ "$rebuild" = false ] && [ -f "$payloads/$name.zip" ] ||
        python3 "$root/tests/e2e/make_name_payloads.py" "$payloads" "$build/app/Vantrel.exe"
      setup_with "$payloads/$name.zip" "$name" ;;
    damaged)
      [ "$rebuild" = false ] && ls "$contract"/VantrelSetup-damaged-*.exe >/dev/null 2>&1 && continue
      python3 "$root/tests/e2e/make_damaged_payloads.py" "$build/payload.zip" "$payloads/damaged"
      for zip in "$payloads"/damaged/*.zip; do setup_with "$zip" "damaged-$(basename "$zip" .zip)"; done ;;
    bulk-1 | bulk-2)
      # Two editions of a large payload, for the interrupted update.
      edition=${name#bulk-}
      mkdir -p "$payloads"   # the other payloads' scripts make it, a file run alone may come here first
      [ "$rebuild" = false ] && [ -f "$payloads/bulk-$edition.zip" ] ||
        python3 "$root/tools/make_bench_payload.py" bulk "$payloads/bulk-$edition.zip" --edition "$edition"
      setup_with "$payloads/bulk-$edition.zip" "$name" ;;
    large)
      # A later release of 12,000 files in folders of a hundred, so that its
      # install over the default build lasts seconds under Wine.
      mkdir -p "$payloads"
      [ "$rebuild" = false ] && [ -d "$payloads/large" ] ||
        python3 - "$payloads/large" "$build/app/Vantrel.exe" <<'PY'
import os, shutil, sys
out, app = sys.argv[1], sys.argv[2]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
shutil.copy(app, os.path.join(out, "Vantrel.exe"))
with open(os.path.join(out, "VERSION"), "w") as f:
    f.write("2.0\n")
for i in range(12000):
    folder = os.path.join(out, "lib", f"p{i // 100:03d}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"m{i:05d}.py"), "w") as f:
        f.write(f"# module {i} of the second release\n")
PY
      setup_with "$payloads/large" large 2.0 ;;
    listed-1 | listed-2)
      # Two releases of 3,000 files in folders of a hundred, the second with a
      # few files changed (one of them to new bytes of the same size), for the
      # update that decides from the folder's listing.
      mkdir -p "$payloads"
      [ "$rebuild" = false ] && [ -d "$payloads/$name" ] ||
        python3 - "$payloads/$name" "$build/app/Vantrel.exe" "${name#listed-}" <<'PY'
import os, shutil, sys
out, app, release = sys.argv[1], sys.argv[2], int(sys.argv[3])
CHANGED = {7, 1500, 2999}  # new bytes in release 2; 1500 keeps its size
shutil.rmtree(out, ignore_errors=True)
os.makedirs(os.path.join(out, "config"))
shutil.copy(app, os.path.join(out, "Vantrel.exe"))
with open(os.path.join(out, "config", "settings.env"), "w") as f:
    f.write("VANTREL_PORT=8080\n")
for i in range(3000):
    folder = os.path.join(out, "lib", f"p{i // 100:03d}")
    os.makedirs(folder, exist_ok=True)
    text = f"# module {i}\n" + "x = 1\n" * (i % 40)
    if release == 2 and i in CHANGED:
        text = text.replace("# module", "# MODULE") if i == 1500 else text + "# changed in release 2\n"
    with open(os.path.join(folder, f"m{i:05d}.py"), "w") as f:
        f.write(text)
PY
      setup_with "$payloads/$name" "$name" ;;
    fat)
      # A release of a few incompressible megabytes, so that its setup, which
      # an update copies into the folder, weighs as much as its files.
      mkdir -p "$payloads"
      [ "$rebuild" = false ] && [ -d "$payloads/fat" ] ||
        python3 - "$payloads/fat" "$build/app/Vantrel.exe" <<'PY'
import os, random, shutil, sys
out, app = sys.argv[1], sys.argv[2]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(os.path.join(out, "big"))
shutil.copy(app, os.path.join(out, "Vantrel.exe"))
with open(os.path.join(out, "VERSION"), "w") as f:
    f.write("3.0\n")
rng = random.Random(39)
for i in range(6):
    with open(os.path.join(out, "big", f"part{i}.bin"), "wb") as f:
        f.write(rng.randbytes(1 << 20))
PY
      setup_with "$payloads/fat" fat 3.0 ;;
    v1 | v2)
      # Two releases of other versions; last, as a version other than the
      # default recompiles one file.
      [ "$rebuild" = false ] && [ -d "$payloads/editions/$name" ] ||
        "$root/tests/e2e/make_edition_payloads.sh" "$payloads/editions" "$build/app/Vantrel.exe"
      if [ "$name" = v1 ]; then setup_with "$payloads/editions/v1" v1 1.4; else setup_with "$payloads/editions/v2" v2 2.10.3; fi ;;
    *) echo "contract_setups.sh: unknown setup $name" >&2; exit 2 ;;
  esac
done
