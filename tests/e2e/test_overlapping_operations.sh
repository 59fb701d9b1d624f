# Operations that overlap or meet a full disk: two quiet uninstalls at once,
# uninstallers left at their question while updates run, a link at the name
# an update sets the running uninstaller aside under, an update stopped by a
# full disk and run again. Each watches only its own prefix's processes and
# waits for the windows, files and statuses it needs, so it runs with the
# other groups (the kill matrix, in test_interrupted_operations.sh, runs alone).
# VantrelSetup-large.exe (tests/e2e/contract_setups.sh) is the newer release:
# 12,000 files, so that its update and its removal last seconds.

newer_exe() { printf '%s' "$build/../contract/VantrelSetup-large.exe"; }

# install_older_release FOLDER: release 1.4 (VantrelSetup-v1.exe), so that the
# default build that follows is an update that replaces uninstall.exe.
install_older_release() {
  cp "$build/../contract/VantrelSetup-v1.exe" "$WINEPREFIX/drive_c/release-v1.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-v1.exe' /S --dir "$1" </dev/null >/dev/null 2>&1)
}

with_user_files() { # FOLDER
  local root
  root=$(cpath "$1")
  mkdir -p "$root/config" "$root/data/chats"
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf 'chat\n' > "$root/data/chats/1.json"
}

# Exactly the user's two files are left of the folder.
only_user_files_in() { # FOLDER
  local left
  left=$(cd "$(cpath "$1")" && find . -type f | sort)
  [ "$left" = $'./config/settings.env\n./data/chats/1.json' ] ||
    { echo "$(wc -l <<<"$left") files left, among them:"; head -n 5 <<<"$left"; return 1; }
}

