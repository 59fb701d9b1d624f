#include "install/rules/entry_removal.h"

#include "core/winpath.h"
#include "install/rules/folder_walk.h"

namespace vantrel {

Status removeFileEntry(FileSystem& fs, const std::string& path) {
    auto err = fs.removeFile(path);  // the common case, a file that is there
    if (!err) return std::nullopt;
    auto info = fs.stat(path);
    if (!info) return std::nullopt;
    if (!info->isFolder) return err;
    // A folder where a file was shipped is not the installation's: whatever
    // it holds was put there by someone else. A link in its place goes.
    if (!info->isLink) return std::nullopt;
    if (auto e = fs.removeOne(path)) return fs.stat(path) ? e : std::nullopt;
    return std::nullopt;
}

bool removeOwnTemporary(FileSystem& fs, const std::string& path) {
    auto info = fs.stat(path);
    if (!info) return true;
    if (info->isLink) return false;
    return !fs.removeOne(path);
}

void removeEmptyFolders(FileSystem& fs, const std::vector<std::string>& folders,
                        const std::function<void(const std::string&)>& swept) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        fs.removeOne(*it);
        if (swept) swept(*it);
    }
}

void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, std::string_view folder) {
    const std::string top = dir.inside(folder);
    if (!isRealFolder(fs, top)) return;
    std::vector<std::string> folders{top};
    walkTree(fs, top, [&](const std::string& rel, const FileInfo& info) {
        if (isRealFolder(info)) folders.push_back(winpath::join({top, rel}));
        return WalkStep::Next;
    });
    removeEmptyFolders(fs, folders);
}

}  // namespace vantrel
