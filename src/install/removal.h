#pragma once
// Removing one installation: which paths belong to it, and taking them away
// while the user's data stays on request.
#include <span>
#include <string>
#include <vector>

#include "install/install_folder.h"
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
// The installation's paths inside dir, in the order of their removal: from
// the files its releases shipped, the fixed names, the setup copies found in
// dir (setupCopiesIn), and the user's data when it goes. Vantrel.exe, the
// copies and uninstall.exe come last, uninstall.exe the very last.
std::vector<OwnedPath> ownedEntries(const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                                    const std::vector<std::string>& setupCopies);
std::vector<OwnedPath> ownedEntries(std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData);
std::vector<std::string> ownedPaths(std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData);
// Removes the file at path, never a folder: a folder of that name stays with
// everything in it. Missing counts as removed.
Status removeFileEntry(FileSystem& fs, const std::string& path);
// Whether a folder may be removed at all: absolute, and not a drive or share root.
bool isRemovableFolder(const std::string& dir);
// Where the program runs that started this removal and waits for its
// outcome: from one of the installation's setup copies (uninstall.exe, as
// the list of programs starts it), or from elsewhere (a setup run from
// Downloads, a test).
enum class Starter { Elsewhere, InInstallation };
// Stops the application, removes the owned paths, sweeps empty folders, and
// once no program file is left deletes the shortcuts and the uninstall entry;
// the error names what stayed. shipped is the releases' file list (see
// filesToRemove), payload an archive's. progress hears of each step. A
// starter in the installation keeps its file until it has ended: a setup
// copy that cannot go yet is then no reason to keep the installation, and it
// goes, with the emptied folder, in finishRemoval.
Status uninstall(Platform& os, const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                 RemovalProgress& progress = silentRemovalProgress(), Starter starter = Starter::Elsewhere);
// The last step of a removal whose starter ran from the installation, once
// that starter has ended: the setup copies left, then the folder if nothing
// else is in it. A copy another uninstaller still runs from stays for that
// uninstaller's own removal.
void finishRemoval(Platform& os, const InstallFolder& dir);
Status uninstall(Platform& os, std::span<const uint8_t> payload, const InstallFolder& dir, bool keepData);
// Names for a report: the first five joined with ", ", then "…" when there were more.
std::string namesForReport(std::vector<std::string> names);
// Removes every empty folder under dir, dir included, from the bottom up;
// with keepData, none at or inside a kept user path (data, runtime): those
// empty folders are the user's.
void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, bool keepData, RemovalProgress& progress);
// The same for one folder inside the installation, that folder included.
void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, std::string_view folder);
// Size of dir\data and dir\runtime in units of 2^30 bytes.
double dataSizeGB(FileSystem& fs, const InstallFolder& dir);
void deleteUninstallKey(Registry& registry);

}  // namespace vantrel
