#include "install/dropped_files.h"

#include <set>

#include "core/text.h"
#include "core/winpath.h"
#include "install/linked_folders.h"
#include "install/product.h"
#include "install/removal.h"

namespace vantrel {
namespace {

// Removes the folders between dir and path (dir excluded) that are empty,
// from the bottom up; stops at the first one that holds anything.
void removeEmptyParents(FileSystem& fs, const InstallFolder& dir, const std::string& path) {
    const std::string root = winpath::clean(dir.text());
    for (std::string up = winpath::parent(path); up.size() > root.size(); up = winpath::parent(up)) {
        auto info = fs.stat(up);
        if (!info || !info->isFolder || info->isLink || fs.removeOne(up)) return;
    }
}

}  // namespace

std::vector<RelativeName> removeDroppedFiles(Platform& os, const InstallFolder& dir,
                                             const std::vector<RelativeName>& previous,
                                             const std::vector<RelativeName>& current) {
    std::vector<RelativeName> stayed;
    std::set<std::string> kept;
    for (const RelativeName& name : current) kept.insert(name.key());
    kept.insert(fileNameKey(product::kUninstallerName));  // replaced after the extraction, never dropped
    LinkedFolders linked(os.fs);
    for (const RelativeName& name : previous) {
        if (kept.count(name.key()) || isUsersFile(os.fs, dir, name)) continue;
        std::string path = dir.inside(name);
        if (linked.anyBetween(dir, path)) continue;
        if (removeFileEntry(os.fs, path)) {
            stayed.push_back(name);
            continue;
        }
        removeEmptyParents(os.fs, dir, path);
    }
    return stayed;
}

}  // namespace vantrel
