#pragma once
// Inflating small archive entries ahead, on a thread of its own, while the
// caller writes the previous ones. Under Wine every file operation is a round
// trip to its server, during which the processor would otherwise sit idle;
// this way a payload of many small files costs its file operations and little
// more. It touches nothing but the archive: all file work stays with the caller.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/monitor.h"
#include "core/worker_thread.h"
#include "core/zip_reader.h"

namespace vantrel {

class EntryPrefetch {
public:
    // Entries up to this size (as declared) are inflated ahead.
    static constexpr uint64_t kMaxEntrySize = 1024 * 1024;

    // passOver, when given, names (by position) entries the caller expects
    // not to need: an update's files that are likely left alone. They are not
    // inflated; should the caller need one after all, it reads it itself.
    explicit EntryPrefetch(const ZipArchive& archive, std::vector<bool> passOver = {});
    ~EntryPrefetch();
    EntryPrefetch(const EntryPrefetch&) = delete;
    EntryPrefetch& operator=(const EntryPrefetch&) = delete;

    // The content of the archive's next entry, in order, one call per entry:
    // its verified bytes, or nullopt when the caller must read it itself (a
    // folder, a large entry, one passed over, or one whose reading failed, so
    // that the caller meets the failure exactly as it would without this).
    std::optional<std::vector<uint8_t>> next();

private:
    void run();
    std::optional<std::vector<uint8_t>> inflate(const ZipEntry& entry) const;

    const ZipArchive& archive_;
    const std::vector<bool> passOver_;
    Monitor monitor_;  // one condition for both sides: each wakes only the one that waits
    std::deque<std::optional<std::vector<uint8_t>>> queue_;
    size_t queuedBytes_ = 0;
    bool producerWaits_ = false, consumerWaits_ = false, stop_ = false;
    WorkerThread thread_;  // last: starts once everything above exists
};

}  // namespace vantrel
