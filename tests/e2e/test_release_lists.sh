# The lists of what belongs to an installation (uninstall.exe and the other
# setup copies) outlive nothing they name: a file that cannot be removed for
# now (chattr +i here, held open or read-only on Windows) keeps the list that
# names it, and every temporary of a listed release goes with that release.
# The releases: VantrelSetup-v1.exe (1.4) and VantrelSetup-v2.exe (2.10.3),
# which drops lib\old.dll and plugins (tests/e2e/make_edition_payloads.sh).

lists_release() { printf '%s' "$build/../contract/VantrelSetup-$1.exe"; }

# install_release NAME FOLDER: that release's silent install; sets status and err.
install_release() {
  cp "$(lists_release "$1")" "$WINEPREFIX/drive_c/release-$1.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "C:\\release-$1.exe" /S --dir "$2" </dev/null >/dev/null 2>"$work/release.err")
  status=$?
  err=$(cat "$work/release.err")
}

# quiet_removal FOLDER: the quiet uninstall from the folder's uninstall.exe,
# waited for until its copy has ended (however long the command itself takes).
quiet_removal() {
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" "$1\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1)
  wait_until 240 no_copies_running
}

with_lists_user_files() { # UNIX_FOLDER
  mkdir -p "$1/config" "$1/data/chats"
  printf 'VANTREL_PORT=9999\n' > "$1/config/settings.env"
  printf 'chat\n' > "$1/data/chats/1.json"
}

only_lists_user_files() { # UNIX_FOLDER
  [ "$(cd "$1" && find . -type f | sort)" = $'./config/settings.env\n./data/chats/1.json' ]
}

# An update that cannot remove a file it drops ends 0 but keeps the older
# release's list (its setup set aside); once the file is free, the uninstall
# reads that list and takes it.
test_lists_a_dropped_file_that_stays_keeps_its_list() {
  local folder='C:\Lists\Drop' root
  need_setups v1 v2
  reset_install 'C:\Lists'
  root=$(cpath "$folder")
  install_release v1 "$folder"
  with_lists_user_files "$root"
  chattr +i "$root/lib/old.dll"
  install_release v2 "$folder"
  check "the update ends 0 ($err)" [ "$status" = 0 ]
  check "the file it could not remove stays" test -f "$root/lib/old.dll"
  check "uninstall.exe is the new release" cmp -s "$(lists_release v2)" "$root/uninstall.exe"
  check "the older release's list stays beside it" cmp -s "$(lists_release v1)" "$root/uninstall.exe.old"
  chattr -i "$root/lib/old.dll"
  quiet_removal "$folder"
  check "the uninstall takes the file the older list names" gone "$root/lib/old.dll"
  check "exactly the user's files are left" only_lists_user_files "$root"
  check "no registration" no_key
  reset_install 'C:\Lists'
}

# An update stopped half-way leaves its copy (its list) and some of its
# files; one of them cannot be removed: the first uninstall keeps that copy
# and the registration, the one after it (the file free again) removes all.
test_lists_an_interrupted_updates_list_stays_while_its_file_does() {
  local folder='C:\Lists\Stopped' root
  need_setups v1 v2
  reset_install 'C:\Lists'
  root=$(cpath "$folder")
  install_release v1 "$folder"
  with_lists_user_files "$root"
  # What the update to v2 leaves when it is killed after its first file.
  cp "$(lists_release v2)" "$root/uninstall.exe.new"
  printf 'new library\n' > "$root/lib/new.dll"
  chattr +i "$root/lib/new.dll"
  quiet_removal "$folder"
  check "the file only the interrupted release ships stays" test -f "$root/lib/new.dll"
  check "its list stays, no stale temporary" cmp -s "$(lists_release v2)" "$root/uninstall.exe.new"
  check "the installation stays registered" key_exists
  chattr -i "$root/lib/new.dll"
  quiet_removal "$folder"
  check "the second uninstall takes it" gone "$root/lib/new.dll"
  check "exactly the user's files are left" only_lists_user_files "$root"
  check "no registration" no_key
  reset_install 'C:\Lists'
}

# Temporaries an interrupted run left: a partial lib\old.dll.1.new beside a
# symbolic link at lib\old.dll.new (to a user's document), and a partial
# a.txt.new. The update to v2 (which drops old.dll) takes the partial file
# and leaves the link; the uninstall takes the rest; the document stays.
test_lists_temporaries_of_a_listed_release_go_with_it() {
  local folder='C:\Lists\Temps' root docs
  need_setups v1 v2
  reset_install 'C:\Lists'
  root=$(cpath "$folder")
  docs=$(cpath 'C:\ListsDocs')
  rm -rf "$docs" && mkdir -p "$docs" && printf 'the user document\n' > "$docs/doc.txt"
  install_release v1 "$folder"
  with_lists_user_files "$root"
  ln -s "$docs/doc.txt" "$root/lib/old.dll.new"
  head -c 4096 /dev/urandom > "$root/lib/old.dll.1.new"
  install_release v2 "$folder"
  check "the update ends 0 ($err)" [ "$status" = 0 ]
  check "the dropped file's partial temporary goes with it" gone "$root/lib/old.dll.1.new"
  check "the link stays" test -L "$root/lib/old.dll.new"
  head -c 4096 /dev/urandom > "$root/a.txt.1.new"
  ln -s "$docs/doc.txt" "$root/a.txt.new"
  quiet_removal "$folder"
  check "the removal ends complete" gone "$root/uninstall.exe"
  check "the partial temporary goes with the removal" gone "$root/a.txt.1.new"
  check "the document is whole" [ "$(cat "$docs/doc.txt")" = 'the user document' ]
  rm -f "$root/lib/old.dll.new" "$root/a.txt.new"
  check "exactly the user's files are left" only_lists_user_files "$root"
  check "no registration" no_key
  rm -rf "$docs"
  reset_install 'C:\Lists'
}

# A file a later release drops, which the user replaced with a symbolic link
# to a document of theirs: under Wine a delete of the link takes the
# document; the update leaves the link, and so does the uninstall.
test_lists_a_link_at_a_dropped_files_name_stays() {
  local folder='C:\Lists\Linked' root docs
  need_setups v1 v2
  reset_install 'C:\Lists'
  root=$(cpath "$folder")
  docs=$(cpath 'C:\ListsDocs')
  rm -rf "$docs" && mkdir -p "$docs" && printf 'the user library notes\n' > "$docs/notes.txt"
  install_release v1 "$folder"
  with_lists_user_files "$root"
  rm -f "$root/lib/old.dll" && ln -s "$docs/notes.txt" "$root/lib/old.dll"
  install_release v2 "$folder"
  check "the update ends 0 ($err)" [ "$status" = 0 ]
  check "the document is whole" [ "$(cat "$docs/notes.txt")" = 'the user library notes' ]
  check "the link stays" test -L "$root/lib/old.dll"
  quiet_removal "$folder"
  check "the removal ends complete" gone "$root/uninstall.exe"
  check "the document is still whole" [ "$(cat "$docs/notes.txt")" = 'the user library notes' ]
  rm -f "$root/lib/old.dll"
  check "exactly the user's files are left" only_lists_user_files "$root"
  check "no registration" no_key
  rm -rf "$docs"
  reset_install 'C:\Lists'
}
