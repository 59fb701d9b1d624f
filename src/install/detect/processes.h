#pragma once
// Finding, ending and starting the programs that run from an install folder.
#include <cstdint>
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "os/platform.h"

namespace vantrel {

// Processes whose executable lies inside dir, in snapshot order. The calling
// process is never listed, so the installer never ends itself, and neither is
// a setup run from the folder's uninstall.exe or its set-aside and incoming
// copies: those only wait (for their questions' answers, for the lock).
std::vector<uint32_t> runningIn(Platform& os, const InstallFolder& dir);
// Ends the application first, then everything else still running from dir.
void stopRunning(Platform& os, const InstallFolder& dir);
// Starts dir\Vantrel.exe detached, without waiting; failures are silent.
void launch(Platform& os, const InstallFolder& dir);

}  // namespace vantrel
