/*
 * Finds the processes whose program file lies under a folder, ends them in two passes, and starts
 * the main program from that folder.
 */
#include "install/processes.h"

#include "core/text.h"
#include "core/winpath.h"
#include "install/product.h"

namespace vantrel {
namespace {

constexpr uint32_t kTerminateWaitMs = 15000;
constexpr uint32_t kPassPauseMs = 1000;

}  // namespace

std::vector<uint32_t> runningIn(Platform& os, const std::string& dir) {
    // The closing backslash keeps a sibling folder out: C:\App gives c:\app\, which the path
    // C:\App2\x.exe does not start with.
    const std::string prefix = toLower(winpath::clean(dir)) + "\\";
    const uint32_t self = os.processes.currentId();
    std::vector<uint32_t> found;
    for (uint32_t pid : os.processes.list()) {
        if (pid == self) continue;
        std::string path = os.processes.imagePath(pid);
        if (!path.empty() && toLower(path).starts_with(prefix)) found.push_back(pid);
    }
    return found;
}

void stopRunning(Platform& os, const std::string& dir) {
    const std::string exe = toLower(winpath::join({dir, product::kMainExe}));
    for (int pass = 1; pass <= 2; ++pass) {
        for (uint32_t pid : runningIn(os, dir)) {
            // The main program goes first; the second pass lists anew and takes whatever still
            // runs under dir, this process excepted.
            if (pass == 1 && toLower(os.processes.imagePath(pid)) != exe) continue;
            os.processes.terminate(pid, kTerminateWaitMs);
        }
        os.clock.sleepMs(kPassPauseMs);
    }
}

void launch(Platform& os, const std::string& dir) {
    std::string path = winpath::join({dir, product::kMainExe});
    // The quotes keep a path with spaces one argument.
    os.processes.start(path, "\"" + path + "\"", dir, true);
}

}  // namespace vantrel