# A script run twice, a management tool retrying: both quiet uninstalls end
# with status 0, and the installation is removed once, completely.
test_two_quiet_uninstalls_at_once() {
  local folder='C:\Twice\Vantrel' round a b
  need_setups large
  cp "$(newer_exe)" "$WINEPREFIX/drive_c/release-large.exe"
  for round in 1 2 3; do
    reset_install 'C:\Twice'
    (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-large.exe' /S --dir "$folder" </dev/null >/dev/null 2>&1)
    with_user_files "$folder"
    rm -f "$work/quiet-a.status" "$work/quiet-b.status"
    for s in a b; do
      ( cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "$folder\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1
        echo $? > "$work/quiet-$s.status" ) &
    done
    check "round $round: both return" wait_until 240 test -f "$work/quiet-a.status" -a -f "$work/quiet-b.status"
    a=$(cat "$work/quiet-a.status" 2>/dev/null) b=$(cat "$work/quiet-b.status" 2>/dev/null)
    check "round $round: both end with status 0 ($a, $b)" test "$a" = 0 -a "$b" = 0
    check "round $round: the removals end" wait_until 240 no_copies_running
    check "round $round: exactly the user's files are left" only_user_files_in "$folder"
    check "round $round: no registration" no_key
  done
  reset_install 'C:\Twice'
}

# another_window TITLE SECONDS ID...: waits for a window of that title other
# than the given ones; prints its id.
another_window() {
  local title=$1 deadline=$((SECONDS + $2)) id
  shift 2
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --name "^$title\$" 2>/dev/null | grep -vx $(printf -- '-e %s ' "$@") | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# press ID KEY: the key in that window until it goes (two boxes of one title
# overlap, and a key sent before the focus has moved is lost).
press() {
  local try
  for try in 1 2 3 4 5; do
    xdotool windowfocus "$1" 2>/dev/null
    sleep 0.3
    xdotool key --window "$1" "$2" 2>/dev/null
    window_gone "$1" 3 && return 0
  done
  return 1
}

both_windows() { [ -n "$1" ] && [ -n "$2" ] && xdotool getwindowname "$1" && xdotool getwindowname "$2"; }

# Uninstallers left at their question while updates run: each update ends
# with status 0, setting the running uninstall.exe aside under a free name;
# answered afterwards, the first removal names what the other uninstaller
# still runs from, and the other's removes the rest.
test_waiting_uninstallers_survive_updates() {
  local folder='C:\Wait\Vantrel' first second text
  need_setups large v1
  helpers_in_prefix
  cp "$(newer_exe)" "$WINEPREFIX/drive_c/release-large.exe"
  reset_install 'C:\Wait'
  # Another release first: an update by the very setup that is uninstall.exe
  # has nothing to put in its place.
  install_older_release "$folder"
  with_user_files "$folder"
  ( cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 & )
  first=$(wait_window 'Удаление Vantrel')
  setup /S --dir "$folder"
  check "the first update over a waiting uninstaller ends 0 ($err)" [ "$status" = 0 ]
  ( cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 & )
  second=$(another_window 'Удаление Vantrel' "$window_limit" "$first")
  local code
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-large.exe' /S --dir "$folder" </dev/null >/dev/null 2>"$work/large.err")
  code=$?
  check "the second update ends 0 ($(cat "$work/large.err"))" [ "$code" = 0 ]
  check "both uninstallers still wait at their question" both_windows "$first" "$second"
  check "both set aside, each under its own name" test -f "$(cpath "$folder")/uninstall.exe.old" -a -f "$(cpath "$folder")/uninstall.exe.1.old"
  check "registered at the second update's version" grep -q '2\.0' <<<"$(reg_value DisplayVersion)"
  local data
  # The later one first: its box lies on top of the earlier one's.
  for id in "$second" "$first"; do
    check "the question is answered" press "$id" y
    data=$(another_window 'Удаление Vantrel' "$window_limit" "$first" "$second")
    check "the data question is answered" press "$data" n
    another_window 'Vantrel' 240 "${IGNORE_WINDOWS:-none}" >/dev/null
    sleep 0.5
    text=$(window_probe 'Vantrel')
    echo "  the box after answering $id: $(tr '\n' '|' <<<"$text")" >&2
    if [ "$id" = "$second" ]; then
      check "the first removal names what the other still runs from" grep -q 'uninstall.exe.old' <<<"$text"
    else
      check "the second removal completes it" grep -q ' Vantrel удалена\. Данные остались в$' <<<"$text"
    fi
    answer 'Vantrel' Return
    wait_until 120 no_copies_running
  done
  check "exactly the user's files are left" only_user_files_in "$folder"
  check "no registration" no_key
  check "no shortcut" no_links
  reset_install 'C:\Wait'
}

# A symbolic link at the set-aside name, to a user's document, while an
# uninstaller waits at its question: the update sets the running uninstall.exe
# aside under the next free name and never deletes or renames over the link
# (under Wine a delete of the link takes the document); the removal answered
# afterwards leaves the link and its document as they were.
test_a_link_at_the_set_aside_name_is_never_touched() {
  local folder='C:\Aside\Vantrel' root doc text
  need_setups v1
  helpers_in_prefix
  reset_install 'C:\Aside'
  root=$(cpath "$folder")
  doc=$(cpath 'C:\AsideDocs')/report.txt
  mkdir -p "$(dirname "$doc")"
  printf 'the user report, byte for byte\n' > "$doc"
  cp "$doc" "$work/report.expected"
  install_older_release "$folder"
  with_user_files "$folder"
  ( cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 & )
  local question
  question=$(wait_window 'Удаление Vantrel')
  check "the uninstaller waits at its question" [ -n "$question" ]
  ln -s "$doc" "$root/uninstall.exe.old"
  setup /S --dir "$folder"
  check "the update over the waiting uninstaller ends 0 ($err)" [ "$status" = 0 ]
  check "the document is whole" cmp "$work/report.expected" "$doc"
  check "the link is still the link to it" test -L "$root/uninstall.exe.old" -a "$(readlink "$root/uninstall.exe.old")" = "$doc"
  check "the running uninstaller is set aside under the next name" test -f "$root/uninstall.exe.1.old" -a ! -L "$root/uninstall.exe.1.old"
  check "the new uninstall.exe is in place" cmp "$WINEPREFIX/drive_c/VantrelSetup.exe" "$root/uninstall.exe"
  check "the question is answered" press "$question" y
  local data
  data=$(another_window 'Удаление Vantrel' "$window_limit" "$question")
  check "the data question is answered" press "$data" n
  another_window 'Vantrel' 240 "${IGNORE_WINDOWS:-none}" >/dev/null
  sleep 0.5
  text=$(window_probe 'Vantrel')
  echo "  the final box: $(tr '\n' '|' <<<"$text")" >&2
  check "the removal says it is complete" grep -q ' Vantrel удалена\. Данные остались в$' <<<"$text"
  answer 'Vantrel' Return
  check "the removal ends" wait_until 240 no_copies_running
  check "the document is still whole" cmp "$work/report.expected" "$doc"
  check "the link stays, the user's own" test -L "$root/uninstall.exe.old"
  rm -f "$root/uninstall.exe.old"
  check "exactly the user's files are left" only_user_files_in "$folder"
  check "no registration" no_key
  check "no shortcut" no_links
  reset_install 'C:\Aside'
  rm -rf "$(dirname "$doc")"
}

used_bytes() { df -B1 --output=used "$1" | tail -n 1 | tr -d ' '; }

# An update onto a small drive fails with a full disk, leaving its whole
# copy of the setup (its list) as uninstall.exe.new; the space for one
# release is freed, not for two copies of the setup: the same setup run again
# twice ends 0 both times, with exactly its release, and the uninstall
# leaves only the user's files.
test_a_rerun_after_a_full_disk_completes() {
  need_setups fat
  local fat=$build/../contract/VantrelSetup-fat.exe payload=$build/../contract/payloads/fat
  local mount=$work/small-drive drive=$WINEPREFIX/dosdevices/f: root code status_a status_b
  mkdir -p "$mount"
  if ! mount -t tmpfs -o size=64m tmpfs "$mount"; then
    echo "  SKIPPED: no tmpfs can be mounted here" >&2
    return 0
  fi
  ln -s "$mount" "$drive"
  cp "$fat" "$WINEPREFIX/drive_c/release-fat.exe"
  root=$mount/Vantrel
  "$WINE_RUN" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' /f </dev/null >/dev/null 2>&1
  setup /S --dir 'F:\Vantrel'
  check "the older release installs on the small drive ($err)" [ "$status" = 0 ]
  mkdir -p "$root/config" "$root/data/chats"
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf 'chat\n' > "$root/data/chats/1.json"
  local before setup_size payload_size
  before=$(used_bytes "$mount")
  setup_size=$(stat -c %s "$fat")
  payload_size=$(du -sb "$payload" | cut -f1)
  # Room for the incoming copy and half the files: the update stops on a full disk.
  mount -o remount,size=$(( (before + setup_size + payload_size / 2) / 4096 * 4096 )) "$mount"
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-fat.exe' /S --dir 'F:\Vantrel' </dev/null >/dev/null 2>"$work/fat.err")
  code=$?
  check "the update onto the full disk fails ($code: $(cat "$work/fat.err"))" [ "$code" = 1 ]
  check "its whole copy of the setup stays as its list" cmp -s "$fat" "$root/uninstall.exe.new"
  # Room for one release (its files and one copy of its setup), not for a second copy.
  mount -o remount,size=$(( (before + setup_size + payload_size + setup_size / 2) / 4096 * 4096 )) "$mount"
  for run in 1 2; do
    (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-fat.exe' /S --dir 'F:\Vantrel' </dev/null >/dev/null 2>"$work/fat.err")
    code=$?
    check "run $run of the same setup again ends 0 ($code: $(cat "$work/fat.err"))" [ "$code" = 0 ]
  done
  check "exactly its release is in place" same_tree "$payload" "$root"
  check "uninstall.exe is that setup" cmp -s "$fat" "$root/uninstall.exe"
  check "no other copy of the setup is left" [ -z "$(find "$root" -maxdepth 1 -name 'uninstall.exe.*')" ]
  check "registered at its version" grep -q '3\.0' <<<"$(reg_value DisplayVersion)"
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'F:\Vantrel\uninstall.exe' --uninstall --quiet </dev/null >/dev/null 2>&1)
  check "the removal ends" wait_until 240 gone "$root/uninstall.exe"
  wait_until 240 no_copies_running
  check "exactly the user's files are left" \
    [ "$(cd "$root" && find . -type f | sort)" = $'./config/settings.env\n./data/chats/1.json' ]
  check "no registration" no_key
  rm -f "$drive" "$WINEPREFIX/drive_c/release-fat.exe"
  umount "$mount"
}
