#include "app/silent_install.h"

#include "core/text.h"
#include "install/apply/install.h"
#include "install/apply/operation_lock.h"
#include "install/detect/location.h"
#include "install/detect/processes.h"
#include "install/rules/folder_length.h"
#include "install/rules/install_folder.h"

namespace vantrel {
namespace {

// One line, whatever names or system messages the text carries.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

}  // namespace

int silentInstall(Platform& os, std::span<const uint8_t> payload, const Args& args,
                  const std::function<void(const std::string&)>& reportLine) {
    std::string folder = value(args, "--dir");
    if (folder.empty()) folder = defaultDir(os);
    // Anchored to the current folder only after targetDir has trimmed it, so
    // that the registry and the shortcuts record a path that works from anywhere.
    const FolderResolution resolved = resolveInstallFolder(os, targetDir(os, folder), FolderUse::Install);
    if (resolved.refusal == FolderRefusal::ExtendedFormOnly) {
        reportLine(oneLine(extendedFormRefusal(resolved.canonical)));
        return 1;
    }
    if (resolved.refusal == FolderRefusal::TooLong) {
        reportLine(oneLine(fillIn("путь к папке длиннее %d знаков (%d): Windows не сможет запустить Vantrel из %s",
                                  {std::to_string(kMaxInstallFolderLength),
                                   std::to_string(folderLength(resolved.canonical)), resolved.canonical})));
        return 1;
    }
    const InstallFolder& dir = *resolved.folder;
    // A removal or another install under way is waited for, then this one runs whole.
    Status err = whileHoldingOperationLock(os, nullptr, [&]() -> Status {
        stopRunning(os, dir);
        return install(os, payload, dir, false, [](int64_t, int64_t, const std::string&) {});
    });
    if (err) {
        reportLine(oneLine(err->text));
        return 1;
    }
    return 0;
}

}  // namespace vantrel
