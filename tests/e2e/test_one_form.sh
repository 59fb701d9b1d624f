# Every name in one form: the archive's names as the file system sees them,
# names compared as the file system compares them, and a folder recorded in a
# form that names the folder the files are in. Setups from contract_setups.sh:
# spelled, names-1 and names-2 (tests/e2e/make_name_payloads.py).

named_setup() { # NAME ARGS...: runs VantrelSetup-NAME.exe; sets status and err
  cp "$build/../contract/VantrelSetup-$1.exe" "$WINEPREFIX/drive_c/named-$1.exe"
  local exe="C:\\named-$1.exe" errfile=$work/stderr.txt
  shift
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" "$exe" "$@" </dev/null >/dev/null 2>"$errfile")
  status=$?
  err=$(cat "$errfile")
}

test_one_form_an_update_keeps_the_users_files_however_the_archive_spells_them() {
  need_setups spelled
  reset_install 'C:\Spelled'
  local root
  root=$(cpath 'C:\Spelled\Vantrel')
  named_setup spelled /S --dir 'C:\Spelled\Vantrel'
  check "the first install succeeds" [ "$status" -eq 0 ]
  check "the default settings are written where nothing stood" grep -q VANTREL_PORT=1 "$root/config/settings.env"
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf 'my chat\n' > "$root/data/chats/1.json"
  rm "$root/data/models/index.json"
  printf 'my own file\n' > "$root/data/models/index.json.new"
  named_setup spelled /S --dir 'C:\Spelled\Vantrel'
  check "the update succeeds" [ "$status" -eq 0 ]
  check "the user's settings stay" [ "$(cat "$root/config/settings.env")" = VANTREL_PORT=9999 ]
  check "the user's chat stays" [ "$(cat "$root/data/chats/1.json")" = "my chat" ]
  check "the user's index.json.new stays" [ "$(cat "$root/data/models/index.json.new")" = "my own file" ]
  check "the missing default is written whole" [ "$(cat "$root/data/models/index.json")" = "shipped index" ]
  check "no temporary is left among the user's files" \
    [ "$(ls "$root/data/models" | sort | tr '\n' ' ')" = "index.json index.json.new " ]
  reset_install 'C:\Spelled'
}

test_one_form_names_the_file_system_keeps_apart_are_different_files() {
  need_setups names-1 names-2
  reset_install 'C:\Names'
  local root
  root=$(cpath 'C:\Names\Vantrel')
  named_setup names-1 /S --dir 'C:\Names\Vantrel'
  check "release 1 installs" [ "$status" -eq 0 ]
  named_setup names-2 /S --dir 'C:\Names\Vantrel'
  check "release 2 installs over it" [ "$status" -eq 0 ]
  check "only release 2's names are left" \
    [ "$(cd "$root" && ls | sort | tr '\n' ' ')" = "$(printf 'Kelvin.txt\nVantrel.exe\nplugins\ntools\nuninstall.exe\n\xc3\x9f.txt\n' | sort | tr '\n' ' ')" ]
  check "the files hold release 2's bytes" [ "$(cat "$root/Kelvin.txt")" = "latin k" ]
  "$WINE_RUN" 'C:\Names\Vantrel\uninstall.exe' --uninstall --quiet </dev/null >/dev/null 2>&1
  check "the uninstall leaves nothing of the installation" wait_until 30 gone "$root"
  reset_install 'C:\Names'
}

test_one_form_a_shape_change_blocked_by_a_users_file_changes_nothing() {
  need_setups names-1 names-2
  reset_install 'C:\Shape'
  local root before
  root=$(cpath 'C:\Shape\Vantrel')
  named_setup names-1 /S --dir 'C:\Shape\Vantrel'
  check "release 1 installs" [ "$status" -eq 0 ]
  printf 'mine\n' > "$root/tools/mine.txt"
  before=$(cd "$root" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort)
  named_setup names-2 /S --dir 'C:\Shape\Vantrel'
  check "release 2 fails with status 1" [ "$status" -eq 1 ]
  check "in one line naming the user's file" \
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 -a -n "$(printf '%s' "$err" | grep -F 'tools\mine.txt')" ]
  check "the installation is release 1, unchanged" \
    [ "$(cd "$root" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort)" = "$before" ]
  named_setup names-1 /S --dir 'C:\Shape\Vantrel'
  check "release 1 reinstalls" [ "$status" -eq 0 ]
  rm "$root/tools/mine.txt"
  named_setup names-2 /S --dir 'C:\Shape\Vantrel'
  check "release 2 installs once the file is gone" [ "$status" -eq 0 ]
  check "tools and plugins are files now" [ -f "$root/tools" -a -f "$root/plugins" ]
  reset_install 'C:\Shape'
}

test_one_form_a_folder_only_the_extended_form_names_is_refused() {
  reset_install 'C:\Dotted'
  setup /S --dir '\\?\C:\Dotted\Vantrel.'
  check "the silent install refuses it with status 1" [ "$status" -eq 1 ]
  check "in one line" [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ]
  check "nothing is written" gone "$(cpath 'C:\Dotted')"
  check "nothing is registered" no_key
  reset_install 'C:\Dotted'
}
