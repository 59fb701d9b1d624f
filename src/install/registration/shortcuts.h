#pragma once
// Where the shortcuts live and how one is written.
#include <string>

#include "os/platform.h"

namespace vantrel {

// The known folder, or the fallback with ${NAME} expanded from the environment.
std::string knownFolder(Platform& os, KnownFolder id, const std::string& fallback);
std::string startMenuDir(Platform& os);
std::string desktopDir(Platform& os);
// Expands ${NAME} and $NAME; unset variables expand to nothing.
std::string expandVariables(Environment& env, const std::string& text);

// Writes the link lnk that starts target in workdir.
Status shortcut(Platform& os, const std::string& lnk, const std::string& target, const std::string& workdir);

}  // namespace vantrel
