#!/usr/bin/env bash
# Builds the setups the end-to-end tests install besides the default build,
# each with a payload of its own, as BUILD/../contract/VantrelSetup-NAME.exe:
#   contract_setups.sh BUILD_DIR [--rebuild] [NAME...]
# NAMEs: zip folder misleading many spelled names-1 names-2 damaged bulk-1 bulk-2 large listed-1 listed-2 fat v1 v2 (all of them
# when none is given). A setup that is already there is kept unless --rebuild
# is given or it is older than BUILD_DIR's own VantrelSetup.exe (the same
# sources, built since: a file run alone after a change must not install the
# code before it); scripts/test rebuilds them all, an end-to-end file run alone
# builds what it needs.
#
# The payloads are made first, each family beside the others; then the
# setups are linked in lanes, each lane a build folder of its own working
# through its share one setup after another (CONTRACT_LANES, by default one
# lane per three cores, at least one). A lane's first setup compiles the
# sources once; every later one only packs its payload and links, which is
# most of the time and runs on one core.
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
mkdir -p "$payloads"
cd "$root"   # the presets are read from the current folder
lanes=${CONTRACT_LANES:-$(( $(nproc) / 3 ))}
[ "$lanes" -ge 1 ] || lanes=1

wanted() {
  local setup=$contract/VantrelSetup-$1.exe
  [ "$rebuild" = true ] || [ ! -f "$setup" ] || [ "$setup" -ot "$build/VantrelSetup.exe" ]
}
# made PATH...: every one of the family's outputs is there (and kept).
made() {
  [ "$rebuild" = false ] || return 1
  local path
  for path in "$@"; do [ -e "$path" ] || return 1; done
}

# The families of payloads: each makes only its own outputs under $payloads.
contract_payloads() {
  made "$payloads/many.zip" ||   # made last
    "$root/tests/e2e/make_contract_payloads.sh" "$payloads" "$build/app/Vantrel.exe"
}
name_payloads() {
  made "$payloads"/{spelled,names-1,names-2}.zip ||
    python3 "$root/tests/e2e/make_name_payloads.py" "$payloads" "$build/app/Vantrel.exe"
}
damaged_payloads() {
  python3 "$root/tests/e2e/make_damaged_payloads.py" "$build/payload.zip" "$payloads/damaged"
}
bulk_payload() { # EDITION: two editions of a large payload, for the interrupted update
  made "$payloads/bulk-$1.zip" ||
    python3 "$root/tools/make_bench_payload.py" bulk "$payloads/bulk-$1.zip" --edition "$1"
}
# A later release of 12,000 files in folders of a hundred, so that its
# install over the default build lasts seconds under Wine.
large_payload() {
  made "$payloads/large" || python3 - "$payloads/large" "$build/app/Vantrel.exe" <<'PY'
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
}
# Two releases of 3,000 files in folders of a hundred, the second with a few
# files changed (one of them to new bytes of the same size), for the update
# that decides from the folder's listing.
listed_payload() { # RELEASE
  made "$payloads/listed-$1" || python3 - "$payloads/listed-$1" "$build/app/Vantrel.exe" "$1" <<'PY'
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
}
# A release of a few incompressible megabytes, so that its setup, which an
# update copies into the folder, weighs as much as its files.
fat_payload() {
  made "$payloads/fat" || python3 - "$payloads/fat" "$build/app/Vantrel.exe" <<'PY'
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
}
# Two releases of other versions.
edition_payloads() {
  made "$payloads/editions/v1" "$payloads/editions/v2" ||
    "$root/tests/e2e/make_edition_payloads.sh" "$payloads/editions" "$build/app/Vantrel.exe"
}

