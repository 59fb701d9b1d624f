#include "install/rules/folder_listings.h"

namespace vantrel {
namespace {

enum : uint8_t { kFolder = 1, kLink = 2, kReadOnly = 4 };

// A few hundred folders at the most, each looked up once or twice: a search
// from the front costs less code than an order kept.
template <class Folders>
auto* keptFolder(Folders& folders, const std::string& key) {
    for (auto& f : folders)
        if (f.kept && f.key == key) return &f;
    return static_cast<decltype(&folders.front())>(nullptr);
}

}  // namespace

void FolderListings::keep(const std::string& key, const std::vector<FolderEntry>& entries) {
    drop(key);
    size_t bytes = 0;  // the names'
    for (const FolderEntry& e : entries) bytes += e.name.size();
    const size_t footprint = sizeof(Folder) + key.size() + bytes + entries.size() * sizeof(Entry);
    if (used_ + footprint > budget_) return;
    used_ += footprint;
    ++kept_;
    Folder& f = folders_.emplace_back();
    f.key = key;
    f.names.reserve(bytes);
    f.entries.reserve(entries.size());
    for (const FolderEntry& e : entries) {
        f.names += e.name;
        const uint8_t flags = (e.info.isFolder ? kFolder : 0) | (e.info.isLink ? kLink : 0) |
                              (e.info.readOnly ? kReadOnly : 0);
        f.entries.push_back({e.info.size, e.info.lastWriteTime, static_cast<uint32_t>(f.names.size()), flags});
    }
}

const FolderListings::Folder* FolderListings::folder(const std::string& key) const { return keptFolder(folders_, key); }

std::vector<FolderEntry> FolderListings::unpacked(const Folder& folder) {
    std::vector<FolderEntry> entries(folder.entries.size());
    uint32_t begin = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = folder.entries[i];
        FolderEntry& out = entries[i];
        out.name.assign(folder.names, begin, e.nameEnd - begin);
        out.info.isFolder = e.flags & kFolder;
        out.info.isLink = e.flags & kLink;
        out.info.readOnly = e.flags & kReadOnly;
        out.info.size = e.size;
        out.info.lastWriteTime = e.lastWriteTime;
        begin = e.nameEnd;
    }
    return entries;
}

std::optional<std::vector<FolderEntry>> FolderListings::find(const std::string& key) const {
    const Folder* f = folder(key);
    if (!f) return std::nullopt;
    return unpacked(*f);
}

std::optional<std::vector<FolderEntry>> FolderListings::take(const std::string& key) {
    auto entries = find(key);
    if (entries) drop(key);
    return entries;
}

void FolderListings::drop(const std::string& key) {
    if (Folder* f = keptFolder(folders_, key)) {
        f->kept = false;
        f->names = std::string();
        f->entries = std::vector<Entry>();
        --kept_;
    }
}

}  // namespace vantrel
