#pragma once
// The install folder for a test on the real system, made as an install makes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "install/rules/install_folder.h"

namespace vantrel::testing {

// A folder the resolution refuses is the test's own mistake: it ends the run.
inline InstallFolder resolvedFolder(Platform& os, const std::string& path) {
    FolderResolution resolved = resolveInstallFolder(os, path, FolderUse::Install);
    if (!resolved.folder) {
        ADD_FAILURE() << "a test's install folder is refused: " << path;
        std::abort();
    }
    return *resolved.folder;
}

}  // namespace vantrel::testing
