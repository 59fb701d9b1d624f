# A group that leaves a process of another prefix of the run behind, as a
# group still running would: the alone test after it must fail.
test_harness_leaves_a_process() {
  mkdir -p "$E2E_RUN/stray"
  (cd / && exec env WINEPREFIX="$E2E_RUN/stray/prefix" sleep 600) </dev/null >/dev/null 2>&1 &
  echo $! >"$HARNESS_STRAY"
  check "started" kill -0 "$(cat "$HARNESS_STRAY")"
}
