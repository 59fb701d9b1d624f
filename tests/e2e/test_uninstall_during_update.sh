# An uninstall started while an update to another release runs: the update
# ends whole and registered, then the removal takes all of it, the release
# the update installed and not the one uninstall.exe was started from.
# VantrelSetup-large.exe (tests/e2e/contract_setups.sh) is that later release:
# 12,000 files, so that its install lasts seconds.

large_exe() { printf '%s' "$build/../contract/VantrelSetup-large.exe"; }

# The install of the large release, in the background; its status lands in
# $work/large.status.
start_large_update() { # FOLDER
  rm -f "$work/large.status"
  cp "$(large_exe)" "$WINEPREFIX/drive_c/release-large.exe"
  ( cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\release-large.exe' /S --dir "$1" </dev/null >/dev/null 2>"$work/large.err"
    echo $? > "$work/large.status" ) &
}
# Under way: files of the large release are being written, so it holds the lock.
large_under_way() { [ -e "$(cpath "$1")/lib/p000/m00000.py" ]; }
update_running() { [ ! -e "$work/large.status" ]; }

# The folder holds exactly the user's files: nothing else of either release,
# no NAME.new, no file set aside.
only_user_files() { # FOLDER KEPT(true|false)
  local root left
  root=$(cpath "$1")
  if [ "$2" = false ]; then
    [ ! -e "$root" ] || { echo "left:"; find "$root" -type f | head -n 5; return 1; }
    return
  fi
  left=$(cd "$root" && find . -type f | sort)
  [ "$left" = $'./config/settings.env\n./data/chats/1.json' ] ||
    { echo "$(wc -l <<<"$left") files left, among them:"; head -n 5 <<<"$left"; return 1; }
}

user_files() { # FOLDER
  local root
  root=$(cpath "$1")
  mkdir -p "$root/config" "$root/data/chats"
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf 'chat\n' > "$root/data/chats/1.json"
}


test_uninstall_during_update_by_mode() {
  local folder='C:\Upd\Vantrel' mode keep text started
  need_setups large
  helpers_in_prefix
  for mode in quiet keep delete; do
    keep=$([ "$mode" = delete ] && echo false || echo true)
    reset_install 'C:\Upd'
    setup /S --dir "$folder"
    user_files "$folder"
    rm -f "$work/starter.status"
    # The removal is asked for once the update is under way: an install ends
    # whatever runs from its folder before it starts, an uninstall.exe still
    # asking its questions too.
    start_large_update "$folder"
    wait_until 60 large_under_way "$folder"
    started=$SECONDS
    if [ "$mode" = quiet ]; then
      ( cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "$folder\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1
        echo $? > "$work/starter.status" ) &
    else
      ( cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "$folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1
        echo $? > "$work/starter.status" ) &
      wait_window 'Удаление Vantrel' >/dev/null
      # Whether its copy then still waits for the lock depends on how fast
      # the questions go; either way uninstall.exe runs while the update
      # must replace it, and the copy was made from the earlier release.
      check "$mode: the update is still under way when the uninstall asks" update_running
      check "$mode: asked to remove" answer 'Удаление Vantrel' y
      check "$mode: asked about the data" answer 'Удаление Vantrel' "$([ "$mode" = delete ] && echo y || echo n)"
    fi
    check "$mode: the update ends" wait_until 240 test -f "$work/large.status"
    echo "  $mode: the update ended $((SECONDS - started)) s after the removal was asked for" >&2
    check "$mode: the update exits 0 ($(cat "$work/large.err" 2>/dev/null))" [ "$(cat "$work/large.status" 2>/dev/null)" = 0 ]
    check "$mode: the uninstall's starter returns" wait_until 120 test -f "$work/starter.status"
    # Told by the files' times, not by a look at a moment a slow machine may miss.
    if [ "$mode" = quiet ]; then
      check "$mode: the quiet uninstall waited while the update ran" test "$work/starter.status" -nt "$work/large.status"
    fi
    if [ "$mode" != quiet ]; then
      wait_window 'Vantrel' 120 >/dev/null
      sleep 0.5
      text=$(window_probe 'Vantrel')   # the box's own controls: its text and its button
      echo "  $mode: the final box: $(tr '\n' '|' <<<"$text")" >&2
      if [ "$mode" = keep ]; then
        check "$mode: the box says it is removed, the data kept" grep -q ' Vantrel удалена\. Данные остались в$' <<<"$text"
      else
        check "$mode: the box says it is removed" grep -q ' Vantrel удалена\.$' <<<"$text"
      fi
      check "$mode: the box closes" answer 'Vantrel' Return
    fi
    wait_until 120 no_copies_running
    check "$mode: exactly the user's files are left" only_user_files "$folder" "$keep"
    check "$mode: no registration" no_key
    check "$mode: no shortcut" no_links
  done
  reset_install 'C:\Upd'
}
