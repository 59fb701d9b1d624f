#include "install/removal.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>

#include "core/text.h"
#include "core/winpath.h"
#include "core/zip_reader.h"
#include "install/names.h"
#include "install/file_writes.h"
#include "install/linked_folders.h"
#include "install/location.h"
#include "install/processes.h"
#include "install/product.h"
#include "install/removal_list.h"
#include "install/setup_copies.h"
#include "install/shortcuts.h"
#include "install/stale_temporaries.h"

namespace vantrel {
namespace {

constexpr size_t kNamedFailures = 5;


class OwnedPathCollector {
public:
    explicit OwnedPathCollector(const InstallFolder& dir) : dir_(dir) {}
    void add(const RelativeName& name, bool tree) {
        if (!seen_.insert(name.key()).second) return;
        paths_.push_back({dir_.inside(name), tree, name});
    }
    // The product's own paths: "data/" is a tree.
    void add(std::string_view productPath) {
        const bool tree = productPath.back() == '/';
        add(*RelativeName::of(productPath), tree);
    }
    std::vector<OwnedPath> take() { return std::move(paths_); }

private:
    const InstallFolder& dir_;
    std::set<std::string> seen_;
    std::vector<OwnedPath> paths_;
};

// Folders in walk order: a folder before its content, names in byte order,
// links never entered.
void collectFolders(FileSystem& fs, const std::string& folder, std::vector<std::string>& out) {
    out.push_back(folder);
    auto entries = fs.list(folder);
    if (!entries) return;
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& e : *entries)
        if (e.info.isFolder && !e.info.isLink) collectFolders(fs, winpath::join({folder, e.name}), out);
}

uint64_t treeBytes(FileSystem& fs, const std::string& folder) {
    auto root = fs.stat(folder);
    if (!root || !root->isFolder || root->isLink) return 0;
    std::vector<std::string> folders;
    collectFolders(fs, folder, folders);
    uint64_t total = 0;
    for (auto& f : folders) {
        auto entries = fs.list(f);
        if (!entries) continue;
        for (auto& e : *entries)
            if (!e.info.isFolder) total += e.info.size;
    }
    return total;
}

}  // namespace

std::vector<OwnedPath> ownedEntries(const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                                    const std::vector<std::string>& setupCopies) {
    OwnedPathCollector collector(dir);
    for (const RelativeName& name : shipped)
        if (!keepData || !isUserOwned(name)) collector.add(name, false);
    for (const char* name : product::kUpdaterFiles) collector.add(name);
    if (!keepData)
        for (std::string_view name : product::kUserOwned) collector.add(name);
    for (const std::string& name : setupCopies) collector.add(name);
    collector.add(product::kUninstallerName);
    std::vector<OwnedPath> owned = collector.take();
    // What finds the installation goes last, so that a removal killed
    // half-way can be run again from Windows' list of programs: Vantrel.exe
    // (which makes a folder an installation), then the setup copies (the
    // lists of what belongs to it), uninstall.exe (what that list starts)
    // the very last.
    auto rank = [](const OwnedPath& p) {
        if (p.name.text().find('\\') != std::string::npos) return 0;
        if (sameFileName(p.name.text(), product::kMainExe)) return 1;
        auto copy = setupCopyKind(p.name.text());
        return !copy ? 0 : *copy == SetupCopy::Installed ? 3 : 2;
    };
    std::stable_sort(owned.begin(), owned.end(), [&](const OwnedPath& a, const OwnedPath& b) { return rank(a) < rank(b); });
    return owned;
}

std::vector<OwnedPath> ownedEntries(std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData) {
    auto archive = ZipArchive::open(payload);
    return ownedEntries(archive ? payloadFiles(*archive) : std::vector<RelativeName>{}, dir, keepData, {});
}

std::vector<std::string> ownedPaths(std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData) {
    std::vector<std::string> paths;
    for (OwnedPath& owned : ownedEntries(payload, dir, keepData)) paths.push_back(std::move(owned.path));
    return paths;
}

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

bool isRemovableFolder(const std::string& dir) {
    return !dir.empty() && winpath::isAbsolute(dir) && !winpath::isRoot(winpath::clean(dir));
}

Status uninstall(Platform& os, std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData) {
    auto archive = ZipArchive::open(payload);
    return uninstall(os, archive ? payloadFiles(*archive) : std::vector<RelativeName>{}, dir, keepData);
}

