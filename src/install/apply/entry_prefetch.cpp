#include "install/apply/entry_prefetch.h"

namespace vantrel {
namespace {

// Bounds on what waits in the queue: memory stays small, and the producer is
// woken only when the queue has half emptied, not for every entry taken
// (under Wine each wake-up is a server round trip too).
constexpr size_t kMaxItems = 64;
constexpr size_t kMaxBytes = 4 * 1024 * 1024;

size_t sizeOf(const std::optional<std::vector<uint8_t>>& item) { return item ? item->size() : 0; }

}  // namespace

EntryPrefetch::EntryPrefetch(const ZipArchive& archive, std::vector<bool> passOver)
    : archive_(archive), passOver_(std::move(passOver)), thread_([this] { run(); }) {}

EntryPrefetch::~EntryPrefetch() {
    {
        std::lock_guard lock(monitor_);
        stop_ = true;
    }
    monitor_.notifyAll();
    thread_.join();
}

std::optional<std::vector<uint8_t>> EntryPrefetch::inflate(const ZipEntry& entry) const {
    if (entry.isFolder() || entry.size > kMaxEntrySize) return std::nullopt;
    auto reader = archive_.openEntry(entry);
    if (!reader) return std::nullopt;
    std::vector<uint8_t> data(size_t(entry.size) + 1);  // one more: a longer entry fails in the reader
    size_t filled = 0;
    while (true) {
        auto n = (*reader)->read(data.data() + filled, data.size() - filled);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        filled += *n;
        if (filled == data.size()) return std::nullopt;
    }
    data.resize(filled);
    return data;
}

void EntryPrefetch::run() {
    const auto& entries = archive_.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool passedOver = i < passOver_.size() && passOver_[i];
        auto item = passedOver ? std::nullopt : inflate(entries[i]);
        std::unique_lock lock(monitor_);
        producerWaits_ = true;
        monitor_.wait(lock, [this] { return stop_ || (queue_.size() < kMaxItems && queuedBytes_ < kMaxBytes); });
        producerWaits_ = false;
        if (stop_) return;
        queuedBytes_ += sizeOf(item);
        queue_.push_back(std::move(item));
        if (consumerWaits_) monitor_.notifyAll();
    }
}

std::optional<std::vector<uint8_t>> EntryPrefetch::next() {
    std::unique_lock lock(monitor_);
    consumerWaits_ = true;
    monitor_.wait(lock, [this] { return !queue_.empty(); });
    consumerWaits_ = false;
    auto item = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= sizeOf(item);
    if (producerWaits_ && queue_.size() <= kMaxItems / 2 && queuedBytes_ <= kMaxBytes / 2) monitor_.notifyAll();
    return item;
}

}  // namespace vantrel
