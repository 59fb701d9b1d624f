#include "install/removal_progress.h"

#include <set>

#include "core/file_names.h"
#include "core/winpath.h"
#include "install/removal.h"

namespace vantrel {
namespace {

RemovalProgress silent;

// Entries under folder, at any depth; a link counts as one and is not entered.
uint64_t entriesUnder(FileSystem& fs, const std::string& folder) {
    auto entries = fs.list(folder);
    if (!entries) return 0;
    uint64_t count = entries->size();
    for (const FolderEntry& e : *entries)
        if (e.info.isFolder && !e.info.isLink) count += entriesUnder(fs, winpath::join({folder, e.name}));
    return count;
}

// Folders the sweep will look at: folder and those under it, except links and
// the trees that go before the sweep comes.
uint64_t foldersToSweep(FileSystem& fs, const std::string& folder, const std::set<std::string>& trees) {
    auto entries = fs.list(folder);
    if (!entries) return 1;
    uint64_t count = 1;
    for (const FolderEntry& e : *entries) {
        if (!e.info.isFolder || e.info.isLink) continue;
        std::string child = winpath::join({folder, e.name});
        if (!trees.count(fileNameKey(child))) count += foldersToSweep(fs, child, trees);
    }
    return count;
}

bool isRealFolder(FileSystem& fs, const std::string& path) {
    auto info = fs.stat(path);
    return info && info->isFolder && !info->isLink;
}

}  // namespace

RemovalProgress& silentRemovalProgress() { return silent; }

RemovalMeter::RemovalMeter(Tell tell, Clock nowMs) : tell_(std::move(tell)), now_(std::move(nowMs)) {}

void RemovalMeter::preparing() { phase(RemovalPhase::Preparing); }

void RemovalMeter::waitingForOther() { phase(RemovalPhase::WaitingForOther); }

void RemovalMeter::planned(FileSystem& fs, const std::string& dir, const std::vector<OwnedPath>& paths) {
    std::set<std::string> trees;
    paths_.clear();
    ends_.clear();
    uint64_t total = 0;
    for (const OwnedPath& owned : paths) {
        uint64_t steps = 1;
        if (owned.tree) {
            trees.insert(fileNameKey(owned.path));
            if (isRealFolder(fs, owned.path)) steps += entriesUnder(fs, owned.path);
        }
        total += steps;
        paths_.push_back(owned.path);
        ends_.push_back(total);
    }
    if (isRealFolder(fs, dir)) total += foldersToSweep(fs, dir, trees);
    next_ = 0;
    status_.done = 0;
    status_.total = total;
    path_ = dir;
    pathIsFile_ = false;
    phase(RemovalPhase::Removing);
}

void RemovalMeter::removed(const std::string& path) {
    path_ = path;
    pathIsFile_ = true;
    // Usually the very next path; one the removal passed over (behind a link,
    // the user's own) is skipped here too.
    for (size_t i = next_; i < paths_.size(); ++i) {
        if (paths_[i] != path) continue;
        next_ = i + 1;
        advanceTo(ends_[i]);
        return;
    }
    advanceTo(status_.done + 1);
}

void RemovalMeter::swept(const std::string& folder) {
    path_ = folder;
    pathIsFile_ = false;
    advanceTo(status_.done + 1);
}

void RemovalMeter::entering(const std::string& folder) {
    path_ = folder;
    pathIsFile_ = false;
}

void RemovalMeter::dealtWith() { advanceTo(status_.done + 1); }

void RemovalMeter::finished() {
    status_.done = status_.total;
    status_.phase = RemovalPhase::Done;
    tellNow(now_());
}

void RemovalMeter::phase(RemovalPhase phase) {
    if (told_ && status_.phase == phase) return;
    status_.phase = phase;
    tellNow(now_());
}

void RemovalMeter::advanceTo(uint64_t done) {
    if (done > status_.total) done = status_.total;
    if (done > status_.done) status_.done = done;
    tellSoon();
}

void RemovalMeter::tellSoon() {
    const uint64_t now = now_();
    if (now - toldAt_ >= kIntervalMs) tellNow(now);
}

void RemovalMeter::tellNow(uint64_t now) {
    status_.folder = pathIsFile_ ? winpath::parent(path_) : path_;
    tell_(status_);
    told_ = true;
    toldAt_ = now;
}

}  // namespace vantrel
