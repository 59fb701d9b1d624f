# Keeping the data keeps it folder for folder: the empty folders inside data
# and runtime are the user's (a venv's Include, a model folder not yet
# filled, a git clone's refs), so a removal that keeps the data leaves them.

kept_tree_fixture() { # UNIX_ROOT: the user's folders, empty ones among them
  local root=$1
  mkdir -p "$root/runtime/venv/Include" "$root/runtime/venv/Lib/site-packages" "$root/data/models/checkpoints" \
           "$root/data/chats"
  echo 'home = C:\Python' > "$root/runtime/venv/pyvenv.cfg"
  echo 'x = 1' > "$root/runtime/venv/Lib/site-packages/x.py"
  echo chat > "$root/data/chats/1.json"
  # A git clone as git leaves it: HEAD, config, and its empty refs and object folders.
  git init -q "$root/runtime/repo"
  mkdir -p "$root/runtime/repo/.git/refs/heads" "$root/runtime/repo/.git/refs/tags" \
           "$root/runtime/repo/.git/objects/pack" "$root/runtime/repo/.git/objects/info"
}

# Every folder and file of the kept paths with each file's bytes' digest.
kept_listing() { # UNIX_ROOT
  (cd "$1" && find data runtime -printf '%y %p\n' | sort && find data runtime -type f -exec sha256sum {} + | sort)
}

kept_quiet_uninstall() { # WINDOWS_FOLDER
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$1\\uninstall.exe" --uninstall --quiet </dev/null >/dev/null 2>&1)
}

test_keeping_the_data_keeps_its_empty_folders() {
  local dir='C:\KD\Vantrel' root before
  root=$(cpath "$dir")
  reset_install 'C:\KD'
  setup /S --dir "$dir"
  check "installed" [ "$status" = 0 ]
  kept_tree_fixture "$root"
  before=$(kept_listing "$root")
  check "git takes the clone for a repository" git -C "$root/runtime/repo" rev-parse --git-dir

  kept_quiet_uninstall "$dir"
  check "the quiet removal finishes" wait_until 120 gone "$root/uninstall.exe"
  check "its copy ends" wait_until 60 no_copies_running
  check "the key is gone" no_key
  check "the program's files are gone" gone "$root/Vantrel.exe"
  check "the program's empty folders are gone" gone "$root/openwebui"
  check "quiet: data and runtime folder-identical" [ "$before" = "$(kept_listing "$root")" ]
  check "quiet: git still takes the clone for a repository" git -C "$root/runtime/repo" rev-parse --git-dir

  setup /S --dir "$dir"
  check "installed again over the kept data" [ "$status" = 0 ]
  check "the reinstall left the kept paths alone" [ "$before" = "$(kept_listing "$root")" ]
  (cd "$WINEPREFIX/drive_c" && "$WINE_RUN" "$dir\\uninstall.exe" --uninstall </dev/null >/dev/null 2>&1 &)
  check "box 2 answered Yes" answer 'Удаление Vantrel' y
  check "box 3 answered No (keep the data)" answer 'Удаление Vantrel' n
  check "box 7 reports the kept data" answer 'Vantrel' Return
  check "the interactive removal finishes" wait_until 60 gone "$root/uninstall.exe"
  check "its copy ends" wait_until 60 no_copies_running
  check "the key is gone" no_key
  check "«Нет»: data and runtime folder-identical" [ "$before" = "$(kept_listing "$root")" ]
  check "«Нет»: git still takes the clone for a repository" git -C "$root/runtime/repo" rev-parse --git-dir
  reset_install 'C:\KD'
}
