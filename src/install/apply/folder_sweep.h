#pragma once
// The removal's last walk of the installation: the empty folders go, and
// what the walk met is what the look at what stayed reads, so that no caller
// walks the folder again for its report.
#include <string>
#include <vector>

#include "install/apply/removal_progress.h"
#include "install/rules/install_folder.h"
#include "os/file_system.h"

namespace vantrel {

// Removes every empty folder under dir, dir included, from the bottom up;
// with keepData, none at or inside a kept user path (data, runtime): those
// empty folders are the user's. Returns the files its walk met that the look
// at what stayed counts (isLookedAt), relative, in walk order.
std::vector<std::string> sweepEmptyFolders(FileSystem& fs, const InstallFolder& dir, bool keepData,
                                           RemovalProgress& progress);

}  // namespace vantrel
