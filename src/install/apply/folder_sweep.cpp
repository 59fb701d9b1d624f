#include "install/apply/folder_sweep.h"

#include "install/plan/removal_list.h"
#include "install/rules/entry_removal.h"
#include "install/rules/folder_walk.h"
#include "install/rules/names.h"

namespace vantrel {

std::vector<std::string> sweepEmptyFolders(FileSystem& fs, const InstallFolder& dir, bool keepData,
                                           RemovalProgress& progress) {
    if (!isRealFolder(fs, dir.text())) return {};
    std::vector<std::string> folders{dir.text()}, files;
    // With keepData a kept user path is neither collected nor entered, since
    // its empty folders are the user's (a venv's Include, a git clone's
    // refs\heads) and taking them corrupts what the user chose to keep; nor
    // is a name no rule can read, which was never the installation's.
    walkTree(fs, dir.text(), [&](const std::string& rel, const FileInfo& info) {
        if (!isRealFolder(info)) {
            if (!info.isFolder && isLookedAt(rel, info, keepData)) files.push_back(rel);
            return WalkStep::Next;
        }
        if (keepData) {
            auto name = RelativeName::of(rel);
            if (!name || isUserOwned(*name)) return WalkStep::PassOver;
        }
        folders.push_back(dir.inside(rel));
        return WalkStep::Next;
    });
    progress.sweeping(folders.size());
    removeEmptyFolders(fs, folders, [&](const std::string& folder) { progress.swept(folder); });
    return files;
}

}  // namespace vantrel
