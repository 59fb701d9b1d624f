#pragma once
// What a removal takes, as plain data: the paths an installation owns, in the
// order of their removal.
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "install/rules/names.h"

namespace vantrel {

// One path an installation owns: a file, or (the user's data and runtime
// folders) a tree removed with everything in it.
struct OwnedPath {
    std::string path;
    bool tree = false;
    RelativeName name;  // path inside dir
};
// The installation's paths inside dir, in the order of their removal: from
// the files its releases shipped, the fixed names, the setup copies found in
// dir (setupCopiesIn), and the user's data when it goes. Vantrel.exe, the
// copies and uninstall.exe come last, uninstall.exe the very last.
std::vector<OwnedPath> ownedEntries(const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                                    const std::vector<std::string>& setupCopies);

}  // namespace vantrel
