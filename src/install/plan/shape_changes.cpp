#include "install/plan/shape_changes.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/text.h"
#include "install/rules/folder_walk.h"

namespace vantrel {
namespace {

// Every folder on the way to each shipped file, relative, by key, with the
// names of what the release puts there: "x" a file, "x\" a folder.
struct Expected {
    std::map<std::string, std::string> folders;  // key -> relative folder ("" for dir itself)
    std::set<std::string> files;                  // keys of the shipped files
    std::set<std::string> impliedFolders;         // keys of the folders the files need
};

Expected expectedShape(const std::vector<RelativeName>& current) {
    Expected e;
    e.folders.emplace("", "");
    std::string_view lastFolder;  // the name before's: its folders are in already
    for (const RelativeName& name : current) {
        // A user's path is written only where nothing stands: whatever stands
        // there stays, so it never has to change its shape.
        if (!isUserOwned(name)) e.files.insert(name.key());
        const std::string& text = name.text();
        const std::string_view folder = folderOf(text);
        if (!folder.empty() && folder == lastFolder) continue;
        lastFolder = folder;
        for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
            std::string folder = text.substr(0, at);
            e.impliedFolders.insert(fileNameKey(folder));
            e.folders.emplace(fileNameKey(folder), folder);
        }
    }
    return e;
}

class ShapeCheck {
public:
    ShapeCheck(Platform& os, const InstallFolder& dir, const std::set<std::string>& goes)
        : os_(os), dir_(dir), goes_(goes) {}

    // The first thing in the folder's tree that the update would not remove.
    std::optional<std::string> staysInside(const std::string& folder) {
        std::optional<std::string> stays;
        auto stop = [&](const std::string& rel) {
            stays = rel;
            return WalkStep::Stop;
        };
        walkTree(
            os_.fs, dir_.inside(folder),
            [&](const std::string& rel, const FileInfo& info) {
                const std::string path = joinRelative(folder, rel);
                if (info.isLink || (!info.isFolder && !goes_.count(fileNameKey(path)))) return stop(path);
                return WalkStep::Next;
            },
            [&](const std::string& rel) { return stop(joinRelative(folder, rel)); });
        return stays;
    }
    bool goes(const std::string& rel) { return goes_.count(fileNameKey(rel)) > 0; }

private:
    Platform& os_;
    const InstallFolder& dir_;
    const std::set<std::string>& goes_;
};

Error folderBecomesFile(const std::string& folder, const std::string& obstacle) {
    return makeError(fillIn("%s: в новой версии %s — файл, а не папка, и этот путь мешает установке. Перенесите его "
                            "в другое место и запустите установку снова.",
                            {obstacle, folder}));
}

Error fileBecomesFolder(const std::string& file) {
    return makeError(fillIn("%s: в новой версии здесь папка, а этот файл мешает установке. Перенесите его в другое "
                            "место и запустите установку снова.",
                            file));
}

}  // namespace

ShapeChanges planShapeChanges(Platform& os, const InstallFolder& dir,
                              const std::optional<std::vector<RelativeName>>& previous,
                              const std::vector<RelativeName>& current) {
    ShapeChanges plan;
    Expected expected = expectedShape(current);
    // What the update removes before the extraction: the previous release's
    // files this one does not ship, the user's excepted.
    std::set<std::string> goes;
    if (previous)
        for (const RelativeName& name : *previous)
            if (!expected.files.count(name.key()) && !isUsersFile(os.fs, dir, name)) goes.insert(name.key());
    ShapeCheck check(os, dir, goes);
    // Each folder the release needs is listed once, parents first; a folder
    // its parent does not hold as a folder is not asked about (a fresh
    // install lists one folder, or none).
    std::set<std::string> present;  // keys of the folders that exist as folders
    for (const auto& [key, folder] : expected.folders) {
        if (!key.empty() && !present.count(fileNameKey(folderOf(folder)))) continue;
        auto entries = os.fs.list(key.empty() ? dir.text() : dir.inside(folder));
        if (!entries) continue;
        present.insert(key);
        for (const FolderEntry& e : *entries) {
            const std::string rel = joinRelative(folder, e.name);
            const std::string relKey = fileNameKey(rel);
            const bool isFolder = isRealFolder(e.info);
            Status obstacle;
            if (expected.files.count(relKey) && isFolder) {
                if (auto left = check.staysInside(rel)) obstacle = folderBecomesFile(rel, *left);
                plan.foldersBecomingFiles.push_back(rel);
            } else if (expected.files.count(relKey) && e.info.isLink) {
                obstacle = folderBecomesFile(rel, rel);
            } else if (expected.impliedFolders.count(relKey) && !e.info.isFolder && !check.goes(rel)) {
                obstacle = fileBecomesFolder(rel);
            }
            if (obstacle) {
                plan.obstacle = obstacle;
                return plan;
            }
        }
        plan.listings.keep(key, *entries);
    }
    plan.releaseFolders = std::move(expected.impliedFolders);
    return plan;
}

}  // namespace vantrel
