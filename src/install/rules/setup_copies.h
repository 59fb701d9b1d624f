#pragma once
// Every whole setup of this product that an installation folder holds is a
// list of what belongs to the installation: uninstall.exe (the release in
// place), an incoming setup's copy (written under a temporary name before
// its first payload file, so that an install killed half-way leaves its list
// beside the files it wrote) and copies set aside while they ran (a removal's
// starter waiting at its question). An update and a removal take the union
// of them all: no file that an operation wrote is ever unlisted, and no state
// file of its own can go stale.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/rules/install_folder.h"
#include "os/file_system.h"

namespace vantrel {

enum class SetupCopy {
    Installed,  // uninstall.exe
    Incoming,   // uninstall.exe.new, uninstall.exe.N.new
    SetAside,   // uninstall.exe.old, uninstall.exe.N.old
};

// Which kind of setup copy a name at the folder's top level is, if any.
std::optional<SetupCopy> setupCopyKind(std::string_view name);
// The copy's name for a kind and a number: 0 gives uninstall.exe.new (or
// .old), N gives uninstall.exe.N.new.
std::string setupCopyName(SetupCopy kind, int number);
// The names of the setup copies at dir's top level, as listed, in name order.
std::vector<std::string> setupCopiesIn(FileSystem& fs, const InstallFolder& dir);

}  // namespace vantrel
