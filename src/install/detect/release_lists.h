#pragma once
// The lists of what belongs to an installation, read from its setup copies
// (setup_copies.h): each copy's payload names the files its release installs.
#include <optional>
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// The files the setup at path installs; nullopt when the file is missing,
// damaged, a partial copy or not a setup of this product.
std::optional<std::vector<RelativeName>> setupPayloadFiles(Platform& os, const std::string& path);
// The files that any setup copy in dir lists, each once; nullopt when none
// of them can be read.
std::optional<std::vector<RelativeName>> listedFiles(Platform& os, const InstallFolder& dir);

}  // namespace vantrel