namespace {

// Whether two spellings name one folder: decided by what the folders are
// (the same folder through another drive letter, a share or a mount point is
// one), and by the spelling only where either cannot be opened.
bool sameFolder(Platform& os, const std::string& a, const std::string& b) {
    if (sameFileName(a, b)) return true;
    auto first = os.fs.identity(a);
    auto second = first ? os.fs.identity(b) : std::nullopt;
    return first && second && *first == *second;
}

// Whether the registration and the shortcuts go with dir: they belong to the
// recorded installation, so they go with this folder only, or when the
// recorded one is gone too; a copied folder or an older installation never
// takes another installation's entry with it.
bool ownsRegistration(Platform& os, const InstallFolder& dir) {
    std::string recorded = recordedInstallation(os);
    return recorded.empty() || sameFolder(os, canonicalFolder(os, recorded), dir.text());
}

void unregister(Platform& os) {
    deleteUninstallKey(os.registry);
    os.fs.removeOne(winpath::join({startMenuDir(os), product::kShortcutName}));
    os.fs.removeOne(winpath::join({desktopDir(os), product::kShortcutName}));
}

// Whether a program file of the listed releases (not the user's data, not a
// setup copy) is still in dir.
bool programFileLeft(FileSystem& fs, const InstallFolder& dir, bool keepData, const std::vector<RelativeName>& shipped) {
    for (const std::string& rel : programFilesLeft(fs, dir, keepData, {shipped})) {
        if (setupCopyKind(rel)) continue;
        auto name = RelativeName::of(rel);
        if (!name || !isUserOwned(*name)) return true;
    }
    return false;
}

}  // namespace

Status uninstall(Platform& os, const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                 RemovalProgress& progress, Starter starter) {
    // A removal's folder is refused as such where it is resolved; an install's
    // may be a drive's root, whose content no removal may take.
    if (!isRemovableFolder(dir.text()))
        return makeError("папка установки не указана или не подходит для удаления: «" + dir.text() + "»");
    stopRunning(os, dir);
    const std::vector<OwnedPath> owned = ownedEntries(shipped, dir, keepData, setupCopiesIn(os.fs, dir));
    progress.planned(os.fs, dir, owned);
    // uninstall.exe, the last of them, is what the registration starts: it
    // goes only once nothing else of the installation is left, right before
    // the registration, so that running the uninstall again finishes the job
    // wherever this one stops.
    const OwnedPath& uninstaller = owned.back();
    std::vector<std::string> failed;
    std::vector<std::string> held;  // setup copies a starter in the installation may run from
    bool programFileStayed = false;  // the user's data that stays is no reason to keep the installation
    LinkedFolders linked(os.fs);
    bool swept = false;
    for (const auto& [path, tree, name] : std::span(owned).first(owned.size() - 1)) {
        const std::string& rel = name.text();
        if (setupCopyKind(rel) && !swept) {
            // Before the lists go: the temporaries, then a look at what is
            // left. A delete may report success over a file that stays (Wine
            // does, for one that cannot be unlinked): what stays is looked at.
            removeStaleTemporaries(os.fs, dir, shipped);
            swept = true;
            programFileStayed = programFileStayed || programFileLeft(os.fs, dir, keepData, shipped);
        }
        // Once a program file stayed, the lists that name it stay with it.
        if (programFileStayed && setupCopyKind(rel)) continue;
        if (keepData && isAliasOfUserFile(os.fs, dir, name)) continue;
        // What lies behind a link or junction belongs to wherever it points.
        if (linked.anyBetween(dir, path)) continue;
        const bool stayed = (tree ? os.fs.removeAll(path, &progress) : removeFileEntry(os.fs, path)).has_value();
        progress.removed(path);
        if (!stayed) continue;
        // The starter's file, it may be (set aside or not): decided below.
        if (starter == Starter::InInstallation && setupCopyKind(rel)) {
            held.push_back(rel);
            continue;
        }
        failed.push_back(rel);
        programFileStayed = programFileStayed || !isUserOwned(name);
    }
    // The starter runs from one file; a second copy that cannot go is what
    // another uninstaller, still at its question, runs from. That one keeps
    // the installation, as any program file that stays: its own removal
    // finishes the job once it is answered.
    if (held.size() > 1) {
        failed.insert(failed.end(), held.begin(), held.end());
        programFileStayed = true;
    }
    if (!swept) removeStaleTemporaries(os.fs, dir, shipped);
    removeEmptyDirs(os.fs, dir, keepData, progress);  // dir itself stays while uninstall.exe does
    std::vector<std::string> left = programFilesLeft(os.fs, dir, keepData, {shipped});
    // A temporary the sweep could not take (a file held open) is part of the
    // installation like any program file: named in the report, and it keeps
    // the installation findable so that the uninstall run again takes it.
    // uninstall.exe is dealt with below, a starter's own copy once it has ended.
    std::erase_if(left, [&](const std::string& rel) {
        const auto copy = setupCopyKind(rel);
        return copy == SetupCopy::Installed || (copy && starter == Starter::InInstallation);
    });
    // So is a file a delete reported gone that stayed: the report names
    // what is left and not named yet (a file inside a named folder is).
    for (const std::string& rel : left) {
        if (setupCopyKind(rel)) continue;
        const bool named = std::any_of(failed.begin(), failed.end(), [&](const std::string& f) {
            return sameFileName(f, rel) || fileNameKey(rel).starts_with(fileNameKey(f) + "\\");
        });
        if (!named) failed.push_back(rel);
    }
    if (!programFileStayed && left.empty()) {
        const bool registered = ownsRegistration(os, dir);
        const bool uninstallerStayed = removeFileEntry(os.fs, uninstaller.path).has_value();
        // uninstall.exe that stays is the starter's file only when no other copy is.
        if (uninstallerStayed && !(starter == Starter::InInstallation && held.empty())) {
            failed.push_back(uninstaller.name.text());
        } else {
            // A starter in the installation ends only once told how this
            // went, and its file only then can go: by then nothing may find
            // the installation.
            if (registered) unregister(os);
            if (starter == Starter::Elsewhere) os.fs.removeOne(dir.text());  // empty now, unless the user's data stays in it
        }
    }
    progress.removed(uninstaller.path);
    if (failed.empty()) return std::nullopt;
    return makeError("не удалось удалить: " + namesForReport(std::move(failed)));
}

