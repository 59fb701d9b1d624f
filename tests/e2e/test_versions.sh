# One release after another: the version each build carries, and updates,
# downgrades and uninstalls that leave nothing of the installation behind.
# The releases are built by contract_setups.sh: VantrelSetup-v1.exe (1.4) and
# VantrelSetup-v2.exe (2.10.3), with the payloads of make_edition_payloads.sh.

release_exe() { printf '%s' "$build/../contract/VantrelSetup-$1.exe"; }
release_payload() { printf '%s' "$build/../contract/payloads/editions/$1"; }
releases_built() { [ -f "$(release_exe v1)" ] && [ -f "$(release_exe v2)" ]; }
release_version() { case $1 in v1) echo 1.4 ;; v2) echo 2.10.3 ;; esac; }

# Every file below a folder as "lower-case name checksum", and every folder in
# lower case: Windows compares names without regard to case.
listing() {
  [ -d "$1" ] || return 0
  (cd "$1" && find . -type f ! -ipath ./uninstall.exe -exec md5sum {} + | awk '{ n = $2; sub(/^\.\//, "", n); print tolower(n), $1 }'
   cd "$1" && find . -mindepth 1 -type d | sed 's|^\./||' | awk '{ print tolower($0) "/" }') | sort
}

# The user's own files: the settings and a chat (user-owned paths), and a file
# of their own inside plugins\x, a folder that v2 no longer ships.
make_user_files() { # DIR
  mkdir -p "$1/config" "$1/data/chats" "$1/plugins/x"
  printf 'VANTREL_PORT=9999\n' > "$1/config/settings.env"
  printf 'chat\n' > "$1/data/chats/1.json"
  printf 'my own plugin\n' > "$1/plugins/x/mine.txt"
}

# What the folder must hold: the release's files and the user's.
expect_release() { # RELEASE ROOT USERDIR
  local want got
  want=$( { listing "$(release_payload "$1")"; listing "$3"; } | sort -u)
  got=$(listing "$2")
  if [ "$want" != "$got" ]; then diff <(echo "$want") <(echo "$got") | sed 's/^/    /' >&2; return 1; fi
}
expect_only() { # ROOT USERDIR: exactly the user's files are left (nothing at all when USERDIR is empty)
  local want got
  want=$(listing "$2")
  got=$(listing "$1")
  if [ -z "$want" ]; then [ ! -e "$1" ]; return; fi
  if [ "$want" != "$got" ]; then diff <(echo "$want") <(echo "$got") | sed 's/^/    /' >&2; return 1; fi
}

read_only_mode() { [ $(( 0$(stat -c %a "$1") & 0222 )) -eq 0 ]; }

