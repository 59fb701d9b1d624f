#pragma once
// The tests' removal of what an archive installs: uninstall with the
// archive's files for the releases' list.
#include <span>

#include "install/apply/removal.h"
#include "install/plan/removal_list.h"

namespace vantrel {

inline Status uninstall(Platform& os, std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData) {
    return uninstall(os, archiveFiles(payload), dir, keepData);
}

}  // namespace vantrel
