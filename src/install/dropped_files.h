#pragma once
// An update takes away what the previous version shipped and this one does
// not. The previous version's file list needs no state file of its own: the
// installed uninstall.exe is a copy of the previous setup and carries its
// payload.
#include <optional>
#include <string>
#include <vector>

#include "core/zip_reader.h"
#include "install/names.h"
#include "os/platform.h"

namespace vantrel {

// The files the setup installed in dir (dir\uninstall.exe) carries; nullopt
// when that file is missing, damaged or not a setup of this product.
std::optional<std::vector<RelativeName>> installedPayloadFiles(Platform& os, const std::string& dir);

// Removes from dir the files previous lists and current does not (names
// compared as Windows compares them), by the uninstall's rules: never a
// user-owned path or a short alias of one, nothing behind a link, never a
// folder; then every folder this leaves empty. Best effort: what cannot be
// removed stays.
void removeDroppedFiles(Platform& os, const std::string& dir, const std::vector<RelativeName>& previous,
                        const std::vector<RelativeName>& current);

}  // namespace vantrel
