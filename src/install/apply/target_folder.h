#pragma once
// The folder the extraction is writing to. Archives list a folder's files
// together, so each run of entries reaches its folder once: the folder is made
// (with its missing parents), looked at for links, and what stands in it is
// listed, once per run instead of once per file (each look costs a file-system
// call, a round trip to Wine's server).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "install/apply/made_folders.h"
#include "install/detect/standing_files.h"
#include "install/rules/folder_listings.h"
#include "install/rules/install_folder.h"
#include "install/rules/linked_folders.h"

namespace vantrel {

class TargetFolder {
public:
    // listed: folders' listings an earlier look of this run made, each taken
    // when the loop first reaches its folder (a second visit lists anew).
    TargetFolder(FileSystem& fs, const InstallFolder& dir, FolderListings listed)
        : dir_(dir), made_(fs), linked_(fs), standing_(fs), listed_(std::move(listed)) {}
    // Reaches folder (rel: the same, relative) for the entry; false when
    // nothing may be written there: a folder of the installation that the
    // user has made a link or junction (moved to another drive) is theirs, as
    // the update and the uninstall change nothing behind it either.
    bool reach(int64_t entry, const std::string& folder, std::string_view rel);
    // A folder entry: the folder is made unless it lies behind a link.
    void makeFolder(int64_t entry, const std::string& folder);
    // What stands under the name in the folder last reached.
    std::optional<FileInfo> standing(const std::string& name) const { return standing_.find(name); }
    // NAME.N.new of name left in that folder by earlier runs.
    const std::vector<std::string>& numberedTemporaries(const std::string& name) const {
        return standing_.numberedTemporaries(name);
    }
    // After a failure: the folders made only for later entries go again.
    void removeMadeAfter(int64_t entry) { made_.removeMadeAfter(entry); }

private:
    const InstallFolder& dir_;
    MadeFolders made_;
    LinkedFolders linked_;
    StandingFiles standing_;
    FolderListings listed_;
    std::string current_;
    bool writable_ = false;
};

}  // namespace vantrel