family_of() { # NAME: the command that makes its payload
  case $1 in
    zip | folder | misleading | many) echo contract_payloads ;;
    spelled | names-1 | names-2) echo name_payloads ;;
    damaged) echo damaged_payloads ;;
    bulk-1 | bulk-2) echo "bulk_payload ${1#bulk-}" ;;
    large) echo large_payload ;;
    listed-1 | listed-2) echo "listed_payload ${1#listed-}" ;;
    fat) echo fat_payload ;;
    v1 | v2) echo edition_payloads ;;
    *) echo "contract_setups.sh: unknown setup $1" >&2; return 2 ;;
  esac
}

# jobs_of NAME: its setups, one "NAME PAYLOAD VERSION" line each.
jobs_of() {
  case $1 in
    zip) echo "zip $payloads/seven.zip 1.0.0" ;;
    folder) echo "folder $payloads/folder 1.0.0" ;;
    misleading | many | spelled | names-1 | names-2 | bulk-1 | bulk-2)
      echo "$1 $payloads/$1.zip 1.0.0" ;;
    damaged)
      local zip
      for zip in "$payloads"/damaged/*.zip; do echo "damaged-$(basename "$zip" .zip) $zip 1.0.0"; done ;;
    large) echo "large $payloads/large 2.0" ;;
    listed-1 | listed-2) echo "$1 $payloads/$1 1.0.0" ;;
    fat) echo "fat $payloads/fat 3.0" ;;
    v1) echo "v1 $payloads/editions/v1 1.4" ;;
    v2) echo "v2 $payloads/editions/v2 2.10.3" ;;
  esac
}

work=$(mktemp -d /tmp/vantrel-contract.XXXXXX)
pids=()
trap 'kill ${pids[@]+"${pids[@]}"} 2>/dev/null || true; rm -rf "$work"' EXIT
# wait_all: waits for every started command; shows the logs in order; fails if one did.
wait_all() {
  local i ok=true
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || ok=false; done
  for i in "${!pids[@]}"; do cat "$work/$1-$i.log"; done
  pids=()
  [ "$ok" = true ] || { echo "contract_setups.sh: a $1 failed" >&2; exit 1; }
}

todo=()
for name in "${names[@]}"; do
  family_of "$name" >/dev/null
  if [ "$name" = damaged ]; then
    # kept when any of its setups is there
    [ "$rebuild" = false ] && ls "$contract"/VantrelSetup-damaged-*.exe >/dev/null 2>&1 && continue
  else
    wanted "$name" || continue
  fi
  todo+=("$name")
done
[ ${#todo[@]} -eq 0 ] && exit 0

families=$(for name in "${todo[@]}"; do family_of "$name"; done | sort -u)
while IFS= read -r family; do
  $family >"$work/payload-${#pids[@]}.log" 2>&1 &
  pids+=($!)
done <<<"$families"
wait_all payload

# The heaviest setups first, so that they go to different lanes.
mapfile -t jobs < <(for name in "${todo[@]}"; do jobs_of "$name"; done |
  awk '{ heavy = ($1 ~ /^(bulk-|large|many|fat)/) ? 0 : 1; print heavy "\t" NR "\t" $0 }' | sort -n | cut -f3)

# link_lane LANE: the lane's share of the setups, in a build folder of its own.
link_lane() {
  local lane=$1 dir=$contract/build i name payload version
  [ "$lane" -eq 0 ] || dir=$contract/build-$lane
  for ((i = lane; i < ${#jobs[@]}; i += lanes)); do
    read -r name payload version <<<"${jobs[$i]}"
    echo "   VantrelSetup-$name.exe"
    cmake --preset windows -B "$dir" -DVANTREL_PAYLOAD="$payload" -DVANTREL_VERSION="$version" >/dev/null
    cmake --build "$dir" --target VantrelSetup >/dev/null
    cp "$dir/VantrelSetup.exe" "$contract/VantrelSetup-$name.exe"
  done
}
for ((lane = 0; lane < lanes && lane < ${#jobs[@]}; lane++)); do
  link_lane "$lane" >"$work/lane-$lane.log" 2>&1 &
  pids+=($!)
done
wait_all lane
