#pragma once
// Installs or updates the application in one folder.
#include <span>
#include <string>

#include "install/apply/extraction.h"
#include "install/registration/uninstall_entry.h"
#include "install/rules/install_folder.h"
#include "os/platform.h"

namespace vantrel {

// Nothing is rolled back on failure.
Status install(Platform& os, std::span<const uint8_t> payload, const InstallFolder& dir, bool desktop,
               const ProgressFunc& progress);

}  // namespace vantrel
