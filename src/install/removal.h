#pragma once
// Removing one installation: which paths belong to it, and taking them away
// while the user's data stays on request.
#include <span>
#include <string>
#include <vector>

#include "os/platform.h"

namespace vantrel {

// The installation's paths inside dir, from the embedded archive alone.
std::vector<std::string> ownedPaths(std::span<const uint8_t> payload, const std::string& dir, bool keepData);
// Whether a folder may be removed at all: absolute, and not a drive or share root.
bool isRemovableFolder(const std::string& dir);
// Stops the application, removes the owned paths, sweeps empty folders, deletes
// the shortcuts and the uninstall entry; the error names what stayed.
Status uninstall(Platform& os, std::span<const uint8_t> payload, const std::string& dir, bool keepData);
// Removes every empty folder under dir, dir included, from the bottom up.
void removeEmptyDirs(FileSystem& fs, const std::string& dir);
// Size of dir\data and dir\runtime in units of 2^30 bytes.
double dataSizeGB(FileSystem& fs, const std::string& dir);
void deleteUninstallKey(Registry& registry);

}  // namespace vantrel
