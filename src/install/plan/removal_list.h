#pragma once
// What a removal takes away is the installation as it stands when the removal
// holds the operation lock, not the release its own copy was made from: an
// install that ran while the removal waited may have put another release in
// place. And what it reports afterwards names the program files it left.
#include <functional>
#include <initializer_list>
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
// update reads them (listedFiles); those of ownPayload (the removal's own
// release) only when none of them can be read, so that the usual removal
// holds one list of 20,000 names, not two. Call it with the lock held.
std::vector<RelativeName> filesToRemove(Platform& os, std::span<const uint8_t> ownPayload, const InstallFolder& dir);

// Whether the look at what stayed counts a file a walk of dir met at rel, or
// goes into a folder there: a link never (nothing behind one is looked at),
// a name no rule can read never (it was never the installation's), the
// user's paths not when they were kept.
bool isLookedAt(const std::string& rel, const FileInfo& info, bool keepData);
// The same for what stands at rel known to be no link.
bool isLookedAtName(const std::string& rel, bool keepData);
// Of the files a walk of dir found (relative, in walk order, each one
// isLookedAt accepts), the program files: those one of the releases' lists
// or the installation's fixed names name, the setup copies, and an install's
// NAME.new and NAME.N.new of those (links at such names are the user's).
// The lists are read where they are, never copied: each holds a whole release.
using ReleaseList = std::reference_wrapper<const std::vector<RelativeName>>;
std::vector<std::string> programFilesAmong(FileSystem& fs, const InstallFolder& dir, const std::vector<std::string>& files,
                                           std::initializer_list<ReleaseList> releases);
}  // namespace vantrel
