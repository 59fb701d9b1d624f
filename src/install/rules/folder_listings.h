#pragma once
// Folders' entries as one stage of an update listed them, kept for the next
// stages, so that no folder is listed twice for the same moment: the shape
// check lists every folder the release needs before anything is written, and
// the look for the dropped files' temporaries and the extraction take those
// listings instead of listing again. A stage that changes a folder in a way a
// later one would ask about drops its listing, and that folder is listed anew.
//
// An update of a large release would keep the listings of all its folders at
// once (20,000 entries: 700 KB), so they are held packed (a folder's names in
// one string, each entry's facts in 24 bytes) and only up to a budget: a
// folder past it is not kept, and listed again when a later stage reaches it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/file_system.h"

namespace vantrel {

class FolderListings {
public:
    // bytes: what the listings kept over the object's life may take at most
    // (none: nothing is kept).
    explicit FolderListings(size_t bytes = 0) : budget_(bytes) {}
    // Keeps the entries of the folder with that key (its key below the
    // install folder, "" for the top) while they fit in the budget; a folder
    // kept already is replaced.
    void keep(const std::string& key, const std::vector<FolderEntry>& entries);
    // The entries kept for that folder, as listed; nullopt when none were.
    std::optional<std::vector<FolderEntry>> find(const std::string& key) const;
    // The same, handed over: the folder's listing is kept no longer.
    std::optional<std::vector<FolderEntry>> take(const std::string& key);
    void drop(const std::string& key);
    bool empty() const { return kept_ == 0; }

private:
    struct Entry {
        uint64_t size = 0;
        uint64_t lastWriteTime = 0;
        uint32_t nameEnd = 0;  // where its name ends in the folder's names
        uint8_t flags = 0;     // isFolder, isLink, readOnly
    };
    static_assert(sizeof(Entry) == 24);
    // Each folder's buffers are made to measure and freed once it is taken:
    // grown by doubling, they would hold up to twice what they keep.
    struct Folder {
        std::string key;
        std::string names;
        std::vector<Entry> entries;
        bool kept = true;  // false once taken or dropped
    };
    const Folder* folder(const std::string& key) const;
    static std::vector<FolderEntry> unpacked(const Folder& folder);
    std::vector<Folder> folders_;
    size_t budget_ = 0, used_ = 0, kept_ = 0;
};

}  // namespace vantrel
