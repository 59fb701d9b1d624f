#include "install/ordered_writer.h"

namespace vantrel {
namespace {

constexpr int kThreads = 2;
constexpr size_t kWindow = 4;  // files queued or being written at once

}  // namespace

Result<std::unique_ptr<OutputFile>> writeNew(FileSystem& fs, const std::string& dst, const FillFunc& fill) {
    const std::string tmp = dst + ".new";
    auto out = fs.create(tmp);
    if (!out) return out;
    if (auto err = fill(**out)) {
        (*out)->close();
        fs.removeOne(tmp);
        return failure(*err);
    }
    return out;
}

OrderedWriter::OrderedWriter(FileSystem& fs, Clock& clock) : fs_(fs), clock_(clock) {
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back(&OrderedWriter::work, this);
}

OrderedWriter::~OrderedWriter() { finish(); }

bool OrderedWriter::submit(FileJob job) {
    std::unique_lock lock(monitor_);
    monitor_.wait(lock, [&] { return inFlight_ < kWindow || failure_; });
    if (failure_) return false;
    queue_.push_back({std::move(job), nextSeq_++});
    ++inFlight_;
    monitor_.notifyAll();
    return true;
}

bool OrderedWriter::failed() {
    std::lock_guard lock(monitor_);
    return failure_.has_value();
}

void OrderedWriter::drain() {
    std::unique_lock lock(monitor_);
    monitor_.wait(lock, [&] { return inFlight_ == 0; });
}

std::optional<FileFailure> OrderedWriter::finish() {
    {
        std::unique_lock lock(monitor_);
        monitor_.wait(lock, [&] { return inFlight_ == 0; });
        stop_ = true;
    }
    monitor_.notifyAll();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    return failure_;
}

// Runs with the turn: every earlier file is committed or given up.
void OrderedWriter::commitOnTurn(const FileJob& job, Result<std::unique_ptr<OutputFile>> written) {
    if (failure_) {  // an earlier file failed: this one never happened
        if (written) {
            (*written)->close();
            fs_.removeOne(job.dst + ".new");
        }
        return;
    }
    if (job.onTurn) job.onTurn();
    auto commit = [&](Result<std::unique_ptr<OutputFile>>& out) -> Status {
        return out ? (*out)->closeOnto(job.dst) : Status{out.error()};
    };
    Status status = commit(written);
    for (int tries = 1; status && tries < kAttempts; ++tries) {
        clock_.sleepMs(kRetryPauseMs);
        auto again = writeNew(fs_, job.dst, job.fill);
        status = commit(again);
    }
    if (status) {
        clock_.sleepMs(kRetryPauseMs);  // the pause follows the tenth attempt too
        std::lock_guard lock(monitor_);
        failure_ = FileFailure{job.rel, *status};
        return;
    }
    bytes_ += job.size;
}

void OrderedWriter::work() {
    while (true) {
        Queued item;
        {
            std::unique_lock lock(monitor_);
            monitor_.wait(lock, [&] { return !queue_.empty() || stop_; });
            if (queue_.empty()) return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        auto written = writeNew(fs_, item.job.dst, item.job.fill);  // alongside the other writer
        {
            std::unique_lock lock(monitor_);
            monitor_.wait(lock, [&] { return turn_ == item.seq; });
        }
        commitOnTurn(item.job, std::move(written));
        {
            std::lock_guard lock(monitor_);
            ++turn_;
            --inFlight_;
        }
        monitor_.notifyAll();
    }
}

}  // namespace vantrel
