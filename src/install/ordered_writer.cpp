#include "install/ordered_writer.h"

namespace vantrel {
namespace {

constexpr int kThreads = 2;
constexpr size_t kWindow = 4;  // files queued or being written at once

}  // namespace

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

// One whole attempt up to the commit: NAME.new created and filled, left open.
Status OrderedWriter::attempt(const FileJob& job, std::unique_ptr<OutputFile>& open) {
    const std::string tmp = job.dst + ".new";
    auto out = fs_.create(tmp);
    if (!out) return out.error();
    if (auto err = job.fill(**out)) {
        (*out)->close();
        fs_.removeOne(tmp);
        return err;
    }
    open = std::move(*out);
    return std::nullopt;
}

void OrderedWriter::commitOnTurn(const FileJob& job, std::unique_ptr<OutputFile> open, Status status) {
    if (failure_) {  // an earlier file failed: this one never happened
        if (open) {
            open->close();
            fs_.removeOne(job.dst + ".new");
        }
        return;
    }
    if (job.onTurn) job.onTurn();
    if (!status) status = open->closeOnto(job.dst);
    for (int tries = 1; status && tries < kAttempts; ++tries) {
        clock_.sleepMs(kRetryPauseMs);
        std::unique_ptr<OutputFile> again;
        status = attempt(job, again);
        if (!status) status = again->closeOnto(job.dst);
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
        std::unique_ptr<OutputFile> open;
        Status first = attempt(item.job, open);  // alongside the other writer
        {
            std::unique_lock lock(monitor_);
            monitor_.wait(lock, [&] { return turn_ == item.seq; });
        }
        commitOnTurn(item.job, std::move(open), first);  // alone: every earlier file is settled
        {
            std::lock_guard lock(monitor_);
            ++turn_;
            --inFlight_;
        }
        monitor_.notifyAll();
    }
}

}  // namespace vantrel
