#pragma once
// Windows refuses to replace a read-only file, so an update clears the
// attribute of the shipped files it is about to replace; the user's own files
// keep theirs (they are never replaced).
#include <string>
#include <vector>

#include "install/names.h"
#include "os/platform.h"

namespace vantrel {

// files: the payload's files relative to dir (payloadFiles). Each folder is
// listed once; a folder that does not exist yet costs one failed listing.
void makeShippedFilesWritable(Platform& os, const std::string& dir, const std::vector<RelativeName>& files);

}  // namespace vantrel
