/*
 * Climbs from a folder towards the install root, asking at each level whether it is a link and
 * keeping the answers by file name key.
 */
#include "install/rules/linked_folders.h"

#include "core/file_names.h"
#include "core/winpath.h"

namespace vantrel {

bool LinkedFolders::anyBetween(const InstallFolder& dir, const std::string& path) {
    return isOrBehindLink(dir, winpath::parent(path));
}

bool LinkedFolders::isOrBehindLink(const InstallFolder& dir, const std::string& folder) {
    const std::string& root = dir.clean();
    // The root itself is not looked at: below C:\V, the folder C:\V\lib\a checks a, then lib, then
    // stops.
    for (std::string up = winpath::clean(folder); up.size() > root.size(); up = winpath::parent(up)) {
        if (isLink(up)) return true;
        if (winpath::parent(up) == up) break;
    }
    return false;
}

bool LinkedFolders::isLink(const std::string& folder) {
    std::string key = fileNameKey(folder);
    auto known = links_.find(key);
    if (known != links_.end()) return known->second;
    auto info = fs_.stat(folder);
    bool link = info && info->isLink;
    // A failed look is kept as "no link" too.
    links_.emplace(key, link);
    return link;
}

}  // namespace vantrel
