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

#include "install/install_folder.h"
#include "install/names.h"
#include "os/platform.h"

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

// The files the setup at path installs; nullopt when the file is missing,
// damaged, a partial copy or not a setup of this product.
std::optional<std::vector<RelativeName>> setupPayloadFiles(Platform& os, const std::string& path);
// The files that any setup copy in dir lists, each once; nullopt when none
// of them can be read.
std::optional<std::vector<RelativeName>> listedFiles(Platform& os, const InstallFolder& dir);

}  // namespace vantrel
