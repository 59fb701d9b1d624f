#pragma once
// The product's names and fixed places.
#include <array>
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
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel";

// What belongs to the user: never overwritten by an install, kept by an
// uninstall on request. Lower case, forward slashes; "/" at the end covers a folder.
inline constexpr std::array<std::string_view, 4> kUserOwned = {"config/settings.env", "config/custom_models.json",
                                                                "data/", "runtime/"};

}  // namespace vantrel::product
