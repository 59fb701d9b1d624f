#include "install/apply/removal_progress.h"

#include "core/winpath.h"
#include "install/plan/owned_paths.h"
#include "install/rules/folder_walk.h"

namespace vantrel {
namespace {

RemovalProgress silent;

// Entries under folder at any depth; a link counts as one, never entered.
uint64_t entriesUnder(FileSystem& fs, const std::string& folder) {
    uint64_t count = 0;
    walkTree(fs, folder, [&](const std::string&, const FileInfo&) {
        ++count;
        return WalkStep::Next;
    });
    return count;
}

}  // namespace

RemovalProgress& silentRemovalProgress() { return silent; }

void RemovalMeter::preparing() { phase(RemovalPhase::Preparing); }

void RemovalMeter::waitingForOther() { phase(RemovalPhase::WaitingForOther); }

void RemovalMeter::planned(FileSystem& fs, const InstallFolder& dir, const std::vector<OwnedPath>& paths) {
    paths_ = &paths;
    ends_.clear();
    // The folders that hold the list's files: a few hundred for thousands of
    // files, and a release lists a folder's files together, so the search
    // from the latest one is short.
    std::vector<std::string> folders;
    uint64_t total = 0;
    for (const OwnedPath& owned : paths) {
        uint64_t steps = 1;
        if (owned.tree) steps += entriesUnder(fs, owned.path);
        if (!owned.tree) {
            std::string parent = winpath::parent(owned.path);
            auto known = folders.rbegin();
            while (known != folders.rend() && *known != parent) ++known;
            if (known == folders.rend()) folders.push_back(std::move(parent));
        }
        total += steps;
        ends_.push_back(total);
    }
    sweepSteps_ = folders.size();
    sweepStart_ = total;
    sweepFolders_ = swept_ = 0;
    next_ = 0;
    status_.done = 0;
    status_.total = total + sweepSteps_;
    path_ = dir.text();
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
    advanceTo(status_.done + 1);
}

void RemovalMeter::sweeping(size_t folders) {
    sweepFolders_ = folders;
    swept_ = 0;
    advanceTo(sweepStart_);
}

void RemovalMeter::swept(const std::string& folder) {
    path_ = folder;
    pathIsFile_ = false;
    ++swept_;
    if (sweepFolders_ == 0) return advanceTo(status_.done + 1);
    advanceTo(sweepStart_ + (swept_ >= sweepFolders_ ? sweepSteps_ : swept_ * sweepSteps_ / sweepFolders_));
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
    if (told_ && status_.phase == phase) return;
    status_.phase = phase;
    tellNow(nowMs());
}

void RemovalMeter::advanceTo(uint64_t done) {
    if (done > status_.total) done = status_.total;
    if (done > status_.done) status_.done = done;
    tellSoon();
}

void RemovalMeter::tellSoon() {
    const uint64_t now = nowMs();
    if (now - toldAt_ >= kIntervalMs) tellNow(now);
}

void RemovalMeter::tellNow(uint64_t now) {
    status_.folder = pathIsFile_ ? winpath::parent(path_) : path_;
    tell(status_);
    told_ = true;
    toldAt_ = now;
}

}  // namespace vantrel
