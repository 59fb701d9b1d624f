#!/usr/bin/env bash
# The end-to-end runner's own behaviour (tests/e2e/run.sh), with fixture test
# files that start quickly:
#  - groups run side by side, each in a prefix, home and display of its own;
#  - a check failing in one group fails the run, and that test's output comes
#    out whole, not interleaved with another's; one line per test, one closing line;
#  - an alone test starts only after every other group has ended, and fails
#    when a process of another prefix of the run is still there;
#  - wine_run makes a start Wine itself refused again, and only such a start.
# Usage: check_harness.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
tmp=$(mktemp -d /tmp/vantrel-harness.XXXXXX)
trap '[ -f "$tmp/stray.pid" ] && kill "$(cat "$tmp/stray.pid")" 2>/dev/null; rm -rf "$tmp"' EXIT
failed=0
pass() { echo "harness: $1"; }
fail() { echo "harness: FAILED: $1"; failed=1; }

# One run of the three fixtures, two groups at a time.
export HARNESS_LOG=$tmp/times
E2E_JOBS=2 E2E_COSTS=$tmp/costs "$here/../run.sh" "$build" \
  "$here"/fixtures/test_harness_a.sh "$here"/fixtures/test_harness_b.sh "$here"/fixtures/test_harness_c.sh \
  >"$tmp/out" 2>&1
status=$?
out=$tmp/out
[ "$status" -ne 0 ] && pass "a failing check in one group fails the run" || fail "the run ended 0 with a failing check"
[ "$(tail -n 1 "$out")" = "e2e: 5 passed, 1 failed" ] && pass "one closing line counts every group's checks" ||
  fail "the closing line is '$(tail -n 1 "$out")'"
[ "$(grep -cE '^e2e: test_harness_[a-z_]+: (passed|FAILED)' "$out")" -eq 3 ] && pass "one line per test" ||
  fail "not one line per test"
grep -q '^failed: test_harness_fails: a check that fails on purpose$' "$out" && pass "the failure is named" ||
  fail "the failure is not named"
# The failing test's output: its line, then all of its output in one block.
block=$(awk '/^e2e: test_harness_fails: FAILED/ { on = 1; next } on && /^  \| / { print; next } on { exit }' "$out")
if grep -q 'first line of the failing' <<<"$block" && grep -q 'what the failing command printed' <<<"$block" &&
   grep -q 'last line of the failing' <<<"$block"; then
  pass "the failing test's output is shown whole, in one block"
else
  fail "the failing test's output is not shown whole"; cat "$out"
fi
grep -q 'harness marker' < <(grep -v '^  | ' "$out") && fail "the failing test's output leaks outside its block"
start() { awk -v t="$1" '$1 == "start" && $2 == t { print $3 }' "$HARNESS_LOG"; }
end() { awk -v t="$1" '$1 == "end" && $2 == t { print $3 }' "$HARNESS_LOG"; }
if [ -n "$(start b)" ] && [ -n "$(end a)" ] && awk -v b="$(start b)" -v a="$(end a)" 'BEGIN { exit !(b < a) }'; then
  pass "two groups ran side by side"
else
  fail "the groups did not overlap"
fi
if [ -n "$(start c)" ] && awk -v c="$(start c)" -v a="$(end a)" -v b="$(end b)" 'BEGIN { exit !(c > a && c > b) }'; then
  pass "the alone test started after every other group had ended"
else
  fail "the alone test overlapped another group"
fi
grep -q '^e2e: test_harness_alone: passed (2 checks' "$out" && pass "the alone test checked that nothing else of the run ran" ||
  fail "the alone test's own check is missing or failed"
# Prefixes and homes are never reused in a run; a display only once its group has ended.
if [ "$(awk '$1 == "start" { print $4 }' "$HARNESS_LOG" | sort -u | wc -l)" -eq 3 ] &&
   [ "$(awk '$1 == "start" { print $5 }' "$HARNESS_LOG" | sort -u | wc -l)" -eq 3 ] &&
   [ "$(awk '$1 == "start" && ($2 == "a" || $2 == "b") { print $6 }' "$HARNESS_LOG" | sort -u | wc -l)" -eq 2 ]; then
  pass "each group had a prefix, a home and a display of its own"
