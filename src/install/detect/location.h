#pragma once
// Where the application lives or is to live.
#include <cstdint>
#include <string>

#include "install/rules/folder_spelling.h"
#include "os/platform.h"

namespace vantrel {

// The recorded install folder when it still holds Vantrel.exe; else empty.
std::string installed(Platform& os);
// The recorded install folder while any of it stands to be removed: it holds
// Vantrel.exe, or uninstall.exe (a removal killed half-way takes Vantrel.exe
// before the installation's lists). Else empty.
std::string recordedInstallation(Platform& os);
// The folder to propose: the recorded one, else the best fixed drive's product folder.
std::string defaultDir(Platform& os);
// Bytes available to the user behind path or its nearest existing ancestor; 0 if unknown.
uint64_t freeBytes(Platform& os, const std::string& path);
}  // namespace vantrel
