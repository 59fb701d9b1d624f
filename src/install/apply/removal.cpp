#include "install/apply/removal.h"

#include <algorithm>
#include <span>

#include "core/text.h"
#include "core/winpath.h"
#include "install/apply/folder_sweep.h"
#include "install/apply/stale_temporaries.h"
#include "install/detect/location.h"
#include "install/detect/processes.h"
#include "install/plan/removal_list.h"
#include "install/registration/shortcuts.h"
#include "install/registration/uninstall_entry.h"
#include "install/rules/folder_refusals.h"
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

// Whether one of the files a walk found is a program file of the listed
// releases (not the user's data, not a setup copy).
bool programFileAmong(FileSystem& fs, const InstallFolder& dir, const std::vector<std::string>& files,
                      const std::vector<RelativeName>& shipped) {
    for (const std::string& rel : programFilesAmong(fs, dir, files, {shipped})) {
        if (setupCopyKind(rel)) continue;
        auto name = RelativeName::of(rel);
        if (!name || !isUserOwned(*name)) return true;
    }
    return false;
}

// One removal as it runs: the owned paths taken in order, the two walks of
// the installation (the temporaries' sweep before the lists go, the empty
// folders' sweep at the end), what stayed, and uninstall.exe last.
class RemovalRun {
public:
    RemovalRun(Platform& os, const RemovalRequest& request, RemovalProgress& progress)
        : os_(os), request_(request), dir_(request.dir), progress_(progress), linked_(os.fs) {}

    RemovalResult run() {
        stopRunning(os_, dir_);
        const std::vector<std::string> files = takeOwnedPaths();
        RemovalResult result;
        if (!failed_.empty()) result.error = makeError("не удалось удалить: " + namesForReport(std::move(failed_)));
        result.left = stayedForReport(files);
        return result;
    }

private:
    bool startsHere() const { return request_.starter == Starter::InInstallation; }

    // All that the owned paths are held for (a path and a name per file of
    // the release): taking them, the sweeps, uninstall.exe. They are freed
    // on return, before the report's look reads another list. Returns the
    // files the last walk met.
    std::vector<std::string> takeOwnedPaths() {
        const std::vector<OwnedPath> owned =
            ownedEntries(request_.shipped, dir_, request_.keepData, setupCopiesIn(os_.fs, dir_));
        progress_.planned(os_.fs, dir_, owned);
        for (const OwnedPath& path : std::span(owned).first(owned.size() - 1)) take(path);
        settleHeldCopies();
        if (!swept_) sweepTemporaries();
        std::vector<std::string> files = sweepEmptyFolders(os_.fs, dir_, request_.keepData, progress_);
        nameWhatStayed(programFilesAmong(os_.fs, dir_, files, {request_.shipped}));
        // uninstall.exe, the last of them, is what the registration starts: it
        // goes only once nothing else of the installation is left, right before
        // the registration, so that running the uninstall again finishes the job
        // wherever this one stops.
        uninstallerGone_ = !programFileStayed_ && left_.empty() && removeUninstaller(owned.back());
        progress_.removed(owned.back().path);
        return files;
    }

    void take(const OwnedPath& owned) {
        const auto& [path, tree, name] = owned;
        const bool copy = setupCopyKind(name.text()).has_value();
        if (copy && !swept_) {
            // Before the lists go: the temporaries, then a look at what is
            // left. A delete may report success over a file that stays (Wine
            // does, for one that cannot be unlinked): what stays is looked at.
            const std::vector<std::string> standing = sweepTemporaries();
            programFileStayed_ = programFileStayed_ || programFileAmong(os_.fs, dir_, standing, request_.shipped);
        }
        // Once a program file stayed, the lists that name it stay with it.
        if (programFileStayed_ && copy) return;
        if (request_.keepData && isAliasOfUserFile(os_.fs, dir_, name)) return;
        // What lies behind a link or junction belongs to wherever it points.
        if (linked_.anyBetween(dir_, path)) return;
        const bool stayed = (tree ? os_.fs.removeAll(path, &progress_) : removeFileEntry(os_.fs, path)).has_value();
        progress_.removed(path);
        if (!stayed) return;
        // The starter's file, it may be (set aside or not): decided below.
        if (startsHere() && copy) {
            held_.push_back(name.text());
            return;
        }
        failed_.push_back(name.text());
        programFileStayed_ = programFileStayed_ || !isUserOwned(name);
    }

