# Sourced by tests/e2e/wine_run and lib.sh: how a start Wine itself refused
# shows. Now and then Wine cannot start a program given by its Windows path
# or name: its start.exe prints "ShellExecuteEx failed: Internal error." on
# standard output and ends 1, the program never having run.
# wine_refused FILE...: one of the files holds that refusal.
wine_refused() { grep -qs 'ShellExecuteEx failed' "$@"; }
# note_refused PROGRAM START [WHAT_IT_PRINTED]: says that the start was made
# again, in $WINE_RUN_NOTES (the test's output shows it, run.sh counts these
# lines), or on standard error when that is unset.
note_refused() {
  echo "Wine could not start $1 (start $2)${3:+: $3}" >>"${WINE_RUN_NOTES:-/dev/stderr}"
}
