# Roads users take that go beyond the ordinary: Explorer's double-click, links,
# copied folders, roots, odd spellings of a folder, a setup started from a path
# outside every drive.

quiet_uninstall_from() { # WINDOWS_FOLDER [CURRENT_UNIX_FOLDER]: uninstall.exe --uninstall --quiet, as Explorer starts it
  local cwd=${2:-$WINEPREFIX/drive_c}
  (cd "$cwd" && "$WINE_RUN" "$1\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1)
}

removal_done() { # UNIX_FOLDER: the copy ran and ended (this prefix's copy: lib.sh looks at no other)
  wait_until 180 gone "$1/uninstall.exe" && wait_until 120 no_copies_running
}

test_roads_uninstall_started_inside_the_install_folder_removes_it() {
  reset_install 'C:\Explorer'
  setup /S --dir 'C:\Explorer\Vantrel'
  local root
  root=$(cpath 'C:\Explorer\Vantrel')
  check "installed" [ -f "$root/Vantrel.exe" ]
  # Explorer starts a double-clicked program with its own folder as the current folder.
  ( cd "$root" && "$WINE_RUN" 'C:\Explorer\Vantrel\uninstall.exe' --uninstall </dev/null >/dev/null 2>&1 & )
  check "asked to remove" answer 'Удаление Vantrel' y
  check "asked about the data, which goes too" answer 'Удаление Vantrel' y
  check "the removal is reported" answer 'Vantrel' Return
  check "the install folder itself is gone" wait_until 10 gone "$root"
  reset_install 'C:\Explorer'
}

test_roads_nothing_is_deleted_through_a_link() {
  reset_install 'C:\Linked'
  setup /S --dir 'C:\Linked\Vantrel'
  local root elsewhere
  root=$(cpath 'C:\Linked\Vantrel')
  elsewhere=$(cpath 'C:\Elsewhere')
  rm -rf "$elsewhere" && mkdir -p "$elsewhere/config" "$elsewhere/openwebui"
  cp -r "$root/config/." "$elsewhere/config/" && printf 'VANTREL_PORT=9999\n' > "$elsewhere/config/settings.env"
  cp -r "$root/openwebui/." "$elsewhere/openwebui/"
  local before
  before=$(cd "$elsewhere" && find . -type f -exec md5sum {} + | sort)
  # config and openwebui moved elsewhere and replaced by links, as a user with a
  # junction would; Wine shows a host link inside the prefix as a reparse point.
  rm -rf "$root/config" "$root/openwebui"
  ln -s "$elsewhere/config" "$root/config"
  ln -s "$elsewhere/openwebui" "$root/openwebui"
  quiet_uninstall_from 'C:\Linked\Vantrel'
  check "the removal finishes" removal_done "$root"
  check "everything behind the links is untouched" \
    [ "$(cd "$elsewhere" && find . -type f -exec md5sum {} + | sort)" = "$before" ]
  check "the application's own files are gone" gone "$root/Vantrel.exe"
  rm -rf "$elsewhere"
  reset_install 'C:\Linked'
}

tree_listing() { # FOLDER: every entry with its type, and every file's SHA-256
  (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

test_roads_removing_the_data_never_follows_data_or_runtime_moved_elsewhere() {
  reset_install 'C:\Owned'
  setup /S --dir 'C:\Owned\Vantrel'
  local root moved
  root=$(cpath 'C:\Owned\Vantrel')
  moved=$(cpath 'C:\Moved')
  rm -rf "$moved"
  mkdir -p "$moved/data/chats/2026" "$moved/data/models/empty" "$moved/runtime/python/Lib/site-packages"
  echo '{"chat":1}' > "$moved/data/chats/2026/1.json"
  head -c 70000 /dev/urandom > "$moved/data/models/model.bin"
  echo py > "$moved/runtime/python/python.exe"
  echo 'import os' > "$moved/runtime/python/Lib/site-packages/site.py"
  # The two owned folders the user moved to another drive, each replaced by a
  # link to it; Wine shows a host link inside the prefix as a reparse point.
  ln -s "$moved/data" "$root/data"
  ln -s "$moved/runtime" "$root/runtime"
  local before
  before=$(tree_listing "$moved")
  # The quiet removal that takes the data too: the second stage, run directly.
  setup --uninstall-run --dir 'C:\Owned\Vantrel' --keep false --quiet
  check "the removal ran (the application's files are gone)" gone "$root/Vantrel.exe"
  check "the registration is gone" no_key
  check "what data and runtime point to is byte for byte as before" [ "$(tree_listing "$moved")" = "$before" ]
  rm -rf "$moved"
  reset_install 'C:\Owned'
}

test_roads_removing_a_copied_folder_keeps_the_installation_registered() {
  reset_install 'C:\Main'
  setup /S --dir 'C:\Main\Vantrel'
  local copy
  copy=$(cpath 'C:\Copy\Vantrel')
  rm -rf "$(cpath 'C:\Copy')" && mkdir -p "$(cpath 'C:\Copy')" && cp -r "$(cpath 'C:\Main\Vantrel')" "$copy"
  quiet_uninstall_from 'C:\Copy\Vantrel'
  check "the copied folder is removed" removal_done "$copy"
  check "the recorded installation stays registered" key_exists
  check "its Start-menu shortcut stays" [ -n "$(start_menu_link)" ]
  check "its files stay" same_tree "$expected" "$(cpath 'C:\Main\Vantrel')"
  rm -rf "$(cpath 'C:\Copy')"
}

test_roads_removing_an_older_installation_keeps_the_newer_one_registered() {
  reset_install 'C:\A'
  reset_install 'C:\B'
  setup /S --dir 'C:\A\Vantrel'
  setup /S --dir 'C:\B\Vantrel'   # installed again elsewhere: B is the recorded one
  check "B is recorded" [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\B\Vantrel' ]
  quiet_uninstall_from 'C:\A\Vantrel'
  check "A is removed" removal_done "$(cpath 'C:\A\Vantrel')"
  check "B stays registered" key_exists
  check "B's Start-menu shortcut stays" [ -n "$(start_menu_link)" ]
  check "B's files stay" same_tree "$expected" "$(cpath 'C:\B\Vantrel')"
  quiet_uninstall_from 'C:\B\Vantrel'
  check "B is removed" removal_done "$(cpath 'C:\B\Vantrel')"
  check "then the registration goes" no_key
  check "and the shortcut" [ -z "$(start_menu_link)" ]
  reset_install 'C:\A'
  reset_install 'C:\B'
}

# C:\A and then C:\B installed (B recorded); A then loses Vantrel.exe (a
# removal killed after its first step, a quarantine): A's uninstall.exe
# removes A, which still holds what its setup copy lists, and never B.
test_roads_an_uninstaller_without_its_app_removes_its_own_folder() {
  reset_install 'C:\A'
  reset_install 'C:\B'
  setup /S --dir 'C:\A'
  setup /S --dir 'C:\B'
  check "B is recorded" [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\B' ]
  rm "$(cpath 'C:\A\Vantrel.exe')"
  quiet_uninstall_from 'C:\A'
  check "A's removal ends" wait_until 120 gone "$(cpath 'C:\A\uninstall.exe')"
  check "its copy ends" wait_until 60 no_copies_running
  check "only the kept settings are left of A" [ "$(cd "$(cpath 'C:\A')" && find . -type f)" = ./config/settings.env ]
  check "B stays registered" [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\B' ]
  check "B's Start-menu shortcut stays" [ -n "$(start_menu_link)" ]
  check "B's files stay" same_tree "$expected" "$(cpath 'C:\B')"
  check "B's uninstall.exe stays" [ -f "$(cpath 'C:\B\uninstall.exe')" ]
  quiet_uninstall_from 'C:\B'
  check "then B is removed" removal_done "$(cpath 'C:\B')"
  check "with its registration" no_key
  reset_install 'C:\A'
  reset_install 'C:\B'
}

test_roads_a_drive_root_always_gets_the_product_folder() {
  reset_install 'C:\Vantrel'
  mkdir -p "$(cpath 'C:\config')" && printf 'left here\n' > "$(cpath 'C:\config\settings.env')"
  setup /S --dir 'C:\'
  check "installs with status 0" [ "$status" = 0 ]
  check "into C:\\Vantrel" [ -f "$(cpath 'C:\Vantrel\Vantrel.exe')" ]
  check "nothing into the root" gone "$(cpath 'C:\Vantrel.exe')"
  rm -rf "$(cpath 'C:\config')"
  reset_install 'C:\Vantrel'
}

test_roads_odd_spellings_of_a_folder_are_recorded_as_windows_names_it() {
  reset_install 'C:\Pad'
  setup /S --dir ' C:\Pad '
  check "spaces around the folder are trimmed" [ -f "$(cpath 'C:\Pad\Vantrel.exe')" ]
  check "recorded as C:\\Pad" [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\Pad' ]
  reset_install 'C:\Pad'

  reset_install 'C:\t'
  setup /S --dir 'C:\t\run\Vantrel.'
  check "a trailing dot is dropped" [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\t\run\Vantrel' ]
  # The application runs from the folder; an update spelled the same odd way stops it and succeeds.
  ( cd "$(cpath 'C:\t\run\Vantrel')" && setsid "$WINE" 'C:\t\run\Vantrel\Vantrel.exe' </dev/null >/dev/null 2>&1 & )
  wait_until 20 running_from 'C:\t\run\Vantrel\Vantrel.exe'
  setup /S --dir 'C:\t\run\Vantrel.'
  check "the update over the running application succeeds" [ "$status" = 0 ]
  check "the application was stopped" not_running_from 'C:\t\run\Vantrel\Vantrel.exe'
  reset_install 'C:\t'

  reset_install 'C:\Long Folder Name'
  mkdir -p "$(cpath 'C:\Long Folder Name')"
  local short
  short=$("$WINE_RUN" cmd /c dir /x 'C:\' </dev/null 2>/dev/null | tr -d '\r' | awk '/Long Folder Name$/ { print $5 }')
  check "Wine made a short name for the folder" [ -n "$short" ]
  setup /S --dir "C:\\$short\\Vantrel"
  check "an 8.3 short name is recorded as the long name" \
    [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\Long Folder Name\Vantrel' ]
  reset_install 'C:\Long Folder Name'
}

test_roads_setup_started_outside_every_drive_installs_and_uninstalls() {
  reset_install 'C:\Unix'
  local outside=$work/outside
  mkdir -p "$outside" && cp "$WINEPREFIX/drive_c/VantrelSetup.exe" "$outside/VantrelSetup.exe"
  # A Unix path outside the prefix's drives: GetModuleFileNameW gives \\?\unix\...
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" "$outside/VantrelSetup.exe" /S --dir 'C:\Unix\Vantrel' \
     </dev/null >/dev/null 2>"$work/stderr.txt")
  status=$?
  check "installs with status 0 (got: $(cat "$work/stderr.txt"))" [ "$status" = 0 ]
  check "uninstall.exe is a copy of the setup" cmp -s "$outside/VantrelSetup.exe" "$(cpath 'C:\Unix\Vantrel\uninstall.exe')"
  quiet_uninstall_from 'C:\Unix\Vantrel'
  check "its uninstall.exe removes it" removal_done "$(cpath 'C:\Unix\Vantrel')"
  check "and unregisters it" no_key
  rm -rf "$outside"
  reset_install 'C:\Unix'
}

# A folder typed with a trailing dot or space is the user's own folder to
# Windows: the product folder goes inside it, and removing the installation
# with its data never touches the user's files beside it.
test_roads_a_dotted_spelling_of_a_users_folder_never_costs_the_users_files() {
  local typed root
  for typed in 'C:\Games4.' 'C:\Games4 ' 'C:\Games4.\'; do
    reset_install 'C:\Games4'
    root=$(cpath 'C:\Games4')
    mkdir -p "$root/data/saves"
    echo slot1 > "$root/data/saves/slot1.sav"
    echo other > "$root/other.txt"
    setup /S --dir "$typed"
    check "'$typed' installs" [ "$status" = 0 ]
    check "'$typed' is recorded as C:\\Games4\\Vantrel" \
      [ "$(reg_value InstallLocation | sed 's/.*REG_SZ    //')" = 'C:\Games4\Vantrel' ]
    check "'$typed': nothing of the payload among the user's files" gone "$root/Vantrel.exe"
    # The second stage with data removal, as the temporary copy runs it for the recorded folder.
    local recorded
    recorded=$(reg_value InstallLocation | sed 's/.*REG_SZ    //')
    mkdir -p "$(cpath 'C:\stage2')"
    cp "$(cpath "$recorded")/uninstall.exe" "$(cpath 'C:\stage2\copy.exe')"
    local copy_status=0
    (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\stage2\copy.exe' --uninstall-run --dir "$recorded" \
      --keep false --quiet </dev/null >/dev/null 2>"$work/copy.err") || copy_status=$?
    rm -rf "$(cpath 'C:\stage2')"
    check "'$typed': the removal ends with status 0 ($copy_status: $(cat "$work/copy.err"))" [ "$copy_status" -eq 0 ]
    check "'$typed': the removal with data takes the installation" gone_or_show "$root/Vantrel"
    check "'$typed': the user's save survives" grep -qx slot1 "$root/data/saves/slot1.sav"
    check "'$typed': the user's notes survive" grep -qx other "$root/other.txt"
  done
  reset_install 'C:\Games4'
}

digest() { # FILE...: their SHA-256 sums, names and all
  sha256sum "$@" 2>&1
}

test_roads_nothing_is_written_through_a_link_at_a_writing_name() {
  reset_install 'C:\Through'
  setup /S --dir 'C:\Through\Vantrel'
  local root docs
  root=$(cpath 'C:\Through\Vantrel')
  docs=$(cpath 'C:\Docs')
  rm -rf "$docs" && mkdir -p "$docs"
  for d in hard.txt soft.txt own.txt copy.txt; do head -c 5000 /dev/urandom > "$docs/$d"; done
  local before
  before=$(digest "$docs"/*)
  # Two installed files changed, so that the update writes them through NAME.new,
  # and at those names (and uninstall.exe's) a hard link and symbolic links to
  # the user's documents, made without any privilege; a symbolic link at the
  # next incoming copy's name too, which Wine's listings show as a file.
  printf 'changed' >> "$root/Vantrel.exe"
  printf 'changed' >> "$root/README.md"
  ln "$docs/hard.txt" "$root/Vantrel.exe.new"
  ln -s "$docs/soft.txt" "$root/README.md.new"
  ln "$docs/own.txt" "$root/uninstall.exe.new"
  ln -s "$docs/copy.txt" "$root/uninstall.exe.1.new"
  setup /S --dir 'C:\Through\Vantrel'
  check "the update ends with status 0" [ "$status" = 0 ]
  check "the user's documents are byte for byte as before" [ "$(digest "$docs"/*)" = "$before" ]
  check "the installation holds the release" same_tree "$expected" "$root"
  check "uninstall.exe is the setup" cmp -s "$root/uninstall.exe" "$WINEPREFIX/drive_c/VantrelSetup.exe"
  check "the symbolic links stay as they were (a link is never removed)" \
    test "$(readlink "$root/README.md.new")" = "$docs/soft.txt" -a \
    "$(readlink "$root/uninstall.exe.1.new")" = "$docs/copy.txt"
  check "no other writing name is left" \
    [ -z "$(find "$root" -name '*.new' ! -name README.md.new ! -name uninstall.exe.1.new)" ]
  rm -rf "$docs"
  reset_install 'C:\Through'
}

test_roads_a_temporary_left_by_a_failed_run_goes_with_the_update_and_the_removal() {
  reset_install 'C:\Stale'
  setup /S --dir 'C:\Stale\Vantrel'
  local root
  root=$(cpath 'C:\Stale\Vantrel')
  leave_temporaries() {
    printf 'half' > "$root/README.md.new"
    printf 'half' > "$root/openwebui/tools/photo_edit.py.new"
    printf 'half' > "$root/uninstall.exe.new"
  }
  leave_temporaries
  setup /S --dir 'C:\Stale\Vantrel'
  check "the update beside unchanged files ends with status 0" [ "$status" = 0 ]
  check "it takes the temporaries away" [ -z "$(find "$root" -name '*.new')" ]
  leave_temporaries
  setup --uninstall-run --dir 'C:\Stale\Vantrel' --keep false --quiet
  check "the removal takes them and the folder" gone "$root"
  reset_install 'C:\Stale'
}

test_roads_the_users_settings_as_a_link_whose_target_is_away_stay() {
  reset_install 'C:\Away'
  setup /S --dir 'C:\Away\Vantrel'
  local root
  root=$(cpath 'C:\Away\Vantrel')
  # The settings and the data moved to a drive that is not there now: links
  # whose target is away.
  rm -f "$root/config/settings.env"
  ln -s /nonexistent-drive/vantrel/settings.env "$root/config/settings.env"
  ln -s /nonexistent-drive/vantrel/data "$root/data"
  setup /S --dir 'C:\Away\Vantrel'
  check "the update ends with status 0" [ "$status" = 0 ]
  check "the data link stays" [ "$(readlink "$root/data")" = /nonexistent-drive/vantrel/data ]
  check "the user's link stays, pointing where it did" \
    [ "$(readlink "$root/config/settings.env")" = /nonexistent-drive/vantrel/settings.env ]
  check "no default or temporary beside it" [ -z "$(find "$root/config" -name 'settings.env?*')" ]
  reset_install 'C:\Away'
}
