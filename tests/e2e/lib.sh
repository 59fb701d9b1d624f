# Helpers for the end-to-end tests: run the real VantrelSetup.exe under Wine
# as a user or a script would, and check what the rest of the system sees.

passed=0
failed=0
failures=()

# check DESCRIPTION COMMAND...: one assertion.
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$current_test: $what")
    echo "  FAIL: $what" >&2
  fi
}

run_test() {
  current_test=$1
  echo "e2e: $1" >&2
  "$1"
}

summary() {
  for f in "${failures[@]}"; do echo "failed: $f"; done
  echo "e2e: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Unix path of a Windows path on C:.
cpath() {
  local p=${1#C:}
  p=${p//\\//}
  printf '%s' "$WINEPREFIX/drive_c$p"
}

# setup ARGS...: runs C:\VantrelSetup.exe; sets status and err (the stderr text).
setup() {
  local errfile=$work/stderr.txt
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE" 'C:\VantrelSetup.exe' "$@" </dev/null >/dev/null 2>"$errfile")
  status=$?
  err=$(cat "$errfile")
}

reg_value() { # NAME: the value's line from reg query
  "$WINE" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /v "$1" </dev/null 2>/dev/null | tr -d '\r' | grep -E "^\s+$1\s"
}

same_tree() { # EXPECTED_DIR ACTUAL_DIR: every expected file is byte-identical
  (cd "$1" && find . -type f) | while read -r f; do cmp -s "$1/$f" "$2/$f" || exit 1; done
}

wait_for_file() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

reset_install() { # removes the installation at a Windows path, its key and links
  rm -rf "$(cpath "$1")"
  "$WINE" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /f </dev/null >/dev/null 2>&1 || true
  find "$WINEPREFIX/drive_c/users" -name Vantrel.lnk -delete 2>/dev/null || true
}

# Wine processes show their Windows image path in the host's process list.
running_from() {
  ps -eo args= | IMAGE=$1 awk 'tolower($0) == tolower(ENVIRON["IMAGE"]) { found = 1 } END { exit !found }'
}
not_running_from() { ! running_from "$1"; }
