#pragma once
// Whether a path inside an installation lies behind a link or junction: what
// lies there belongs to wherever the link points, and is never removed or
// changed through it.
#include <map>
#include <string>

#include "install/rules/install_folder.h"
#include "os/file_system.h"

namespace vantrel {

class LinkedFolders {
public:
    explicit LinkedFolders(FileSystem& fs) : fs_(fs) {}
    // Whether a folder between dir and path (both excluded) is a link or
    // junction; each folder is looked at once for the life of this object.
    bool anyBetween(const InstallFolder& dir, const std::string& path);
    // Whether folder, inside dir, is a link or junction or lies behind one.
    bool isOrBehindLink(const InstallFolder& dir, const std::string& folder);

private:
    bool isLink(const std::string& folder);
    FileSystem& fs_;
    std::map<std::string, bool> links_;
};

}  // namespace vantrel
