# Folders named after a device, and stream spellings: in an ordinary path
# Windows opens the device or the stream, so no such folder is installed
# into; the silent install refuses each as it refuses a trailing dot.

test_device_names_and_streams_are_refused_with_one_line() {
  local typed
  reset_install 'C:\Apps'
  for typed in 'C:\Apps\CON' 'C:\Apps\com1' 'C:\Apps\aux.txt' 'C:\Apps\LPT9\Vantrel' 'C:\Apps\VT::$DATA' \
               'C:\Apps\VT:stream'; do
    setup /S --dir "$typed"
    check "$typed: status 1" [ "$status" = 1 ]
    check "$typed: one line" [ "$(printf '%s\n' "$err" | grep -c .)" = 1 ]
    check "$typed: refused as the trailing dot is" grep -q 'только с префиксом' <<<"$err"
    check "$typed: nothing written" gone "$(cpath 'C:\Apps')"
    check "$typed: nothing registered" no_key
    check "$typed: no shortcut" no_links
  done
  setup /S --dir 'C:\Apps\CONSOLE'
  check "a name that only begins like a device installs" [ "$status" = 0 ]
  check "into C:\\Apps\\CONSOLE" [ -f "$(cpath 'C:\Apps\CONSOLE\Vantrel.exe')" ]
  reset_install 'C:\Apps'
}
