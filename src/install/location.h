#pragma once
// Where the application lives or is to live.
#include <cstdint>
#include <string>

#include "os/platform.h"

namespace vantrel {

bool fileExists(FileSystem& fs, const std::string& path);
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
// The folder actually used for what the user named.
std::string targetDir(Platform& os, const std::string& folder);
// The chosen folder in the form Windows itself uses for it, so that what is
// recorded and compared (running programs, the registry) is what the system
// reports: absolute, no element ending in a dot or a space, no \\?\ prefix
// where the ordinary form names the same folder, long names where it exists.
std::string canonicalFolder(Platform& os, const std::string& folder);
// Whether a folder in that form still needs the \\?\ prefix to be named at
// all (an element ending in a dot or a space, which only that form keeps):
// Windows starts programs and reads the registry's paths in the ordinary
// form, which names another folder, so such a folder is never installed
// into, recorded or removed.
bool isNamedOnlyInExtendedForm(const std::string& canonical);
// The one line that refuses such a folder, on every road.
std::string extendedFormRefusal(const std::string& canonical);

}  // namespace vantrel
