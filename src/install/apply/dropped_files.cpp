#include "install/apply/dropped_files.h"

#include <algorithm>
#include <unordered_set>

#include "core/text.h"
#include "core/winpath.h"
#include "install/apply/stale_temporaries.h"
#include "install/rules/entry_removal.h"
#include "install/rules/linked_folders.h"
#include "install/rules/product.h"
#include "install/rules/folder_walk.h"

namespace vantrel {
namespace {

// Removes the folders between dir and path (dir excluded) that are empty,
// from the bottom up; stops at the first one that holds anything, and at the
// first one the release needs, which its files will fill again.
void removeEmptyParents(FileSystem& fs, const InstallFolder& dir, const RelativeName& name,
                        const std::set<std::string>& needed) {
    const std::string& root = dir.clean();
    std::string rel = name.text();
    for (std::string up = winpath::parent(dir.inside(name)); up.size() > root.size(); up = winpath::parent(up)) {
        rel = std::string(folderOf(rel));
        if (needed.count(fileNameKey(rel)) || !isRealFolder(fs, up) || fs.removeOne(up)) return;
    }
}

// A folder of the user's where a file was shipped, or a link, stays by rule.
bool stillAFile(FileSystem& fs, const std::string& path) { return isPlainFile(fs, path); }

}  // namespace

std::vector<RelativeName> removeDroppedFiles(Platform& os, const InstallFolder& dir,
                                             const std::vector<RelativeName>& previous,
                                             const std::vector<RelativeName>& current, const ShapeChanges& shapes) {
    std::unordered_set<std::string> kept;
    for (const RelativeName& name : current) kept.insert(name.key());
    kept.insert(fileNameKey(product::kUninstallerName));  // replaced after the extraction, never dropped
    LinkedFolders linked(os.fs);
    std::vector<RelativeName> dropped;
    for (const RelativeName& name : previous)
        if (!kept.count(name.key()) && !isUsersFile(os.fs, dir, name) && !linked.anyBetween(dir, dir.inside(name)))
            dropped.push_back(name);
    // A partial NAME.new or NAME.N.new an interrupted run left goes with its
    // file: once the release is gone, no list would name it.
    if (dropped.empty()) return {};
    removeTemporariesOf(os.fs, dir, dropped, kept, shapes.listings);
    std::vector<RelativeName> stayed;
    for (const RelativeName& name : dropped) {
        std::string path = dir.inside(name);
        // A symbolic link the user made at a dropped file's name is theirs:
        // under Wine a delete of it takes the file it points to. One look per
        // dropped file, and none is deleted that is not there.
        auto standing = os.fs.stat(path);
        if (!standing || (standing->isLink && !standing->isFolder)) continue;
        // A delete may report success over a file that stays (Wine does, for
        // one that cannot be unlinked): what stays is looked at, not believed.
        if (removeFileEntry(os.fs, path) || stillAFile(os.fs, path)) {
            stayed.push_back(name);
            continue;
        }
        removeEmptyParents(os.fs, dir, name, shapes.releaseFolders);
    }
    return stayed;
}

}  // namespace vantrel
