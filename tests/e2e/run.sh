#!/usr/bin/env bash
# End-to-end tests: the built VantrelSetup.exe under Wine in a fresh prefix.
# Usage: run.sh BUILD_DIR [TEST_FILE...]   (every tests/e2e/test_*.sh by default)
# Each test sets up what it needs, so files and tests run alone or in any order;
# E2E_FILTER=REGEX runs the tests whose names match.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/../../scripts/wine-env.sh"
source "$here/lib.sh"

work=$(mktemp -d /tmp/vantrel-e2e.XXXXXX)
trap 'wine_stop; xvfb_stop; rm -rf "$work"' EXIT
xvfb_start
wine_start "$work"
wine_keep_desktop "$build/app/Vantrel.exe"
# The stand-in application's own window is titled "Vantrel" like the message boxes.
IGNORE_WINDOWS=$(wait_window Vantrel 10)
cp "$build/VantrelSetup.exe" "$WINEPREFIX/drive_c/VantrelSetup.exe"

# The payload as its files, for byte comparisons.
expected=$work/expected
python3 "$here/../../tools/unpack_payload.py" "$build/payload.zip" "$expected" >/dev/null

shift
files=("$@")
[ ${#files[@]} -eq 0 ] && files=("$here"/test_*.sh)
for t in "${files[@]}"; do
  [ -f "$t" ] || t=$here/$t
  source "$t"
done
for name in $(declare -F | awk '{print $3}' | grep '^test_' | grep -E -- "${E2E_FILTER:-.}"); do
  run_test "$name"
done
summary
