/*
 * Checks for links before making a folder, and caches the last answer so a run of entries pays
 * once.
 */
#include "install/apply/target_folder.h"

#include "core/file_names.h"

namespace vantrel {

bool TargetFolder::reach(int64_t entry, const std::string& folder, std::string_view rel) {
    // A refusal is remembered too; going A, B, A looks at A twice.
    if (folder == current_) return writable_;
    current_ = folder;
    std::optional<std::vector<FolderEntry>> listed;
    if (!listed_.empty()) listed = listed_.take(fileNameKey(rel));
    writable_ = !linked_.isOrBehindLink(dir_, folder);
    if (writable_) standing_.enter(folder, !made_.make(entry, folder), std::move(listed));
    return writable_;
}

void TargetFolder::makeFolder(int64_t entry, const std::string& folder) {
    // Leaves current_ alone, so a folder entry between two files does not end their run.
    if (!linked_.isOrBehindLink(dir_, folder)) made_.make(entry, folder);
}

}  // namespace vantrel
