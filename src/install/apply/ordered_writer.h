#pragma once
// Writing files on two threads, each by the road its plan names (file_writes.h:
// a new file once under its own name, a replaced one through NAME.new and a
// move over NAME, an unchanged one left alone after comparing), and
// committed strictly in the order they were handed in. Under Wine every file
// operation is a round trip to its server, which runs while the calling
// thread waits: a second writer keeps the processor busy in those waits,
// while the ordered commit keeps what the sequential loop guarantees.
// Whichever writer finishes a file commits every written file whose turn has
// come, so no thread sits waiting for a turn. A file is moved through the
// handle that wrote it and closed after. One that fails is retried on its
// turn, ten attempts 500 ms apart; after a failure no later file is
// committed, and what they had written (NAME.new, or a new file under its
// own name) is removed again.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/monitor.h"
#include "core/worker_thread.h"
#include "install/apply/file_writes.h"
#include "os/platform.h"

namespace vantrel {

struct FileJob {
    int64_t entry = 0;                        // the archive entry it comes from
    std::string rel;                          // named in the error
    std::string dst;                          // the file to replace
    uint64_t size = 0;                        // counted once committed
    uint64_t heldBytes = 0;                   // memory the job holds until it is committed
    WritePlan plan;
    FillFunc fill;
    std::function<void()> onTurn;             // runs when every earlier file is settled, unless one failed
};

// What the committed files took: written once under their own name, written
// through NAME.new (replacements and defaults), or left alone as they stood.
struct WriteCounts {
    uint64_t inPlace = 0, throughNew = 0, leftAlone = 0;
};

struct FileFailure {
    int64_t entry = 0;
    std::string rel;
    Error error;
};

class OrderedWriter {
public:
    static constexpr int kAttempts = 10;
    static constexpr uint32_t kRetryPauseMs = 500;

    OrderedWriter(FileSystem& fs, Clock& clock);
    ~OrderedWriter();
    OrderedWriter(const OrderedWriter&) = delete;
    OrderedWriter& operator=(const OrderedWriter&) = delete;

    // Queues a file; false once a file has failed, when nothing more is taken.
    // Waits while the writers are a few files behind.
    bool submit(FileJob job);
    // Waits until every queued file is committed or given up.
    void drain();
    // Waits for the rest and ends the threads: the first failure, if any.
    std::optional<FileFailure> finish();
    // The bytes of every committed file, left alone or written.
    uint64_t bytesInPlace() const { return bytes_; }
    WriteCounts counts() const { return counts_; }
    bool failed();

private:
    struct Queued {
        FileJob job;
        uint64_t seq;
    };
    struct Written {
        FileJob job;
        Result<WrittenFile> out;
    };
    bool windowFull() const;
    bool windowHalfEmpty() const;
    void work();
    void commitInTurn(std::unique_lock<Monitor>& lock);
    std::unique_ptr<OutputFile> commitOnTurn(const FileJob& job, Result<WrittenFile> written);

    FileSystem& fs_;
    Clock& clock_;
    Monitor monitor_;
    std::deque<Queued> queue_;
    // Written files waiting for their turn, each in slot turn % window: the
    // window holds at most one file per slot.
    std::vector<std::optional<Written>> written_;
    bool committing_ = false;
    uint64_t nextSeq_ = 0, turn_ = 0;
    size_t inFlight_ = 0;
    uint64_t heldBytes_ = 0;
    int idleWriters_ = 0;
    bool submitterWaits_ = false, drainWaits_ = false, stop_ = false;
    std::optional<FileFailure> failure_;
    uint64_t bytes_ = 0;
    WriteCounts counts_;
    std::vector<WorkerThread> threads_;  // last: they start once everything above exists
};

}  // namespace vantrel
