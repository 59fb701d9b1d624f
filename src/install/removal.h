#pragma once
// Removing one installation: which paths belong to it, and taking them away
// while the user's data stays on request.
#include <span>
#include <string>
#include <vector>

#include "install/names.h"
#include "install/removal_progress.h"
#include "os/platform.h"

namespace vantrel {

// One path an installation owns: a file, or (the user's data and runtime
// folders) a tree removed with everything in it.
struct OwnedPath {
    std::string path;
    bool tree = false;
    RelativeName name;  // path inside dir
};
// The installation's paths inside dir, from the files its release shipped
// (relative, backslashed, as payloadFiles gives them), or from an archive.
std::vector<OwnedPath> ownedEntries(const std::vector<RelativeName>& shipped, const std::string& dir, bool keepData);
std::vector<OwnedPath> ownedEntries(std::span<const uint8_t> payload, const std::string& dir, bool keepData);
std::vector<std::string> ownedPaths(std::span<const uint8_t> payload, const std::string& dir, bool keepData);
// Removes the file at path, never a folder: a folder of that name stays with
// everything in it. Missing counts as removed.
Status removeFileEntry(FileSystem& fs, const std::string& path);
// Whether a folder may be removed at all: absolute, and not a drive or share root.
bool isRemovableFolder(const std::string& dir);
// Stops the application, removes the owned paths, sweeps empty folders, deletes
// the shortcuts and the uninstall entry; the error names what stayed. shipped
// is the release's file list (see removalList), payload an archive's.
Status uninstall(Platform& os, const std::vector<RelativeName>& shipped, const std::string& dir, bool keepData,
                 RemovalProgress& progress = silentRemovalProgress());
Status uninstall(Platform& os, std::span<const uint8_t> payload, const std::string& dir, bool keepData);
// Names for a report: the first five joined with ", ", then "…" when there were more.
std::string namesForReport(std::vector<std::string> names);
// Removes every empty folder under dir, dir included, from the bottom up.
void removeEmptyDirs(FileSystem& fs, const std::string& dir, RemovalProgress& progress = silentRemovalProgress());
// Size of dir\data and dir\runtime in units of 2^30 bytes.
double dataSizeGB(FileSystem& fs, const std::string& dir);
void deleteUninstallKey(Registry& registry);

}  // namespace vantrel
