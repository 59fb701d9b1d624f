#include "install/detect/location.h"

#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/product.h"

namespace vantrel {
namespace {

// The recorded folder when it holds one of names; else empty.
std::string recordedHolding(Platform& os, std::initializer_list<const char*> names) {
    auto location = os.registry.readString(product::kUninstallKey, "InstallLocation");
    if (!location || location->empty()) return "";
    // Asked about as Windows reads the recorded text ("C:\\Apps." is C:\\Apps),
    // and returned as stored: every caller brings it to that form itself.
    for (const char* name : names)
        if (fileExists(os.fs, winpath::join({winpath::windowsForm(*location), name}))) return *location;
    return "";
}

}  // namespace

std::string installed(Platform& os) { return recordedHolding(os, {product::kMainExe}); }

std::string recordedInstallation(Platform& os) {
    return recordedHolding(os, {product::kMainExe, product::kUninstallerName});
}

std::string defaultDir(Platform& os) {
    if (std::string dir = installed(os); !dir.empty()) return dir;
    std::string sys = toUpperAscii(os.env.variable("SystemDrive"));
    if (sys.empty()) sys = "C:";
    uint32_t mask = os.drives.logicalDrives();
    std::string best = sys;
    uint64_t bestFree = 0;
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        std::string drive = std::string(1, char('A' + i)) + ":";
        std::string root = drive + "\\";
        if (os.drives.driveType(root) != kDriveFixed) continue;
        if (equalFoldAscii(sys, drive)) continue;
        uint64_t free = freeBytes(os, root);
        if (free > bestFree) {
            bestFree = free;
            best = drive;
        }
    }
    return best + "\\" + product::kFolderName;
}

uint64_t freeBytes(Platform& os, const std::string& path) {
    std::string p = winpath::nearestExisting(path, [&](const std::string& q) { return fileExists(os.fs, q); });
    return os.drives.availableBytes(p).value_or(0);
}

}  // namespace vantrel
