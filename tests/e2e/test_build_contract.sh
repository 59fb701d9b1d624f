# Setups built with other payloads through VANTREL_PAYLOAD (see scripts/test).

test_build_contract_zip_is_embedded_as_is() {
  need_setups zip
  [ -f "$build/../contract/VantrelSetup-zip.exe" ] || { check "the contract build exists" false; return; }
  cp "$build/../contract/VantrelSetup-zip.exe" "$WINEPREFIX/drive_c/contract-zip.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\contract-zip.exe' /S --dir 'C:\Contract\Zip' </dev/null >/dev/null 2>&1)
  check "installs" [ -f "$(cpath 'C:\Contract\Zip\Vantrel.exe')" ]
  local src=$build/../contract/payloads/zip-src
  check "binary entry byte-identical" cmp -s "$src/docs/blob.bin" "$(cpath 'C:\Contract\Zip\docs\blob.bin')"
  check "Cyrillic name" cmp -s "$src/docs/Привет.txt" "$(cpath 'C:\Contract\Zip\docs\Привет.txt')"
  check "a leading slash is dropped" [ -f "$(cpath 'C:\Contract\Zip\abs.txt')" ]
  check "a name with .. is skipped" [ ! -e "$(cpath 'C:\Contract\evil.txt')" ]
  reset_install 'C:\Contract'
}

test_build_contract_folder_is_packed() {
  need_setups folder
  [ -f "$build/../contract/VantrelSetup-folder.exe" ] || { check "the contract build exists" false; return; }
  cp "$build/../contract/VantrelSetup-folder.exe" "$WINEPREFIX/drive_c/contract-folder.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\contract-folder.exe' /S --dir 'C:\Contract\Folder' </dev/null >/dev/null 2>&1)
  check "every file byte-identical" same_tree "$build/../contract/payloads/folder" "$(cpath 'C:\Contract\Folder')"
  reset_install 'C:\Contract'
}

contract_setup() { # NAME: copies the contract build to C:\contract-NAME.exe, or fails
  [ -f "$build/../contract/VantrelSetup-$1.exe" ] || return 1
  cp "$build/../contract/VantrelSetup-$1.exe" "$WINEPREFIX/drive_c/contract-$1.exe"
}

test_build_contract_misleading_names_never_reach_the_user_files() {
  need_setups misleading
  contract_setup misleading || { check "the contract build exists" false; return; }
  reset_install 'C:\Names'
  setup /S --dir 'C:\Names\Vantrel'
  local root mine
  root=$(cpath 'C:\Names\Vantrel')
  mine=$work/mine
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  printf '[{"name": "mine"}]\n' > "$root/config/custom_models.json"
  mkdir -p "$root/data/chats" && printf 'chat\n' > "$root/data/chats/1.json"
  # The user's files only: config\catalog.json is the sample release's, and an
  # update to a release that no longer ships it removes it.
  rm -rf "$mine" && mkdir -p "$mine/config" && cp -r "$root/data" "$mine/"
  cp "$root/config/settings.env" "$root/config/custom_models.json" "$mine/config/"
  check "the archive's alias is the one Wine gives custom_models.json" \
    bash -c "'$WINE' cmd /c dir /x 'C:\Names\Vantrel\config' </dev/null | grep -q 'CUST~I1C.JSO *custom_models.json'"
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" 'C:\contract-misleading.exe' /S --dir 'C:\Names\Vantrel' \
     </dev/null >/dev/null 2>"$work/stderr.txt")
  status=$?
  check "the update succeeds" [ "$status" = 0 ]
  [ "$status" = 0 ] || sed "s/^/    stderr: /" "$work/stderr.txt" >&2
  check "the update ran (its README is in place)" grep -q 'shipped readme' "$root/README.md"
  check "the user's files are byte-identical after the update" same_tree "$mine/config" "$root/config"
  check "the user's data is byte-identical after the update" same_tree "$mine/data" "$root/data"
  check "nothing was left as .new" [ -z "$(find "$root" -name '*.new')" ]
  check "what the sample release shipped and this one does not is gone" gone "$root/config/catalog.json"
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" 'C:\Names\Vantrel\uninstall.exe' --uninstall --quiet </dev/null >/dev/null 2>&1)
  check "the keep-data removal finishes" wait_until 60 gone "$root/uninstall.exe"
  check "the copy finishes" wait_until 30 no_copies_running
  check "the user's files are byte-identical after the removal" same_tree "$mine/config" "$root/config"
  check "the user's data is byte-identical after the removal" same_tree "$mine/data" "$root/data"
  reset_install 'C:\Names'
}

test_build_contract_65535_entries_without_zip64_install() {
  need_setups many
  contract_setup many || { check "the contract build exists" false; return; }
  reset_install 'C:\Many'
  (cd "$WINEPREFIX/drive_c" && timeout 300 "$WINE_RUN" 'C:\contract-many.exe' /S --dir 'C:\Many\Vantrel' \
     </dev/null >/dev/null 2>"$work/stderr.txt")
  status=$?
  check "installs with status 0" [ "$status" = 0 ]
  check "every entry arrived" [ "$(find "$(cpath 'C:\Many\Vantrel')" -type f -name '*.txt' | wc -l)" = 65534 ]
  check "the last one byte-identical" [ "$(cat "$(cpath 'C:\Many\Vantrel\d131\65533.txt')")" = 65533 ]
  reset_install 'C:\Many'
}
