#pragma once
// Writing files on two threads, each replaced only by a whole copy (written to
// NAME.new, then moved over NAME), and committed strictly in the order they
// were handed in. Under Wine every file operation is a round trip to its
// server, which runs while the calling thread waits: a second writer keeps the
// processor busy in those waits, while the ordered commit keeps what the
// sequential loop guarantees. Whichever writer finishes a file commits every
// written file whose turn has come, so no thread sits waiting for a turn. A
// file is moved through the handle that wrote it and closed after. One that
// fails is retried on its turn, ten attempts 500 ms apart; after a failure no
// later file is committed, and what they had written as NAME.new is removed
// again.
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
#include "os/platform.h"

namespace vantrel {

// Every file is written under its name plus this suffix, then moved over its name.
inline constexpr const char* kWritingSuffix = ".new";

// Writes a file's whole content; may run more than once.
using FillFunc = std::function<Status(OutputFile&)>;

// How a file reaches its name.
enum class WriteMode {
    // Written as NAME.new and moved over whatever stands at NAME.
    Replace,
    // A default put only where nothing stands yet (the user's paths): written
    // under a temporary name that did not exist before, so that no file the
    // install did not create is ever truncated, then moved to NAME only while
    // NAME is still free. A file that appeared there meanwhile wins.
    DefaultWhereFree,
};

// A file written under a temporary name of its own, left open for its move.
struct WrittenFile {
    std::unique_ptr<OutputFile> file;
    std::string temporary;
};
// The temporary file for dst, created and filled as mode asks; on a failure
// nothing stays open and nothing this made stays behind.
Result<WrittenFile> writeTemporary(FileSystem& fs, const std::string& dst, WriteMode mode, const FillFunc& fill);
// Moves a written file to dst as mode asks. For a default, a dst that is
// taken meanwhile counts as done: the user's file stays and the default goes.
Status commitWritten(FileSystem& fs, WrittenFile& written, const std::string& dst, WriteMode mode);

struct FileJob {
    int64_t entry = 0;                        // the archive entry it comes from
    std::string rel;                          // named in the error
    std::string dst;                          // the file to replace
    uint64_t size = 0;                        // counted once committed
    uint64_t heldBytes = 0;                   // memory the job holds until it is committed
    WriteMode mode = WriteMode::Replace;
    FillFunc fill;
    std::function<void()> onTurn;             // runs when every earlier file is settled, unless one failed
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
    uint64_t bytesWritten() const { return bytes_; }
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
    std::vector<WorkerThread> threads_;  // last: they start once everything above exists
};

}  // namespace vantrel
