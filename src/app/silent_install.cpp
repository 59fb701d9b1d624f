#include "app/silent_install.h"

#include "install/rules/folder_refusals.h"
#include "install/apply/install.h"
#include "install/apply/operation_lock.h"
#include "install/detect/location.h"
#include "install/detect/processes.h"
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
    const FolderResolution resolved = resolveChosenFolder(os, folder);
    if (resolved.refusal) {
        reportLine(oneLine(refusalLine(*resolved.refusal, resolved.canonical)));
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
