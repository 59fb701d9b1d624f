#pragma once
// How a folder the user named is spelled once Windows reads it: the product
// folder added where it belongs, the form Windows names it in, and whether
// only the \\?\ form names it at all. The install folder's resolution
// (install_folder.h) is built on these.
#include <string>

#include "os/platform.h"

namespace vantrel {

bool fileExists(FileSystem& fs, const std::string& path);
// The folder actually used for what the user named.
std::string targetDir(Platform& os, const std::string& folder);
// The chosen folder in the form Windows itself uses for it, so that what is
// recorded and compared (running programs, the registry) is what the system
// reports: absolute, no element ending in a dot or a space, no \\?\ prefix
// where the ordinary form names the same folder, long names where it exists.
std::string canonicalFolder(Platform& os, const std::string& folder);
// Whether a folder in that form still needs the \\?\ prefix to be named at
// all (an element ending in a dot or a space, which only that form keeps):
// Windows starts programs and reads the registry's paths in the ordinary
// form, which names another folder, so such a folder is never installed
// into, recorded or removed.
bool isNamedOnlyInExtendedForm(const std::string& canonical);
}  // namespace vantrel
