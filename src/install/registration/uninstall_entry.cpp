/*
 * Builds the values of the uninstall entry, then writes them under its key or deletes that key.
 * Building touches no registry, so the values can be made ready before anything is written;
 * writing stops with an error if the key cannot be created.
 */
#include "install/registration/uninstall_entry.h"

#include "install/rules/product.h"

namespace vantrel {

UninstallValues uninstallValues(const InstallFolder& dir, const std::string& date, uint64_t bytesWritten) {
    const std::string uninstaller = dir.inside(product::kUninstallerName);
    const std::string target = dir.inside(product::kMainExe);
    // Quoted, since the folder may hold spaces and --uninstall must stay a separate argument.
    const std::string command = "\"" + uninstaller + "\" --uninstall";
    UninstallValues v;
    v.strings = {
        {"DisplayName", product::kDisplayName},
        {"Publisher", product::kPublisher},
        {"URLInfoAbout", ""},
        {"DisplayVersion", product::kVersion},
        {"InstallLocation", dir.text()},
        {"DisplayIcon", target},
        {"InstallDate", date},
        {"UninstallString", command},
        {"QuietUninstallString", command + " --quiet"},
    };
    // Windows reads EstimatedSize in kilobytes: 10,000,000 bytes give 9765, the rest dropped, and
    // fewer than 1024 bytes give 0.
    v.dwords = {
        {"NoModify", 1},
        {"NoRepair", 1},
        {"EstimatedSize", static_cast<uint32_t>(bytesWritten / 1024)},
    };
    return v;
}

Status writeUninstallEntry(Platform& os, const UninstallValues& values) {
    auto key = os.registry.createKey(product::kUninstallKey);
    if (!key) return withContext("запись в реестр", key.error());
    for (const auto& [name, text] : values.strings) (*key)->setString(name, text);
    for (const auto& [name, number] : values.dwords) (*key)->setDword(name, number);
    return std::nullopt;
}

void deleteUninstallKey(Registry& registry) { registry.deleteKey(product::kUninstallKey); }

}  // namespace vantrel
