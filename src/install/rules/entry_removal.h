#pragma once
// Removing one entry of an installation as itself: a file, one of the
// installation's own temporaries, the empty folders of a tree. Nothing here
// follows a link: what lies behind one belongs to wherever it points.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "install/rules/install_folder.h"
#include "os/file_system.h"

namespace vantrel {

// Removes the file at path, never a folder: a folder of that name stays with
// everything in it. Missing counts as removed.
Status removeFileEntry(FileSystem& fs, const std::string& path);
// Removes what stands at one of the installation's own writing names as
// itself: a file (one name of a file with several) or an empty folder. A link
// stays, whether its target is there or away: under Wine every call on a link
// to a file, a delete or a rename too, acts on its target, so a link is only
// ever given a free name beside it. True when nothing stands there now.
bool removeOwnTemporary(FileSystem& fs, const std::string& path);
// Removes the empty ones of folders, given in walk order (a folder before its
// content), from the bottom up; swept hears of each folder dealt with.
void removeEmptyFolders(FileSystem& fs, const std::vector<std::string>& folders,
                        const std::function<void(const std::string&)>& swept = nullptr);
// Removes every empty folder of the tree at folder inside dir, that folder
// included, from the bottom up.
void removeEmptyDirs(FileSystem& fs, const InstallFolder& dir, std::string_view folder);

}  // namespace vantrel
