# Setups built with other payloads through VANTREL_PAYLOAD (see scripts/test).

test_build_contract_zip_is_embedded_as_is() {
  [ -f "$build/../contract/VantrelSetup-zip.exe" ] || { check "the contract build exists" false; return; }
  cp "$build/../contract/VantrelSetup-zip.exe" "$WINEPREFIX/drive_c/contract-zip.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE" 'C:\contract-zip.exe' /S --dir 'C:\Contract\Zip' </dev/null >/dev/null 2>&1)
  check "installs" [ -f "$(cpath 'C:\Contract\Zip\Vantrel.exe')" ]
  local src=$build/../contract/payloads/zip-src
  check "binary entry byte-identical" cmp -s "$src/docs/blob.bin" "$(cpath 'C:\Contract\Zip\docs\blob.bin')"
  check "Cyrillic name" cmp -s "$src/docs/Привет.txt" "$(cpath 'C:\Contract\Zip\docs\Привет.txt')"
  check "a leading slash is dropped" [ -f "$(cpath 'C:\Contract\Zip\abs.txt')" ]
  check "a name with .. is skipped" [ ! -e "$(cpath 'C:\Contract\evil.txt')" ]
  reset_install 'C:\Contract'
}

test_build_contract_folder_is_packed() {
  [ -f "$build/../contract/VantrelSetup-folder.exe" ] || { check "the contract build exists" false; return; }
  cp "$build/../contract/VantrelSetup-folder.exe" "$WINEPREFIX/drive_c/contract-folder.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE" 'C:\contract-folder.exe' /S --dir 'C:\Contract\Folder' </dev/null >/dev/null 2>&1)
  check "every file byte-identical" same_tree "$build/../contract/payloads/folder" "$(cpath 'C:\Contract\Folder')"
  reset_install 'C:\Contract'
}
