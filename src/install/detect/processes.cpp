#include "install/detect/processes.h"

#include "core/file_names.h"
#include "core/winpath.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

constexpr uint32_t kTerminateWaitMs = 15000;
constexpr uint32_t kPassPauseMs = 1000;

// A setup of this product run from the folder's own copies: a removal's
// starter waiting for its copy, or one still asking its questions. It only
// waits, and ending it would end that uninstall with a failure; its file is
// set aside by an install and stays for a removal to finish.
bool isWaitingSetup(const InstallFolder& dir, const std::string& image) {
    const std::string clean = winpath::clean(image);
    return sameFileName(winpath::parent(clean), dir.clean()) &&
           setupCopyKind(winpath::lastElement(clean)).has_value();
}

}  // namespace

std::vector<uint32_t> runningIn(Platform& os, const InstallFolder& dir) {
    // A drive's root holds every program on the drive: it names none of ours.
    if (winpath::isRoot(dir.clean())) return {};
    const uint32_t self = os.processes.currentId();
    std::vector<uint32_t> found;
    for (uint32_t pid : os.processes.list()) {
        if (pid == self) continue;
        std::string path = os.processes.imagePath(pid);
        if (!path.empty() && winpath::isInside(dir.text(), path) && !isWaitingSetup(dir, path)) found.push_back(pid);
    }
    return found;
}

void stopRunning(Platform& os, const InstallFolder& dir) {
    const std::string exe = dir.inside(product::kMainExe);
    for (int pass = 1; pass <= 2; ++pass) {
        for (uint32_t pid : runningIn(os, dir)) {
            if (pass == 1 && !sameFileName(winpath::clean(os.processes.imagePath(pid)), exe)) continue;
            os.processes.terminate(pid, kTerminateWaitMs);
        }
        os.clock.sleepMs(kPassPauseMs);
    }
}

void launch(Platform& os, const InstallFolder& dir) {
    std::string path = dir.inside(product::kMainExe);
    os.processes.start(path, "\"" + path + "\"", dir.text(), true);
}

}  // namespace vantrel
