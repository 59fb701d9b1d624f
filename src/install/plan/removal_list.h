#pragma once
// What a removal takes away is the installation as it stands when the removal
// holds the operation lock, not the release its own copy was made from: an
// install that ran while the removal waited may have put another release in
// place. And what it reports afterwards names the program files it left.
#include <span>
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// The files an archive installs (empty when it cannot be read).
std::vector<RelativeName> archiveFiles(std::span<const uint8_t> payload);

// The files of the releases in dir, read from every setup copy there as an
// update reads them (listedFiles); ownFiles (the removal's own release) only
// when none of them can be read. Call it with the lock held.
std::vector<RelativeName> filesToRemove(Platform& os, const std::vector<RelativeName>& ownFiles, const InstallFolder& dir);

// The program files still in dir after a removal, relative, in name order:
// files that one of the releases' lists or the installation's fixed names
// name, the setup copies, and an install's NAME.new and NAME.N.new of those
// (links at such names are the user's). The user's paths are passed over
// when they were kept, and nothing behind a link is looked at.
std::vector<std::string> programFilesLeft(FileSystem& fs, const InstallFolder& dir, bool keepData,
                                          const std::vector<std::vector<RelativeName>>& releases);

}  // namespace vantrel
