#pragma once
// The installation's entry in the per-user list of installed programs: what
// Windows' "Apps" page and management tools read to show and remove it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "install/rules/install_folder.h"
#include "os/platform.h"

namespace vantrel {

// The uninstall entry's twelve values, as install writes them.
struct UninstallValues {
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, uint32_t>> dwords;
};
UninstallValues uninstallValues(const InstallFolder& dir, const std::string& date, uint64_t bytesWritten);

// Writes the entry's values, creating its key.
Status writeUninstallEntry(Platform& os, const UninstallValues& values);
void deleteUninstallKey(Registry& registry);

}  // namespace vantrel
