#include "install/detect/standing_files.h"

#include "core/file_names.h"
#include "install/rules/writing_names.h"

namespace vantrel {

void StandingFiles::enter(const std::string& folder, bool madeNow, std::optional<std::vector<FolderEntry>> listed) {
    entries_.clear();
    numbered_.clear();
    if (madeNow) return;
    if (!listed) {
        auto fresh = fs_.list(folder);
        if (!fresh) return;
        listed = std::move(*fresh);
    }
    for (const FolderEntry& e : *listed) {
        std::string key = fileNameKey(e.name);
        if (std::string_view of = withoutNumberedWritingSuffix(key); !of.empty() && !e.info.isFolder)
            numbered_[std::string(of)].push_back(e.name);
        entries_.emplace(std::move(key), e.info);
    }
}

const std::vector<std::string>& StandingFiles::numberedTemporaries(const std::string& name) const {
    if (numbered_.empty()) return none_;
    auto it = numbered_.find(fileNameKey(name));
    return it == numbered_.end() ? none_ : it->second;
}

std::optional<FileInfo> StandingFiles::find(const std::string& name) const {
    auto it = entries_.find(fileNameKey(name));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vantrel