else
  fail "two groups shared a prefix, a home or a display"; cat "$HARNESS_LOG"
fi

# A process of another prefix of the run still there when the alone test starts.
HARNESS_STRAY=$tmp/stray.pid E2E_JOBS=2 E2E_COSTS=$tmp/costs "$here/../run.sh" "$build" \
  "$here"/stray/test_harness_stray.sh "$here"/stray/test_harness_c.sh >"$tmp/out2" 2>&1
status=$?
if [ "$status" -ne 0 ] && grep -q '^failed: test_harness_alone: no other group of the run has a process' "$tmp/out2" &&
   grep -q 'other group: *[0-9]* sleep 600' "$tmp/out2"; then
  pass "an alone test fails when another group's process is still there, and names it"
else
  fail "an alone test ran beside another group's process"; cat "$tmp/out2"
fi
# wine_run against a stand-in Wine that answers from a script of starts: each
# start takes the next line (refuse: Wine's own refusal; or a status and what
# the program prints). CASE STARTS-EXPECTED STATUS-EXPECTED STDOUT-EXPECTED SCRIPT...
cat >"$tmp/fake-wine" <<'FAKE'
#!/usr/bin/env bash
n=$(( $(cat "$FAKE_STARTS" 2>/dev/null || echo 0) + 1 )); echo "$n" >"$FAKE_STARTS"
line=$(sed -n "${n}p" "$FAKE_SCRIPT")
if [ "$line" = refuse ]; then
  printf 'Application could not be started, or no application associated with the specified file.\r\nShellExecuteEx failed: Internal error.\r\n'
  exit 1
fi
echo "${line#* }"; echo "its own error" >&2; exit "${line%% *}"
FAKE
chmod +x "$tmp/fake-wine"
wine_run_case() {
  local what=$1 starts=$2 want_status=$3 want_out=$4 got status
  shift 4
  printf '%s\n' "$@" >"$tmp/fake-script"
  rm -f "$tmp/fake-starts" "$tmp/notes"
  got=$(WINE=$tmp/fake-wine FAKE_SCRIPT=$tmp/fake-script FAKE_STARTS=$tmp/fake-starts WINE_RUN_NOTES=$tmp/notes \
        "$here/../wine_run" 'C:\some.exe' 2>"$tmp/err")
  status=$?
  if [ "$(cat "$tmp/fake-starts")" = "$starts" ] && [ "$status" = "$want_status" ] && [ "$got" = "$want_out" ] &&
     [ "$(cat "$tmp/err")" = "its own error" ] && [ "$(cat "$tmp/notes" 2>/dev/null | wc -l)" = $((starts - 1)) ]; then
    pass "wine_run: $what"
  else
    fail "wine_run: $what (starts $(cat "$tmp/fake-starts"), status $status, out '$got', err '$(cat "$tmp/err")')"
  fi
}
wine_run_case "a start that works is made once" 1 0 "done" "0 done"
wine_run_case "a refused start is made again, the program's answer given" 2 0 "done" refuse "0 done"
wine_run_case "the program's own status 1 is its answer, not retried" 1 1 "no such key" "1 no such key" "0 done"
wine_run_case "two refusals, then the program" 3 2 "late" refuse refuse "2 late"
last=$(WINE=$tmp/fake-wine FAKE_SCRIPT=$tmp/fake-script FAKE_STARTS=$tmp/fake-starts WINE_RUN_NOTES=$tmp/notes bash -c '
  printf "refuse\nrefuse\nrefuse\n0 never\n" >"$FAKE_SCRIPT"; rm -f "$FAKE_STARTS"
  "$1" x.exe >/dev/null 2>&1; echo "$? $(cat "$FAKE_STARTS")"' _ "$here/../wine_run")
[ "$last" = "1 3" ] && pass "wine_run: three refusals end 1 after three starts" ||
  fail "wine_run: three refusals gave '$last' (status, starts)"

[ "$failed" -eq 0 ] && echo "harness: all passed" || echo "harness: FAILED"
exit "$failed"