release_silent() { # RELEASE FOLDER
  cp "$(release_exe "$1")" "$WINEPREFIX/drive_c/release-$1.exe"
  (cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" "C:\\release-$1.exe" /S --dir "$2" </dev/null >/dev/null 2>&1)
}

release_wizard() { # RELEASE: the wizard updates the recorded installation; checks its heading
  local id heading
  cp "$(release_exe "$1")" "$WINEPREFIX/drive_c/release-$1.exe"
  mkdir -p "$(cpath 'C:\helpers')" && cp "$build"/helpers/*.exe "$(cpath 'C:\helpers')"
  rm -f "$work/wizard.status"
  ( cd "$WINEPREFIX/drive_c" && timeout 120 "$WINE_RUN" "C:\\release-$1.exe" </dev/null >/dev/null 2>&1
    echo $? > "$work/wizard.status" ) &
  id=$(wait_window 'Обновление Vantrel') || { check "the $1 wizard opens in update mode" false; return 1; }
  sleep 0.5
  heading=$(window_probe 'Обновление Vantrel' | head -n 1)
  check "the $1 wizard's heading is Vantrel $(release_version "$1")" [ "${heading#* * }" = "Vantrel $(release_version "$1")" ]
  keys "$id" shift+Tab space Return   # untick "start", then update
  check "the $1 wizard reports the folder" answer 'Vantrel' Return
  check "the $1 wizard closes with status 0" wizard_ended_with_zero
}

uninstall_step() { # quiet|keep|delete FOLDER
  local root
  root=$(cpath "$2")
  if [ "$1" = quiet ]; then
    (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$2\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1)
  else
    (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$2\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 &)
    check "$1: asked to remove" answer 'Удаление Vantrel' y
    check "$1: asked about the data" answer 'Удаление Vantrel' "$([ "$1" = delete ] && echo y || echo n)"
    check "$1: the removal is reported" answer 'Vantrel' Return
  fi
  wait_until 60 gone "$root/uninstall.exe"
  wait_until 30 no_copies_running
  check "$1: the registry entry is gone" no_key
  check "$1: the shortcuts are gone" no_links
}

# One road: the steps in order, each checked against what it must leave.
#   v1, v2   that release's silent install    wizard-v2  v2 through the wizard
#   user     the user's files added           readonly   a shipped file, a folder and the user's settings made read-only
#   quiet, keep, delete   an uninstall: quiet (keeps data), interactive keeping or deleting the data
edition_road() { # FOLDER STEP...
  local dir=$1 root userdir=$work/road-user release="" step
  shift
  root=$(cpath "$dir")
  reset_install "$dir"
  rm -rf "$userdir" && mkdir -p "$userdir"
  for step in "$@"; do
    case $step in
      v1|v2)
        release_silent "$step" "$dir"
        release=$step ;;
      wizard-v2)
        release_wizard v2
        release=v2 ;;
      user)
        make_user_files "$userdir"
        cp -r "$userdir/." "$root/"
        continue ;;
      readonly)
        "$WINE_RUN" cmd /c attrib +r "$dir\\a.txt" </dev/null >/dev/null 2>&1
        "$WINE_RUN" cmd /c attrib +r "$dir\\lib" </dev/null >/dev/null 2>&1
        "$WINE_RUN" cmd /c attrib +r "$dir\\config\\settings.env" </dev/null >/dev/null 2>&1
        check "readonly: a.txt is read-only" read_only_mode "$root/a.txt"
        continue ;;
      quiet|keep)
        uninstall_step "$step" "$dir"
        local kept=$work/road-kept
        rm -rf "$kept" && mkdir -p "$kept"
        [ -f "$userdir/config/settings.env" ] && cp -r "$userdir/." "$kept/"
        check "$step: exactly the user's files are left" expect_only "$root" "$kept"
        continue ;;
      delete)
        uninstall_step delete "$dir"
        local own=$work/road-own
        rm -rf "$own" && mkdir -p "$own"
        [ -f "$userdir/plugins/x/mine.txt" ] && mkdir -p "$own/plugins/x" && cp "$userdir/plugins/x/mine.txt" "$own/plugins/x/"
        check "delete: nothing of the installation is left" expect_only "$root" "$own"
        continue ;;
    esac
    check "$step: the files of $release and the user's, nothing else" expect_release "$release" "$root" "$userdir"
    check "$step: uninstall.exe is the $release setup" cmp -s "$(release_exe "$release")" "$root/uninstall.exe"
    check "$step: DisplayVersion $(release_version "$release")" \
      [ "$(reg_value DisplayVersion | sed 's/.*REG_SZ *//')" = "$(release_version "$release")" ]
  done
  if [[ " $* " == *" readonly "* ]] && [ -e "$root/config/settings.env" ]; then
    check "the user's read-only settings keep their attribute" read_only_mode "$root/config/settings.env"
  fi
  reset_install "$dir"
}

test_versions_roads_from_one_release_to_another() {
  need_setups v1 v2
  releases_built || { check "the two releases are built" false; return; }
  local road
  while read -r road; do
    [ -n "$road" ] || continue
    echo "  road: $road" >&2
    # shellcheck disable=SC2086
    edition_road $road
  done <<'ROADS'
C:\Road\Quiet     v1 user readonly v2 quiet
C:\Road\Keep      v1 user v2 keep
C:\Road\Delete    v1 readonly v2 delete
C:\Road\Down      v1 user v2 v1 delete
C:\Road\Wizard    v1 user wizard-v2 quiet
ROADS
}

test_versions_reach_every_place_of_the_build() {
  need_setups v1 v2
  releases_built || { check "the two releases are built" false; return; }
  local exe block out
  exe=$(release_exe v2)
  block=$(python3 "$here/../../tools/pe_resources.py" "$exe" version)
  check "numeric file version 2.10.3.0" grep -qx 'FileVersion#=2.10.3.0' <<<"$block"
  check "numeric product version 2.10.3.0" grep -qx 'ProductVersion#=2.10.3.0' <<<"$block"
  check "FileVersion text 2.10.3" grep -qx 'FileVersion=2.10.3' <<<"$block"
  check "ProductVersion text 2.10.3" grep -qx 'ProductVersion=2.10.3' <<<"$block"
  check "the manifest's identity 2.10.3.0" bash -c "python3 '$here/../../tools/pe_resources.py' '$exe' manifest |
    grep -q 'name=\"Kestrune.Setup\" version=\"2.10.3.0\"'"
  check "1.4 is padded to 1.4.0.0" bash -c "python3 '$here/../../tools/pe_resources.py' '$(release_exe v1)' version |
    grep -qx 'FileVersion#=1.4.0.0'"
  out=$work/winget
  python3 "$here/../../tools/winget_manifest.py" "$exe" "$out" --url https://downloads.example/VantrelSetup.exe >/dev/null
  check "the winget manifests are filed under 2.10.3" [ -d "$out/manifests/k/Kestrune/Vantrel/2.10.3" ]
  check "every winget manifest says 2.10.3" \
    [ "$(grep -rhE '^(PackageVersion|  DisplayVersion): ' "$out" | sort -u | tr '\n' ' ')" = "  DisplayVersion: 2.10.3 PackageVersion: 2.10.3 " ]
  # The registry and the wizard's heading: the roads above read them under Wine.
}
