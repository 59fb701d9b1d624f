# An update of 3,000 files that decides from the folder's listing: the install
# gives every file its entry's time, and the next release's update leaves the
# files the listing shows unchanged alone without opening them, while every
# file the user edited (new bytes, also new bytes of the old size) and every
# file the release changed is replaced, and the user's own files stay as they
# are. The install and the update run in different time zones, one of them
# with daylight saving. The setups are built by contract_setups.sh
# (VantrelSetup-listed-1.exe and -2.exe).

listed_exe() { printf '%s' "$build/../contract/VantrelSetup-listed-$1.exe"; }
listed_payload() { printf '%s' "$build/../contract/payloads/listed-$1"; }

# The relative names (lower case, forward slashes) the update opened inside
# the installation, from Wine's file channel: every open of a file goes
# through NtCreateFile, which names it.
opened_inside() { # TRACE ROOT_WINDOWS_PATH
  python3 - "$1" "$2" <<'PY'
import re, sys
trace, root = sys.argv[1], sys.argv[2].lower().replace("\\", "/") + "/"
seen = set()
for line in open(trace, errors="replace"):
    if "NtCreateFile" not in line:
        continue
    m = re.search(r'name=L"([^"]*)"', line)
    if not m:
        continue
    path = m.group(1).replace("\\\\", "\\").replace("\\", "/").lower()
    path = re.sub(r"^/\?\?/(unc/)?", "", path)
    if path.startswith(root):
        seen.add(path[len(root):])
print("\n".join(sorted(seen)))
PY
}

# How many times the update listed each folder below the installation's own:
# "COUNT relative-name" lines (lower case, forward slashes), from Wine's file
# channel, which names the folder of every FindFirstFileExW.
listings_inside() { # TRACE ROOT_WINDOWS_PATH
  python3 - "$1" "$2" <<'PY'
import collections, re, sys
trace, root = sys.argv[1], sys.argv[2].lower().replace("\\", "/") + "/"
counts = collections.Counter()
for line in open(trace, errors="replace"):
    m = re.search(r'FindFirstFileExW L"([^"]*)"', line)
    if not m:
        continue
    path = m.group(1).replace("\\\\", "\\").replace("\\", "/").lower()
    path = re.sub(r"^//\?/", "", path)
    if path.startswith(root) and path.endswith("/*") and len(path) > len(root) + 2:
        counts[path[len(root):-2]] += 1
for folder, n in sorted(counts.items()):
    print(n, folder)
PY
}

test_update_leaves_unchanged_files_alone_on_the_listing() {
  need_setups listed-1 listed-2
  local dir='C:\Listed\Vantrel' root one two
  root=$(cpath "$dir")
  reset_install 'C:\Listed'
  cp "$(listed_exe 1)" "$(cpath 'C:\listed-1.exe')"
  cp "$(listed_exe 2)" "$(cpath 'C:\listed-2.exe')"
  (cd "$WINEPREFIX/drive_c" && TZ=EST5EDT timeout 120 "$WINE_RUN" 'C:\listed-1.exe' /S --dir "$dir" </dev/null >/dev/null 2>&1)
  check "release 1 installs" [ $? = 0 ]
  # The user's edits: new bytes of a new size, new bytes of the old size, the
  # settings (the user's own) and a chat.
  printf '# my own version\n' > "$root/lib/p000/m00001.py"
  one=$(stat -c %s "$root/lib/p005/m00520.py")
  head -c "$one" /dev/zero | tr '\0' 'u' > "$root/lib/p005/m00520.py"
  printf 'VANTREL_PORT=9999\n' > "$root/config/settings.env"
  mkdir -p "$root/data/chats" && printf 'chat\n' > "$root/data/chats/1.json"
  local before_user
  before_user=$(stat -c '%n %i %s %Y' "$root/config/settings.env" "$root/data/chats/1.json")
  (cd "$WINEPREFIX/drive_c" && TZ=JST-9 WINEDEBUG=+file timeout 300 "$WINE_RUN" 'C:\listed-2.exe' /S \
     </dev/null >/dev/null 2>"$work/listed.trace")
  check "release 2 updates the installation" [ $? = 0 ]
  local opened
  opened=$(opened_inside "$work/listed.trace" "$dir")
  # What the update had to read or write: the files that changed, the ones the
  # user edited, the setup's own copies; none of the others.
  local expected_program
  expected_program=$(cd "$(listed_payload 2)" && find . -type f | sed 's|^\./||' | tr 'A-Z' 'a-z' | sort)
  local unchanged_opened
  unchanged_opened=$(comm -12 <(printf '%s\n' "$opened" | sort) \
    <(printf '%s\n' "$expected_program" | grep -v -x -e 'lib/p000/m00001.py' -e 'lib/p005/m00520.py' \
        -e 'lib/p000/m00007.py' -e 'lib/p015/m01500.py' -e 'lib/p029/m02999.py' -e 'vantrel.exe' \
        -e 'config/settings.env'))
  check "no unchanged program file was opened ($(wc -l <<<"$unchanged_opened" | tr -d ' ') were: $(head -c 200 <<<"$unchanged_opened"))" \
    [ -z "$unchanged_opened" ]
  check "the trace shows the opens it is read for (the same-size edit was compared)" \
    grep -qx 'lib/p005/m00520.py' <<<"$opened"
  # The shape check lists each folder the release needs before anything is
  # written; the extraction takes those listings instead of listing again.
  local listings
  listings=$(listings_inside "$work/listed.trace" "$dir")
  check "the trace shows the folders' listings (lib/p005 among them)" grep -qE '^[0-9]+ lib/p005$' <<<"$listings"
  check "each folder below the installation's own is listed once ($(awk '$1 > 1' <<<"$listings" | head -c 200))" \
    [ -z "$(awk '$1 > 1' <<<"$listings")" ]
  check "every program file holds release 2's bytes, the edited ones too" \
    diff -r -x settings.env "$(listed_payload 2)/lib" "$root/lib"
  check "Vantrel.exe is release 2's" cmp -s "$(listed_payload 2)/Vantrel.exe" "$root/Vantrel.exe"
  check "the user's files are untouched (name, inode, size, time)" \
    [ "$before_user" = "$(stat -c '%n %i %s %Y' "$root/config/settings.env" "$root/data/chats/1.json")" ]
  check "the user's settings keep their bytes" grep -qx 'VANTREL_PORT=9999' "$root/config/settings.env"
  rm -f "$work/listed.trace" "$(cpath 'C:\listed-1.exe')" "$(cpath 'C:\listed-2.exe')"
  reset_install 'C:\Listed'
}
