# e2e: alone -- the harness's own check that such a test runs after the rest
test_harness_alone() {
  echo "start c $(date +%s.%N) $WINEPREFIX $HOME $DISPLAY" >>"$HARNESS_LOG"
  check "runs" true
  echo "end c $(date +%s.%N)" >>"$HARNESS_LOG"
}
