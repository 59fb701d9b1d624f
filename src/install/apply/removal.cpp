#include "install/apply/removal.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>

#include "core/text.h"
#include "core/winpath.h"
#include "core/zip_reader.h"
#include "install/apply/file_writes.h"
#include "install/apply/stale_temporaries.h"
#include "install/detect/location.h"
#include "install/detect/processes.h"
#include "install/plan/removal_list.h"
#include "install/registration/shortcuts.h"
#include "install/registration/uninstall_entry.h"
#include "install/rules/folder_walk.h"
#include "install/rules/linked_folders.h"
#include "install/rules/names.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

constexpr size_t kNamedFailures = 5;


uint64_t treeBytes(FileSystem& fs, const std::string& folder) {
    uint64_t total = 0;
    walkTree(fs, folder, [&](const std::string&, const FileInfo& info) {
        if (!info.isFolder) total += info.size;
        return WalkStep::Next;
    });
    return total;
}

}  // namespace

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

// The folders of the tree at dir in walk order, dir first. With keepData a
// kept user path (data, runtime) is neither collected nor entered, since its
// empty folders are the user's (a venv's Include, a git clone's refs\heads)
// and taking them corrupts what the user chose to keep; nor is a name no rule
// can read, which was never the installation's.
std::vector<std::string> sweptFolders(FileSystem& fs, const InstallFolder& dir, bool keepData) {
    if (!isRealFolder(fs, dir.text())) return {};
    std::vector<std::string> folders{dir.text()};
    walkTree(fs, dir.text(), [&](const std::string& rel, const FileInfo& info) {
        if (!isRealFolder(info)) return WalkStep::Next;
        if (keepData) {
            auto name = RelativeName::of(rel);
            if (!name || isUserOwned(*name)) return WalkStep::PassOver;
        }
        folders.push_back(dir.inside(rel));
        return WalkStep::Next;
    });
    return folders;
}

}  // namespace

void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, bool keepData, RemovalProgress& progress) {
    const std::vector<std::string> folders = sweptFolders(fs, dir, keepData);
    if (folders.empty()) return;
    progress.sweeping(folders.size());
    removeEmptyFolders(fs, folders, [&](const std::string& folder) { progress.swept(folder); });
}

double dataSizeGB(FileSystem& fs, const InstallFolder& dir) {
    int64_t total = 0;
    for (const char* name : {"data", "runtime"}) total += int64_t(treeBytes(fs, dir.inside(name)));
    return double(total) / double(uint64_t(1) << 30);
}

}  // namespace vantrel
