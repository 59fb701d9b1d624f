#pragma once
// Removing one installation: which paths belong to it, and taking them away
// while the user's data stays on request.
#include <span>
#include <string>
#include <vector>

#include "install/apply/folder_sweep.h"
#include "install/apply/removal_progress.h"
#include "install/plan/owned_paths.h"
#include "install/rules/entry_removal.h"
#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// Where the program runs that started this removal and waits for its
// outcome: from one of the installation's setup copies (uninstall.exe, as
// the list of programs starts it), or from elsewhere (a setup run from
// Downloads, a test).
enum class Starter { Elsewhere, InInstallation };
// What a removal is asked to do: the releases' file list (see filesToRemove)
// in dir, the user's data kept or not, and where its starter runs from.
// alsoReported: the payload of another release (the removal's own) whose
// files are named among what stayed too; its list is read only for that last
// look, once the removal's paths are freed, so that no two lists of a large
// release are held beside them.
struct RemovalRequest {
    const std::vector<RelativeName>& shipped;
    const InstallFolder& dir;
    bool keepData = false;
    Starter starter = Starter::Elsewhere;
    std::span<const uint8_t> alsoReported = {};
};
// How it went: the error names what stayed against the removal's will; left
// is every program file its last walk met that is still there (programFilesAmong),
// for the caller's report, so that no caller walks the folder again.
struct RemovalResult {
    Status error;
    std::vector<std::string> left;
};
// Stops the application, removes the owned paths, sweeps empty folders, and
// once no program file is left deletes the shortcuts and the uninstall entry.
// progress hears of each step. A starter in the installation keeps its file
// until it has ended: a setup copy that cannot go yet is then no reason to
// keep the installation, and it goes, with the emptied folder, in
// finishRemoval.
RemovalResult removeInstallation(Platform& os, const RemovalRequest& request, RemovalProgress& progress);
// The same, for a caller that needs no report of what stayed.
Status uninstall(Platform& os, const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                 RemovalProgress& progress = silentRemovalProgress(), Starter starter = Starter::Elsewhere);
// The last step of a removal whose starter ran from the installation, once
// that starter has ended: the setup copies left, then the folder if nothing
// else is in it. A copy another uninstaller still runs from stays for that
// uninstaller's own removal.
void finishRemoval(Platform& os, const InstallFolder& dir);
// Names for a report: the first five joined with ", ", then "…" when there were more.
std::string namesForReport(std::vector<std::string> names);
// Size of dir\data and dir\runtime in units of 2^30 bytes.
double dataSizeGB(FileSystem& fs, const InstallFolder& dir);

}  // namespace vantrel
