#include "install/rules/folder_length.h"

#include "core/text.h"

namespace vantrel {

static_assert(kMaxInstallFolderLength == 245);

size_t folderLength(const std::string& folder) { return toUtf16(folder).size(); }

}  // namespace vantrel
