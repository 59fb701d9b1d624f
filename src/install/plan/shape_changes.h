#pragma once
// A release may ship a file where the installed one has a folder, or the other
// way round. The update makes such a change by removing what the previous
// release shipped there first; when anything else stands in the way (a file
// the user put into that folder, a file of unknown origin where a folder is
// to be), the change can never be made. That is found before anything is
// written, so the installation stays the previous release, whole, and the
// failure names what to move away.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/rules/folder_listings.h"
#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// What the listings the check keeps for the later steps may take: those of
// about 30,000 files (a folder past it is listed again as the extraction
// reaches it), so that a release of any size holds no more.
inline constexpr size_t kKeptListingBytes = 1024 * 1024;

// What the update must do about shapes, decided before anything is written.
struct ShapeChanges {
    // The first obstacle, as an error naming it and what to do.
    Status obstacle;
    // Folders (relative) that become files: once the previous release's
    // files in them are gone, whatever empty folders remain go too.
    std::vector<std::string> foldersBecomingFiles;
    // The listings of the folders the check looked into (those the release
    // needs that stand), kept for the steps before the first write: the look
    // for the dropped files' temporaries, and the extraction, which reaches
    // each folder once and takes its listing as it does.
    FolderListings listings{kKeptListingBytes};
    // The keys of the folders the release's files lie in, and of their
    // parents: a dropped file's folder among them is filled again, not removed.
    std::set<std::string> releaseFolders;
};

// The shape changes between the installation in dir and the release about to
// be installed (current). previous: what the installed release shipped
// (nullopt when unknown: then everything there counts as in the way).
ShapeChanges planShapeChanges(Platform& os, const InstallFolder& dir,
                              const std::optional<std::vector<RelativeName>>& previous,
                              const std::vector<RelativeName>& current);

}  // namespace vantrel
