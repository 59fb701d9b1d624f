#include "install/apply/ordered_writer.h"

namespace vantrel {
namespace {

constexpr int kThreads = 2;
// Files queued, being written or waiting for their turn, and the bytes they
// hold in memory. A full window is refilled once it has half emptied, so the
// submitting thread is woken once every few files, not for each one (under
// Wine a wake-up is a switch between threads, which costs as much as a small
// file's write).
constexpr size_t kWindow = 8;
constexpr uint64_t kWindowBytes = 4 * 1024 * 1024;

}  // namespace

OrderedWriter::OrderedWriter(FileSystem& fs, Clock& clock) : fs_(fs), clock_(clock), written_(kWindow) {
    threads_.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { work(); });
}

OrderedWriter::~OrderedWriter() { finish(); }

bool OrderedWriter::windowFull() const { return inFlight_ >= kWindow || heldBytes_ >= kWindowBytes; }

bool OrderedWriter::windowHalfEmpty() const { return inFlight_ <= kWindow / 2 && heldBytes_ <= kWindowBytes / 2; }

bool OrderedWriter::submit(FileJob job) {
    std::unique_lock lock(monitor_);
    if (windowFull()) {
        submitterWaits_ = true;
        monitor_.wait(lock, [&] { return windowHalfEmpty() || failure_; });
        submitterWaits_ = false;
    }
    if (failure_) return false;
    ++inFlight_;
    heldBytes_ += job.heldBytes;
    queue_.push_back({std::move(job), nextSeq_++});
    if (idleWriters_ > 0) monitor_.notifyAll();
    return true;
}

bool OrderedWriter::failed() {
    std::lock_guard lock(monitor_);
    return failure_.has_value();
}

void OrderedWriter::drain() {
    std::unique_lock lock(monitor_);
    drainWaits_ = true;
    monitor_.wait(lock, [&] { return inFlight_ == 0; });
    drainWaits_ = false;
}

std::optional<FileFailure> OrderedWriter::finish() {
    drain();
    {
        std::lock_guard lock(monitor_);
        stop_ = true;
    }
    monitor_.notifyAll();
    for (auto& t : threads_) t.join();
    return failure_;
}

// Runs with the turn: every earlier file is committed or given up. Returns the
// committed file, still open after its move; the caller closes it.
std::unique_ptr<OutputFile> OrderedWriter::commitOnTurn(const FileJob& job, Result<WrittenFile> written) {
    if (failure_) {  // an earlier file failed: this one never happened
        if (written && !written->leftAlone()) {
            written->file->close();
            fs_.removeOne(written->temporary);
        }
        return nullptr;
    }
    if (job.onTurn) job.onTurn();
    auto commit = [&](Result<WrittenFile>& out) -> Status {
        return out ? commitFile(fs_, *out, job.dst, job.plan) : Status{out.error()};
    };
    Status status = commit(written);
    for (int tries = 1; status && tries < kAttempts; ++tries) {
        clock_.sleepMs(kRetryPauseMs);
        written = prepareFile(fs_, job.dst, job.plan, job.fill);
        status = commit(written);
    }
    if (status) {
        clock_.sleepMs(kRetryPauseMs);  // the pause follows the tenth attempt too
        std::lock_guard lock(monitor_);
        failure_ = FileFailure{job.entry, job.rel, *status};
        return nullptr;
    }
    bytes_ += job.size;
    if (written->leftAlone()) ++counts_.leftAlone;
    else if (written->mode == WriteMode::Fresh) ++counts_.inPlace;
    else ++counts_.throughNew;
    return std::move(written->file);
}

void OrderedWriter::work() {
    while (true) {
        Queued item;
        {
            std::unique_lock lock(monitor_);
            ++idleWriters_;
            monitor_.wait(lock, [&] { return !queue_.empty() || stop_; });
            --idleWriters_;
            if (queue_.empty()) return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        auto written = prepareFile(fs_, item.job.dst, item.job.plan, item.job.fill);  // alongside the other writer
        std::unique_lock lock(monitor_);
        written_[item.seq % kWindow].emplace(Written{std::move(item.job), std::move(written)});
        // Whoever is committing takes this file up in its turn; nobody waits
        // for a turn, so the files' moves follow each other without a thread
        // having to be woken between them.
        if (committing_) continue;
        committing_ = true;
        commitInTurn(lock);
        committing_ = false;
    }
}

// Commits, in order, every written file whose turn has come. Runs as the one
// committer, with the lock held between files.
void OrderedWriter::commitInTurn(std::unique_lock<Monitor>& lock) {
    while (written_[turn_ % kWindow]) {
        Written file = std::move(*written_[turn_ % kWindow]);
        written_[turn_ % kWindow].reset();
        lock.unlock();
        if (auto committed = commitOnTurn(file.job, std::move(file.out))) committed->close();
        lock.lock();
        ++turn_;
        --inFlight_;
        heldBytes_ -= file.job.heldBytes;
        if ((submitterWaits_ && (windowHalfEmpty() || failure_)) || (drainWaits_ && inFlight_ == 0))
            monitor_.notifyAll();
    }
}

}  // namespace vantrel
