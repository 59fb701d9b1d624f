#include "install/detect/previous_entries.h"

#include <algorithm>

#include "install/detect/release_lists.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

bool sameEntry(const PreviousEntry& a, const PreviousEntry& b) {
    return a.crc32 == b.crc32 && a.size == b.size && a.lastWriteTime == b.lastWriteTime;
}

}  // namespace

PreviousEntries PreviousEntries::read(Platform& os, const InstallFolder& dir) {
    PreviousEntries all;
    for (const std::string& copy : setupCopiesIn(os.fs, dir)) {
        // The copies whose lists the update takes, and only they.
        auto payload = SetupPayload::open(os, dir.inside(copy));
        if (!payload) continue;
        const auto& entries = payload->entries();
        const auto& names = payload->names();
        all.slots_.reserve(all.slots_.size() + entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!names[i] || entries[i].isFolder()) continue;
            const std::string key = names[i]->key();
            Slot slot;
            slot.offset = uint32_t(all.keys_.size());
            slot.length = uint32_t(key.size());
            slot.size = entries[i].size;
            slot.lastWriteTime = entries[i].lastWriteTime;
            slot.crc32 = entries[i].crc32;
            all.keys_ += key;
            all.slots_.push_back(slot);
        }
    }
    auto byKey = [&all](const Slot& a, const Slot& b) { return all.keyOf(a) < all.keyOf(b); };
    // Which of a name's slots comes first does not matter: they either agree or leave the name without an entry.
    std::sort(all.slots_.begin(), all.slots_.end(), byKey);
    // One slot per key; copies that disagree leave the name without an entry.
    size_t kept = 0;
    for (size_t i = 0; i < all.slots_.size(); ++i) {
        if (kept > 0 && all.keyOf(all.slots_[kept - 1]) == all.keyOf(all.slots_[i])) {
            Slot& first = all.slots_[kept - 1];
            if (!sameEntry(first.entry(), all.slots_[i].entry())) first.agreed = false;
            continue;
        }
        all.slots_[kept++] = all.slots_[i];
    }
    all.slots_.resize(kept);
    all.slots_.shrink_to_fit();
    return all;
}

std::optional<PreviousEntry> PreviousEntries::find(const RelativeName& name) const {
    const std::string key = name.key();
    auto it = std::lower_bound(slots_.begin(), slots_.end(), key,
                               [this](const Slot& slot, const std::string& k) { return keyOf(slot) < k; });
    if (it == slots_.end() || keyOf(*it) != key || !it->agreed) return std::nullopt;
    return it->entry();
}

}  // namespace vantrel
