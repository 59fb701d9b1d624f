#include "install/apply/stale_temporaries.h"

#include <map>

#include "core/file_names.h"
#include "install/rules/entry_removal.h"
#include "install/rules/folder_walk.h"
#include "install/rules/setup_copies.h"
#include "install/rules/writing_names.h"

namespace vantrel {

namespace {

// Which names of the removal's list are temporaries to take: keyed at the
// first NAME.new the walk meets. A removal's folders hold none as a rule,
// and the 20,000 keys of a large release would be held beside the removal's
// own paths for nothing.
class ShippedTemporaries {
public:
    explicit ShippedTemporaries(const std::vector<RelativeName>& shipped) : shipped_(shipped) {}
    bool isTemporary(const std::string& key) {
        if (!endsInWritingSuffix(key)) return false;
        if (!keyed_) keyShipped();
        return isTemporaryOf(key, temporaries_, shippedWriting_);
    }

private:
    void keyShipped() {
        keyed_ = true;
        for (const RelativeName& name : shipped_) {
            if (isUserOwned(name)) continue;
            const std::string key = name.key();
            (endsInWritingSuffix(key) ? shippedWriting_ : temporaries_).insert(key);
        }
    }

    const std::vector<RelativeName>& shipped_;
    bool keyed_ = false;
    NameKeys temporaries_, shippedWriting_;  // the names whose NAME.new and NAME.N.new go; shipped NAME.new
};

}  // namespace

std::vector<std::string> removeStaleTemporaries(FileSystem& fs, const InstallFolder& dir,
                                                const std::vector<RelativeName>& shipped) {
    ShippedTemporaries temporaries(shipped);
    std::vector<std::string> standing;
    auto stands = [&](const std::string& rel, const FileInfo& info) {
        if (isPlainFile(info)) standing.push_back(rel);
    };
    walkTree(fs, dir.text(), [&](const std::string& rel, const FileInfo& info) {
        // A setup copy (uninstall.exe.new and the others) is a list of what
        // belongs to the installation, never a stale temporary: the removal
        // takes it as a copy, and keeps it while anything stays.
        if (rel.find('\\') == std::string::npos && setupCopyKind(rel)) {
            stands(rel, info);
            return WalkStep::PassOver;
        }
        if (isRealFolder(info)) return WalkStep::Next;
        const bool gone = temporaries.isTemporary(fileNameKey(rel)) && removeOwnTemporary(fs, dir.inside(rel));
        if (!gone) stands(rel, info);
        return WalkStep::Next;
    });
    return standing;
}

void removeTemporariesOf(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& names,
                         const NameKeys& shipped, const FolderListings& listed) {
    // By folder, so that each is listed once.
    std::map<std::string, NameKeys> byFolder;
    for (const RelativeName& name : names)
        if (!isUserOwned(name)) byFolder[std::string(folderOf(name.text()))].insert(name.key());
    for (const auto& [rel, temporaries] : byFolder) {
        std::optional<std::vector<FolderEntry>> entries = listed.find(fileNameKey(rel));
        if (!entries)
            if (auto fresh = fs.list(dir.inside(rel))) entries = std::move(*fresh);
        if (!entries) continue;
        for (const FolderEntry& e : *entries) {
            if (!isPlainFile(e.info)) continue;
            if (rel.empty() && setupCopyKind(e.name)) continue;
            const std::string child = joinRelative(rel, e.name);
            if (isTemporaryOf(fileNameKey(child), temporaries, shipped)) removeOwnTemporary(fs, dir.inside(child));
        }
    }
}

}  // namespace vantrel
