#include "install/removal_progress.h"

#include "core/file_names.h"
#include "core/winpath.h"
#include "install/removal.h"

namespace vantrel {
namespace {

RemovalProgress silent;

// Counts, under folder and at any depth, the entries (a link as one, never
// entered) and the folders other than links; folder itself is not counted.
struct Count {
    uint64_t entries = 0, folders = 0;
};
void countUnder(FileSystem& fs, const std::string& folder, const std::vector<std::string>& skipped, Count& count) {
    auto entries = fs.list(folder);
    if (!entries) return;
    count.entries += entries->size();
    for (const FolderEntry& e : *entries) {
        if (!e.info.isFolder || e.info.isLink) continue;
        std::string child = winpath::join({folder, e.name});
        bool skip = false;
        for (const std::string& tree : skipped) skip = skip || sameFileName(tree, child);
        if (skip) continue;
        ++count.folders;
        countUnder(fs, child, skipped, count);
    }
}

bool isRealFolder(FileSystem& fs, const std::string& path) {
    auto info = fs.stat(path);
    return info && info->isFolder && !info->isLink;
}

}  // namespace

RemovalProgress& silentRemovalProgress() { return silent; }

void RemovalMeter::preparing() { phase(RemovalPhase::Preparing); }

void RemovalMeter::waitingForOther() { phase(RemovalPhase::WaitingForOther); }

void RemovalMeter::planned(FileSystem& fs, const std::string& dir, const std::vector<OwnedPath>& paths) {
    paths_ = &paths;
    ends_.clear();
    std::vector<std::string> trees;
    uint64_t total = 0;
    for (const OwnedPath& owned : paths) {
        Count tree;
        if (owned.tree) trees.push_back(owned.path);
        if (owned.tree && isRealFolder(fs, owned.path)) countUnder(fs, owned.path, {}, tree);
        total += 1 + tree.entries;
        ends_.push_back(total);
    }
    // The sweep looks at dir and every folder in it but those of the trees, gone by then.
    Count sweep;
    if (isRealFolder(fs, dir)) {
        countUnder(fs, dir, trees, sweep);
        total += 1 + sweep.folders;
    }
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
    for (size_t i = next_; paths_ && i < paths_->size(); ++i) {
        if ((*paths_)[i].path != path) continue;
        next_ = i + 1;
        advanceTo(ends_[i]);
        return;
    }
    // A path not found from next_ onward still counts as one step, and next_ stays put.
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
    tellNow(nowMs());
}

void RemovalMeter::phase(RemovalPhase phase) {
    // told_ lets the very first Preparing through, which equals the initial phase.
    if (told_ && status_.phase == phase) return;
    status_.phase = phase;
    tellNow(nowMs());
}

void RemovalMeter::advanceTo(uint64_t done) {
    if (done > status_.total) done = status_.total;
    // Entries beyond a tree's counted number may already have passed its end mark, so a lower
    // target is ignored.
    if (done > status_.done) status_.done = done;
    tellSoon();
}

void RemovalMeter::tellSoon() {
    const uint64_t now = nowMs();
    // A status held back here is not queued: the next step or phase change carries the newer
    // state.
    if (now - toldAt_ >= kIntervalMs) tellNow(now);
}

void RemovalMeter::tellNow(uint64_t now) {
    status_.folder = pathIsFile_ ? winpath::parent(path_) : path_;
    tell(status_);
    told_ = true;
    toldAt_ = now;
}

}  // namespace vantrel
