/*
 * Keeps one folder's listing in memory, keyed by name without regard to case; each enter drops the
 * previous folder's entries, so find answers only for the latest.
 */
#include "install/standing_files.h"

#include "core/file_names.h"

namespace vantrel {

void StandingFiles::enter(const std::string& folder, bool madeNow) {
    entries_.clear();
    if (madeNow) return;
    auto listed = fs_.list(folder);
    if (!listed) return;
    for (const FolderEntry& e : *listed) entries_.emplace(fileNameKey(e.name), e.info);
}

std::optional<FileInfo> StandingFiles::find(const std::string& name) const {
    auto it = entries_.find(fileNameKey(name));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vantrel
