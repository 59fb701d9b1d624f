#pragma once
// What the releases in an installation folder installed, entry by entry: the
// CRC-32, size and last-write time each gave its files, read from the same
// setup copies an update reads its lists from (setup_copies.h). An update
// holds a file's listing against it to leave an unchanged file alone without
// opening it (file_writes.h, unchangedByListing).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// What the release in place installed at a name, from its list (the setup
// copies' payloads): the entry's CRC-32, size and last-write time.
struct PreviousEntry {
    uint32_t crc32 = 0;
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;
};

class PreviousEntries {
public:
    // Every setup copy in dir that setupPayloadFiles accepts. Where two copies
    // (an interrupted install's and the installed one) give one name
    // different entries, that name has none: either may have written the file.
    static PreviousEntries read(Platform& os, const InstallFolder& dir);
    // The one entry the copies agree on for the name; nullopt for a name none
    // of them lists, or one they disagree on.
    std::optional<PreviousEntry> find(const RelativeName& name) const;
    size_t size() const { return slots_.size(); }

private:
    // Kept small: an update of 20,000 files holds this through its whole
    // extraction, so the keys lie one after the other in one string and each
    // entry is a few numbers beside them, sorted by key.
    // 32 bytes: the entry's fields laid out without the padding a nested
    // PreviousEntry would bring.
    struct Slot {
        uint32_t offset = 0, length = 0;
        uint64_t size = 0, lastWriteTime = 0;
        uint32_t crc32 = 0;
        bool agreed = true;
        PreviousEntry entry() const { return {crc32, size, lastWriteTime}; }
    };
    static_assert(sizeof(Slot) == 32);
    std::string_view keyOf(const Slot& slot) const { return std::string_view(keys_).substr(slot.offset, slot.length); }
    std::string keys_;
    std::vector<Slot> slots_;
};

}  // namespace vantrel
