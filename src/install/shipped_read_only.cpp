#include "install/shipped_read_only.h"

#include <map>
#include <set>

#include "core/winpath.h"
#include "install/linked_folders.h"
#include "install/product.h"

namespace vantrel {

void makeShippedFilesWritable(Platform& os, const std::string& dir, const std::vector<RelativeName>& files) {
    // By folder: the names to be replaced there, as the file system compares them.
    std::map<std::string, std::set<std::string>> byFolder;
    auto add = [&](const RelativeName& name) {
        if (isUsersFile(os.fs, dir, name)) return;
        std::string path = winpath::join({dir, name.text()});
        byFolder[winpath::parent(path)].insert(fileNameKey(winpath::lastElement(path)));
    };
    for (const RelativeName& name : files) add(name);
    add(*RelativeName::of(product::kUninstallerName));
    LinkedFolders linked(os.fs);
    for (const auto& [folder, names] : byFolder) {
        // Behind a link, the files are another place's.
        if (linked.isOrBehindLink(dir, folder)) continue;
        auto entries = os.fs.list(folder);
        if (!entries) continue;
        for (const FolderEntry& e : *entries)
            if (e.info.readOnly && !e.info.isFolder && !e.info.isLink && names.count(fileNameKey(e.name)))
                os.fs.setReadOnly(winpath::join({folder, e.name}), false);
    }
}

}  // namespace vantrel
