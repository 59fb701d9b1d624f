#pragma once
// An update takes away what the previous versions shipped and this one does
// not. Their file lists need no state file of their own: every setup copy in
// the folder (setup_copies.h) carries its payload.
#include <optional>
#include <string>
#include <vector>

#include "core/zip_reader.h"
#include "install/plan/shape_changes.h"
#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// Removes from dir the files previous lists and current does not (names
// compared as Windows compares them), by the uninstall's rules: never a
// user-owned path or a short alias of one, nothing behind a link, never a
// folder; then every folder this leaves empty. Best effort: what cannot be
// removed (held open) stays, and is returned, so that the lists naming it
// stay with it. shapes: the shape check made just before (shape_changes.h),
// whose listings the look for temporaries takes as they are (nothing was
// written since) and whose release folders are never tried for removal.
std::vector<RelativeName> removeDroppedFiles(Platform& os, const InstallFolder& dir,
                                             const std::vector<RelativeName>& previous,
                                             const std::vector<RelativeName>& current, const ShapeChanges& shapes);

}  // namespace vantrel
