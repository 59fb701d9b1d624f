#pragma once
// The folder the extraction is writing to. Archives list a folder's files
// together, so each run of entries reaches its folder once: the folder is made
// (with its missing parents), looked at for links, and what stands in it is
// listed, once per run instead of once per file (each look costs a file-system
// call, a round trip to Wine's server).
#include <cstdint>
#include <optional>
#include <string>

#include "install/apply/made_folders.h"
#include "install/detect/standing_files.h"
#include "install/rules/install_folder.h"
#include "install/rules/linked_folders.h"

namespace vantrel {

class TargetFolder {
public:
    TargetFolder(FileSystem& fs, const InstallFolder& dir) : dir_(dir), made_(fs), linked_(fs), standing_(fs) {}
    // Reaches folder for the entry; false when nothing may be written there: a
    // folder of the installation that the user has made a link or junction
    // (moved to another drive) is theirs, as the update and the uninstall
    // change nothing behind it either.
    bool reach(int64_t entry, const std::string& folder);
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
    std::string current_;
    bool writable_ = false;
};

}  // namespace vantrel
