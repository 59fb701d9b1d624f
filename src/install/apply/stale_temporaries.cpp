#include "install/apply/stale_temporaries.h"

#include <algorithm>
#include <map>

#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/entry_removal.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"
#include "install/rules/writing_names.h"

namespace vantrel {
namespace {

// The writing suffix as fileNameKey gives it.
std::string suffixKey() { return toUpperAscii(kWritingSuffix); }

// Whether a key is a writing temporary (NAME.new, or NAME.N.new where NAME.new
// was taken) of one of the names in temporaries, and no name that is shipped
// itself.
bool isTemporaryOf(const std::string& key, const std::unordered_set<std::string>& temporaries,
                   const std::unordered_set<std::string>& shipped) {
    if (!endsInWritingSuffix(key) || shipped.count(key)) return false;
    if (temporaries.count(std::string(withoutWritingSuffix(key)))) return true;
    std::string_view numbered = withoutNumberedWritingSuffix(key);
    return !numbered.empty() && temporaries.count(std::string(numbered));
}

class Sweep {
public:
    Sweep(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& shipped) : fs_(fs), dir_(dir) {
        for (const RelativeName& name : shipped) {
            if (isUserOwned(name)) continue;
            const std::string key = name.key();
            (endsInWritingSuffix(key) ? shippedWriting_ : temporaries_).insert(key);
        }
    }
    void folder(const std::string& rel) {
        auto entries = fs_.list(dir_.inside(rel));
        if (!entries) return;
        for (const FolderEntry& e : *entries) {
            const std::string child = rel.empty() ? e.name : rel + "\\" + e.name;
            // A setup copy (uninstall.exe.new and the others) is a list of
            // what belongs to the installation, never a stale temporary: the
            // removal takes it as a copy, and keeps it while anything stays.
            if (rel.empty() && setupCopyKind(e.name)) continue;
            const std::string key = fileNameKey(child);
            if (e.info.isFolder && !e.info.isLink) folder(child);
            else if (isTemporaryOf(key, temporaries_, shippedWriting_))
                removeOwnTemporary(fs_, dir_.inside(child));
        }
    }

private:
    FileSystem& fs_;
    const InstallFolder& dir_;
    std::unordered_set<std::string> temporaries_;   // keys of the names whose NAME.new and NAME.N.new go
    std::unordered_set<std::string> shippedWriting_;
};

}  // namespace

std::unordered_set<std::string> shippedWritingNames(const std::vector<std::optional<RelativeName>>& names) {
    std::unordered_set<std::string> out;
    for (const auto& name : names)
        // A look at each name's last characters settles it for the usual payload: no key is made.
        if (name && endsInWritingSuffix(name->text())) out.insert(name->key());
    return out;
}

bool isStaleTemporary(const RelativeName& name, const std::unordered_set<std::string>& shippedWriting) {
    return !isUserOwned(name) && (shippedWriting.empty() || !shippedWriting.count(name.key() + suffixKey()));
}

void removeStaleTemporaries(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& shipped) {
    auto root = fs.stat(dir.text());
    if (!root || !root->isFolder || root->isLink) return;
    Sweep(fs, dir, shipped).folder("");
}

void removeTemporariesOf(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& names,
                         const std::unordered_set<std::string>& shipped) {
    // By folder, so that each is listed once.
    std::map<std::string, std::unordered_set<std::string>> byFolder;
    for (const RelativeName& name : names)
        if (!isUserOwned(name)) {
            const size_t last = name.text().rfind('\\');
            byFolder[last == std::string::npos ? "" : name.text().substr(0, last)].insert(name.key());
        }
    for (const auto& [rel, temporaries] : byFolder) {
        auto entries = fs.list(dir.inside(rel));
        if (!entries) continue;
        for (const FolderEntry& e : *entries) {
            if (e.info.isFolder || e.info.isLink) continue;
            const std::string child = rel.empty() ? e.name : rel + "\\" + e.name;
            if (rel.empty() && setupCopyKind(e.name)) continue;
            if (isTemporaryOf(fileNameKey(child), temporaries, shipped)) removeOwnTemporary(fs, dir.inside(child));
        }
    }
}

}  // namespace vantrel
