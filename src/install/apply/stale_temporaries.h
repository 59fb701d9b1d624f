#pragma once
// The temporaries a failed run leaves (file_writes.h: NAME.new beside NAME, a
// file held open without sharing is enough): the next successful install or
// update takes them away, also beside a file it leaves alone, and so does the
// removal. Which of them are the installation's own is own_temporaries.h's rule.
#include <string>
#include <vector>

#include "install/rules/folder_listings.h"
#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "install/rules/own_temporaries.h"
#include "os/file_system.h"

namespace vantrel {

// After the removal of an installation: every temporary (NAME.new, and
// NAME.N.new where NAME.new was taken) of a shipped name still standing in
// the folders of dir, in one walk of them, is removed as itself. The setup
// copies are no temporaries: they are lists, which the removal takes as such.
// Returns the files the walk found that still stand (relative, in walk
// order; no link), for the look at what stayed.
std::vector<std::string> removeStaleTemporaries(FileSystem& fs, const InstallFolder& dir,
                                                const std::vector<RelativeName>& shipped);

// As an update removes the files names (those its release drops): their
// NAME.new and NAME.N.new go too, each of their folders looked at once, in
// listed when it holds the folder's listing already, else listed now. No
// name of shipped (keys of the running release's names) is taken, and names
// behind a link are the caller's to leave out.
void removeTemporariesOf(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& names,
                         const NameKeys& shipped, const FolderListings& listed);

}  // namespace vantrel
