#pragma once
// How long an install folder may be. Windows starts no program whose path
// reaches MAX_PATH (260 UTF-16 units with the terminating NUL), nor one whose
// working folder does: the shortcuts and the launch after the wizard need
// folder\Vantrel.exe below it, and Windows' list of programs, which starts the
// registered folder\uninstall.exe, needs that below it too. Inside the folder,
// deeper paths are fine: every file call uses the extended-length form.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "install/rules/product.h"

namespace vantrel {

inline constexpr size_t kMaxPath = 260;
// The longer of the two programs Windows starts from the folder.
inline constexpr size_t kLongestProgramName = std::max(std::string_view(product::kMainExe).size(),
                                                        std::string_view(product::kUninstallerName).size());
// 260 - 1 (NUL) - 14 ("\uninstall.exe") = 245.
inline constexpr size_t kMaxInstallFolderLength = kMaxPath - 1 - (1 + kLongestProgramName);

// The folder's length as Windows counts it: UTF-16 units.
size_t folderLength(const std::string& folder);
// Whether the application could not be started from folder (the final, resolved folder).
inline bool folderTooLong(const std::string& folder) { return folderLength(folder) > kMaxInstallFolderLength; }

}  // namespace vantrel
