#include "install/shipped_read_only.h"

#include <map>
#include <set>

#include "core/text.h"
#include "core/winpath.h"
#include "install/extraction.h"
#include "install/linked_folders.h"
#include "install/product.h"

namespace vantrel {

void makeShippedFilesWritable(Platform& os, const std::string& dir, const std::vector<std::string>& files) {
    // By folder: the names to be replaced there, folded as Windows compares them.
    std::map<std::string, std::set<std::string>> byFolder;
    auto add = [&](const std::string& rel) {
        if (isUserOwned(rel) || isAliasOfUserFile(os.fs, dir, rel)) return;
        std::string path = winpath::join({dir, rel});
        byFolder[winpath::parent(path)].insert(caseFold(winpath::lastElement(path)));
    };
    for (const std::string& rel : files) add(rel);
    add(product::kUninstallerName);
    LinkedFolders linked(os.fs);
    for (const auto& [folder, names] : byFolder) {
        // Behind a link, the files are another place's.
        if (linked.isOrBehindLink(dir, folder)) continue;
        auto entries = os.fs.list(folder);
        if (!entries) continue;
        for (const FolderEntry& e : *entries)
            if (e.info.readOnly && !e.info.isFolder && !e.info.isLink && names.count(caseFold(e.name)))
                os.fs.setReadOnly(winpath::join({folder, e.name}), false);
    }
}

}  // namespace vantrel
