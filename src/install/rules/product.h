#pragma once
// The product's names and fixed places.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::product {

inline constexpr const char* kDisplayName = "Vantrel";
inline constexpr const char* kFolderName = "Vantrel";
inline constexpr const char* kKeyName = "Vantrel";
inline constexpr const char* kPublisher = "Kestrune";
// Set at build time (-DVANTREL_VERSION=X.Y.Z), nowhere else; defined in
// product_version.cpp, so that another version recompiles one file.
extern const char* const kVersion;
inline constexpr const char* kMainExe = "Vantrel.exe";
inline constexpr const char* kUninstallerName = "uninstall.exe";
inline constexpr const char* kShortcutName = "Vantrel.lnk";
// The identity in the setup's manifest: only this product's setups carry it,
// and an update reads the installed one's payload only when it does. The
// build writes it into the manifest from here.
inline constexpr const char* kSetupIdentity = "Kestrune.Setup";
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel";

// Paths inside a folder, tested in this order, any one of which shows that
// the folder holds an installation or the user data of one.
inline constexpr std::array<const char*, 4> kInstallationMarkers = {kMainExe, "config\\settings.env",
                                                                    "data\\logs\\launcher.log", "runtime\\state.json"};

// The lock that every change to an installation holds (an install, the
// wizard's install, a removal), one per user session: two of them never overlap.
inline std::string operationLockName() { return std::string("Local\\") + kKeyName + "-setup-operation"; }

// Files an installation holds that no payload names, removed with it besides
// the uninstaller: the two names the application's own updater uses, and the
// version file it keeps.
inline constexpr std::array<const char*, 3> kUpdaterFiles = {"Vantrel.old.exe", "Vantrel.next.exe", "VERSION"};

// What belongs to the user: never overwritten by an install, kept by an
// uninstall on request. Lower case, forward slashes; "/" at the end covers a folder.
inline constexpr std::array<std::string_view, 4> kUserOwned = {"config/settings.env", "config/custom_models.json",
                                                                "data/", "runtime/"};

}  // namespace vantrel::product