void finishRemoval(Platform& os, const InstallFolder& dir) {
    // The image of a process that has just ended may be let go a moment
    // after its end is signalled.
    constexpr int kTries = 20;
    constexpr uint32_t kPauseMs = 50;
    for (const std::string& name : setupCopiesIn(os.fs, dir)) {
        const std::string path = dir.inside(name);
        for (int tries = 1; removeFileEntry(os.fs, path) && tries < kTries; ++tries) os.clock.sleepMs(kPauseMs);
    }
    os.fs.removeOne(dir.text());  // empty now, unless the user's data stays in it
}

std::string namesForReport(std::vector<std::string> names) {
    if (names.size() > kNamedFailures) {
        names.resize(kNamedFailures);
        names.push_back("…");
    }
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? ", " : "") + names[i];
    return joined;
}

namespace {

// Folders of the program in walk order, as collectFolders: a kept user path
// (data, runtime) is neither collected nor entered, since its empty folders
// are the user's (a venv's Include, a git clone's refs\heads) and taking
// them corrupts what the user chose to keep.
void collectProgramFolders(FileSystem& fs, const InstallFolder& dir, const std::string& rel,
                           std::vector<std::string>& out) {
    const std::string folder = rel.empty() ? dir.text() : dir.inside(rel);
    out.push_back(folder);
    auto entries = fs.list(folder);
    if (!entries) return;
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& e : *entries) {
        if (!e.info.isFolder || e.info.isLink) continue;
        std::string path = rel.empty() ? e.name : rel + "\\" + e.name;
        auto name = RelativeName::of(path);
        // A name no rule can read was never the installation's: left as a kept path is.
        if (!name || isUserOwned(*name)) continue;
        collectProgramFolders(fs, dir, path, out);
    }
}

void removeEmptyFolders(FileSystem& fs, const std::string& top, RemovalProgress& progress,
                        const InstallFolder* keptIn = nullptr) {
    auto root = fs.stat(top);
    if (!root || !root->isFolder || root->isLink) return;
    std::vector<std::string> folders;
    if (keptIn)
        collectProgramFolders(fs, *keptIn, "", folders);
    else
        collectFolders(fs, top, folders);
    progress.sweeping(folders.size());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        fs.removeOne(*it);
        progress.swept(*it);
    }
}

}  // namespace

void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, bool keepData, RemovalProgress& progress) {
    removeEmptyFolders(fs, dir.text(), progress, keepData ? &dir : nullptr);
}

void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, std::string_view folder) {
    removeEmptyFolders(fs, dir.inside(folder), silentRemovalProgress());
}

double dataSizeGB(FileSystem& fs, const InstallFolder& dir) {
    int64_t total = 0;
    for (const char* name : {"data", "runtime"}) total += int64_t(treeBytes(fs, dir.inside(name)));
    return double(total) / double(uint64_t(1) << 30);
}

void deleteUninstallKey(Registry& registry) { registry.deleteKey(product::kUninstallKey); }

}  // namespace vantrel
