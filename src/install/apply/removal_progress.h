#pragma once
// How far a removal has got: what the removal tells while it runs, and the
// meter that turns it into what its window shows. No Windows calls here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "os/file_system.h"

namespace vantrel {

struct OwnedPath;

// Told by the removal, on the thread that removes. Every call may be ignored:
// this base tells nobody (the quiet removal's).
class RemovalProgress : public TreeRemovalWatcher {
public:
    // Waiting for our turn: the lock, the starter, the list of what goes.
    virtual void preparing() {}
    // Another install or removal holds the operation lock.
    virtual void waitingForOther() {}
    // Before the first removal: the paths that go, inside dir. The list
    // outlives the removal's calls that follow.
    virtual void planned(FileSystem&, const InstallFolder& /*dir*/, const std::vector<OwnedPath>&) {}
    // One path of the list dealt with (removed, missing, or left where it resisted).
    virtual void removed(const std::string& /*path*/) {}
    // The final sweep of empty folders looks at this many folders now.
    virtual void sweeping(size_t /*folders*/) {}
    // One folder of that sweep dealt with.
    virtual void swept(const std::string& /*folder*/) {}
    // Inside a tree that goes (data, runtime): see TreeRemovalWatcher.
    void entering(const std::string&) override {}
    void dealtWith() override {}
};

// The progress that tells nobody.
RemovalProgress& silentRemovalProgress();

enum class RemovalPhase {
    Preparing,        // our turn comes: the starter ends, the list is read
    WaitingForOther,  // another install or removal runs first
    Removing,         // done of total steps, folder being emptied
    Done,             // the bar full; the window goes
};

struct RemovalStatus {
    RemovalPhase phase = RemovalPhase::Preparing;
    uint64_t done = 0;
    uint64_t total = 0;
    std::string folder;
    bool operator==(const RemovalStatus&) const = default;
};

// Counts the removal's steps and tells where it stands, never backwards.
//
// A step is one path of the list (a file, whether it was there or not) or one
// entry inside a tree that goes with everything in it (data and runtime when
// the user's data goes; the tree's own folder too), counted by a walk of that
// tree before the first removal (listing only, links never entered). The
// final sweep of empty folders gets as many steps as the list has folders to
// hold its files; the folders it really looks at (the user's kept ones too,
// known only once it starts) share them out evenly. A tree that holds fewer
// or more entries than were counted is made exact again at the next path of
// the list, never above the total, and the end fills the bar.
//
// Tells at most one status per 100 ms of nowMs while steps go on (a window
// would gain nothing from more), and at once on every change of phase.
class RemovalMeter : public RemovalProgress {
public:
    static constexpr uint64_t kIntervalMs = 100;

    RemovalMeter() = default;

    void preparing() override;
    void waitingForOther() override;
    void planned(FileSystem& fs, const InstallFolder& dir, const std::vector<OwnedPath>& paths) override;
    void removed(const std::string& path) override;
    void sweeping(size_t folders) override;
    void swept(const std::string& folder) override;
    void entering(const std::string& folder) override;
    void dealtWith() override;
    // The removal has ended, whatever it did: the bar full.
    void finished();

protected:
    // Where the status goes (a window), and the time in milliseconds, never going back.
    virtual void tell(const RemovalStatus& status) = 0;
    virtual uint64_t nowMs() = 0;

private:
    void phase(RemovalPhase phase);
    void advanceTo(uint64_t done);
    void tellSoon();
    void tellNow(uint64_t now);

    RemovalStatus status_;
    bool told_ = false;
    uint64_t toldAt_ = 0;
    // The list's paths in order, the count of steps at the end of each, and
    // the first path not dealt with yet.
    const std::vector<OwnedPath>* paths_ = nullptr;
    std::vector<uint64_t> ends_;
    size_t next_ = 0;
    // The sweep's steps, where they start, and the folders it looks at.
    uint64_t sweepSteps_ = 0, sweepStart_ = 0, sweepFolders_ = 0, swept_ = 0;
    // The folder the status names: the parent of path_ when it is a file.
    std::string path_;
    bool pathIsFile_ = false;
};

// Shows a removal while it runs.
class RemovalScreen {
public:
    virtual ~RemovalScreen() = default;
    // Runs removal, which tells the progress it is given, and returns once it
    // has ended and whatever showed it is gone.
    virtual void show(const std::function<void(RemovalProgress&)>& removal) = 0;
};

// Shows nothing: runs the removal on the calling thread.
class UnseenRemoval : public RemovalScreen {
public:
    void show(const std::function<void(RemovalProgress&)>& removal) override { removal(silentRemovalProgress()); }
};

}  // namespace vantrel