    // The temporaries' sweep, whose walk also tells which files still stand.
    std::vector<std::string> sweepTemporaries() {
        swept_ = true;
        std::vector<std::string> standing = removeStaleTemporaries(os_.fs, dir_, request_.shipped);
        std::erase_if(standing, [&](const std::string& rel) {
            return !isLookedAtName(rel, request_.keepData);
        });
        return standing;
    }

    // The starter runs from one file; a second copy that cannot go is what
    // another uninstaller, still at its question, runs from. That one keeps
    // the installation, as any program file that stays: its own removal
    // finishes the job once it is answered.
    void settleHeldCopies() {
        if (held_.size() <= 1) return;
        failed_.insert(failed_.end(), held_.begin(), held_.end());
        programFileStayed_ = true;
    }

    void nameWhatStayed(std::vector<std::string> left) {
        // A temporary the sweep could not take (a file held open) is part of the
        // installation like any program file: named in the report, and it keeps
        // the installation findable so that the uninstall run again takes it.
        // uninstall.exe is dealt with below, a starter's own copy once it has ended.
        std::erase_if(left, [&](const std::string& rel) {
            const auto copy = setupCopyKind(rel);
            return copy == SetupCopy::Installed || (copy && startsHere());
        });
        // So is a file a delete reported gone that stayed: the report names
        // what is left and not named yet (a file inside a named folder is).
        for (const std::string& rel : left) {
            if (setupCopyKind(rel)) continue;
            const bool named = std::any_of(failed_.begin(), failed_.end(), [&](const std::string& f) {
                return sameFileName(f, rel) || fileNameKey(rel).starts_with(fileNameKey(f) + "\\");
            });
            if (!named) failed_.push_back(rel);
        }
        left_ = std::move(left);
    }

    // True when uninstall.exe went (or is the starter's, which goes once it has ended).
    bool removeUninstaller(const OwnedPath& uninstaller) {
        const bool registered = ownsRegistration(os_, dir_);
        const bool stayed = removeFileEntry(os_.fs, uninstaller.path).has_value();
        // uninstall.exe that stays is the starter's file only when no other copy is.
        if (stayed && !(startsHere() && held_.empty())) {
            failed_.push_back(uninstaller.name.text());
            return false;
        }
        // A starter in the installation ends only once told how this
        // went, and its file only then can go: by then nothing may find
        // the installation.
        if (registered) unregister(os_);
        if (!startsHere()) os_.fs.removeOne(dir_.text());  // empty now, unless the user's data stays in it
        return !stayed;
    }

    // The program files of every release the caller named that the last walk
    // met, less uninstall.exe when it went after that walk (one look at it:
    // a delete may report success over a file that stays).
    std::vector<std::string> stayedForReport(const std::vector<std::string>& files) {
        const std::vector<RelativeName> alsoReported = archiveFiles(request_.alsoReported);
        std::vector<std::string> left = programFilesAmong(os_.fs, dir_, files, {request_.shipped, alsoReported});
        if (uninstallerGone_ && !os_.fs.stat(dir_.inside(product::kUninstallerName)))
            std::erase_if(left, [](const std::string& rel) { return setupCopyKind(rel) == SetupCopy::Installed; });
        return left;
    }

    Platform& os_;
    const RemovalRequest& request_;
    const InstallFolder& dir_;
    RemovalProgress& progress_;
    LinkedFolders linked_;
    std::vector<std::string> failed_;
    std::vector<std::string> held_;  // setup copies a starter in the installation may run from
    std::vector<std::string> left_;  // program files the last walk met, as the error names them
    bool programFileStayed_ = false;  // the user's data that stays is no reason to keep the installation
    bool swept_ = false;
    bool uninstallerGone_ = false;  // uninstall.exe went after the last walk met it
};

}  // namespace

RemovalResult removeInstallation(Platform& os, const RemovalRequest& request, RemovalProgress& progress) {
    // A removal's folder is refused as such where it is resolved; an install's
    // may be a drive's root, whose content no removal may take.
    if (!isRemovableFolder(request.dir.text()))
        return {makeError(refusalLine(FolderRefusal::Unremovable, request.dir.text())), {}};
    return RemovalRun(os, request, progress).run();
}

Status uninstall(Platform& os, const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                 RemovalProgress& progress, Starter starter) {
    return removeInstallation(os, {shipped, dir, keepData, starter}, progress).error;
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

double dataSizeGB(FileSystem& fs, const InstallFolder& dir) {
    int64_t total = 0;
    for (const char* name : {"data", "runtime"}) total += int64_t(treeBytes(fs, dir.inside(name)));
    return double(total) / double(uint64_t(1) << 30);
}

}  // namespace vantrel
