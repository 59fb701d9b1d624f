# The removal's window: an interactive uninstall shows its progress from its
# first wait to its end and cannot be closed; the quiet one shows nothing.
# e2e: alone -- it reads the removal window's bar while a removal of 6,000 files runs

removal_title='Удаление программы Vantrel'
removal_lock='Local\Vantrel-setup-operation'

# COUNT files of the user's data in folders of a hundred: a removal that lasts.
grow_data() { # FOLDER COUNT
  python3 - "$(cpath "$1")/data" "$2" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "models", f"set{i // 100}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"w{i}.bin"), "w") as f:
        f.write(f"{i}\n")
PY
}

take_lock() { # starts hold_lock.exe; sets holder (host pid) and winpid (Windows pid)
  start_helper "$work/lock.out" 'C:\helpers\hold_lock.exe' "$removal_lock" 300
  # Without its Windows pid the test could never free the lock.
  check "the helper holds the lock" grep -q held "$work/lock.out"
  winpid=$(awk '/^held/ { print $2 }' "$work/lock.out" | tr -d '\r')
}
free_lock() {
  "$WINE_RUN" taskkill /F /PID "$winpid" </dev/null >/dev/null 2>&1
  wait "$holder" 2>/dev/null
}

removal_says() { window_probe "$removal_title" | grep -qx "0 1 $1"; }
# The bar strictly between empty and full, read from the control (or from a
# snapshot of it, so that what is checked while the removal runs is read at once).
bar_between() {
  { [ $# -gt 0 ] && cat "$1" || window_probe "$removal_title"; } |
    awk '/^bar / { found = $2 > 0 && $2 < $3 } END { exit !found }'
}
# The window of the removal's copy (Wine names a program's X windows after its file).
copy_windows() { xdotool search --onlyvisible --classname 'vantrel-uninstall' 2>/dev/null; }

test_removal_window_shows_the_removal_to_its_end() {
  local folder='C:\RW\Vantrel' id shot root gone_with_window
  reset_install 'C:\RW'
  helpers_in_prefix
  setup /S --dir "$folder"
  root=$(cpath "$folder")
  # Enough data that the removal outlasts the checks made while it runs on a fast
  # machine too (6,000 files ended before them once).
  grow_data "$folder" 30000
  take_lock                                  # an install under way: the removal waits for it first
  ( cd "$WINEPREFIX/drive_c" && timeout 900 "$WINE_RUN" "$folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 ) &
  check "box 2 answered Yes" answer 'Удаление Vantrel' y
  check "box 3 answered Yes: the data goes too" answer 'Удаление Vantrel' y
  id=$(wait_window "$removal_title") || { check "the removal's window appears" false; free_lock; return; }
  check "it says it waits for the other operation" wait_until 10 removal_says 'Ожидаю завершения другой установки или удаления…'
  keys "$id" alt+F4 Escape
  sleep 0.5
  check "Alt+F4 and Esc leave it open while it waits" xdotool getwindowname "$id"
  check "nothing is removed while it waits" [ -f "$root/Vantrel.exe" ]
  free_lock
  local started=$SECONDS
  check "then it removes, its bar between empty and full" wait_until 30 bar_between
  # Everything about the running removal is read first, in one go, then judged.
  keys "$id" alt+F4 Escape
  window_probe "$removal_title" > "$work/removing.txt"
  shot=$work/removal-window.png
  import -window root "$shot" 2>/dev/null
  check "Alt+F4 and Esc leave it open while it removes" xdotool getwindowname "$id"
  check "the removal goes on" bar_between "$work/removing.txt"
  check "it names what it does" grep -qx '0 1 Удаляю Vantrel…' "$work/removing.txt"
  check "and the folder it empties, inside the installation" grep -qF "0 1 $folder" "$work/removing.txt"
  check "a screenshot taken meanwhile" [ -s "$shot" ]
  [ -n "${E2E_SHOTS:-}" ] && cp "$shot" "$E2E_SHOTS/" 2>/dev/null
  # The window stays until the removal has ended: once it is gone, so is the folder.
  # 30,000 files take seconds on a quiet machine and minutes on a loaded one
  # (124 s once beside a CPU load on every core): the limit is for a hang.
  check "the window closes when the removal ends" window_gone "$id" 600
  echo "  the removal's window was open for $((SECONDS - started)) s after the wait" >&2
  gone_with_window=no
  [ ! -e "$root" ] && gone_with_window=yes
  check "the window closes only once the installation is gone" [ "$gone_with_window" = yes ]
  check "then the outcome box reports the removal" answer 'Vantrel' Return
  check "the data went with it" gone "$root"
  wait_until 30 no_copies_running
  reset_install 'C:\RW'
}

test_removal_window_none_for_the_quiet_uninstall() {
  local folder='C:\RQ\Vantrel' seen=no
  reset_install 'C:\RQ'
  helpers_in_prefix
  setup /S --dir "$folder"
  take_lock
  rm -f "$work/quiet.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "$folder\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1
    echo $? > "$work/quiet.status" ) &
  # Watched while its copy waits for the lock, then while it removes, to its end.
  for _ in $(seq 15); do [ -n "$(copy_windows)" ] && seen=yes; sleep 0.2; done
  free_lock
  for _ in $(seq 100); do
    [ -n "$(copy_windows)" ] && seen=yes
    copies_running || break
    sleep 0.1
  done
  check "no window of the setup appears" [ "$seen" = no ]
  check "the starter returns with status 0" wait_until 30 test -f "$work/quiet.status"
  check "exit status 0" [ "$(cat "$work/quiet.status" 2>/dev/null)" = 0 ]
  check "the program is removed" gone "$(cpath "$folder")/Vantrel.exe"
  reset_install 'C:\RQ'
}

# taskkill without /F asks a program's windows to close (WM_CLOSE), as a
# deployment script or a user at the console may: the removal's window stays
# open, and the removal goes on to its end.
window_stays() { ! window_gone "$@"; } # ID SECONDS: still there after that long

test_removal_window_taskkill_without_force_leaves_it_open() {
  local folder='C:\RT\Vantrel' id image root
  reset_install 'C:\RT'
  helpers_in_prefix
  setup /S --dir "$folder"
  root=$(cpath "$folder")
  take_lock                                  # the removal waits for it: its window stays up meanwhile
  ( cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "$folder\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 ) &
  check "box 2 answered Yes" answer 'Удаление Vantrel' y
  check "box 3 answered No: the data stays" answer 'Удаление Vantrel' n
  id=$(wait_window "$removal_title") || { check "the removal's window appears" false; free_lock; return; }
  image=$(basename "$(temp_copies | head -n 1)")
  check "the copy's image is known" [ -n "$image" ]
  "$WINE_RUN" taskkill /IM "$image" </dev/null >"$work/taskkill.out" 2>&1
  check "taskkill posted its close" grep -qi "$image\|close\|sent" "$work/taskkill.out"
  check "the window stays open" window_stays "$id" 5
  check "nothing is removed yet" [ -f "$root/Vantrel.exe" ]
  free_lock
  check "the removal then goes to its end" wait_until 120 gone "$root/uninstall.exe"
  check "the outcome box reports it" answer 'Vantrel' Return
  wait_until 30 no_copies_running
  reset_install 'C:\RT'
}
