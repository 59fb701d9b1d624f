#include "install/apply/target_folder.h"

namespace vantrel {

bool TargetFolder::reach(int64_t entry, const std::string& folder) {
    if (folder == current_) return writable_;
    current_ = folder;
    writable_ = !linked_.isOrBehindLink(dir_, folder);
    if (writable_) standing_.enter(folder, !made_.make(entry, folder));
    return writable_;
}

void TargetFolder::makeFolder(int64_t entry, const std::string& folder) {
    if (!linked_.isOrBehindLink(dir_, folder)) made_.make(entry, folder);
}

}  // namespace vantrel
