#pragma once
// Installs or updates the application in one folder.
#include <span>
#include <string>

#include "install/extraction.h"
#include "install/install_folder.h"
#include "os/platform.h"

namespace vantrel {

// Nothing is rolled back on failure.
Status install(Platform& os, std::span<const uint8_t> payload, const InstallFolder& dir, bool desktop,
               const ProgressFunc& progress);

// The uninstall entry's twelve values, as install writes them.
struct UninstallValues {
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, uint32_t>> dwords;
};
UninstallValues uninstallValues(const InstallFolder& dir, const std::string& date, uint64_t bytesWritten);

}  // namespace vantrel
