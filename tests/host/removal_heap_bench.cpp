// The heap of the quiet removal of a 20,002-file installation (the
// benchmark's many: 20,000 files in 200 folders), run over the in-memory
// machine with operator new counting the bytes live. It prints the peak
// above what was live before the removal: what the removal itself holds,
// which under Wine comes on top of the process's own few MiB
// (bench/README.md). The in-memory machine adds a copy of the setup's
// payload each time a setup copy's list is read (Windows maps it), and the
// files it frees as they are removed hide as much of what the removal
// allocates later; to see which step holds what, print the live bytes at
// points of the removal with a call to liveHeapBytes() while looking.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/uninstall_handoff.h"
#include "fake_platform.h"
#include "install/apply/install.h"
#include "setup_builds.h"

namespace {
size_t live = 0, peak = 0;
}

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    live += malloc_usable_size(p);
    if (live > peak) peak = live;
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    live -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

size_t liveHeapBytes() { return live; }

namespace vantrel {
namespace {

struct SilentBoxes : MessageBoxes {
    int show(const std::string&, const std::string&, unsigned) override { return box::kOk; }
};

const std::string kDir = "C:\\Users\\u\\AppData\\Local\\Programs\\Vantrel";
const std::string kCopy = "C:\\Users\\u\\AppData\\Local\\Temp\\Vantrel-uninstall-4242.exe";
constexpr uint32_t kStarter = 4242;

// The benchmark's many, with a byte for each file: the removal's memory is
// in its names, not in the files' bytes.
testing::SetupBuild manyRelease() {
    testing::SetupBuild release{"setup-many", {{"Vantrel.exe", "v"}, {"config/settings.env", "PORT=1"}}};
    char name[64];
    for (int n = 0; n < 20000; ++n) {
        std::snprintf(name, sizeof name, "lib/p%02d/m%02d/f%05d.dat", n / 2000, (n / 100) % 20, n);
        release.files.push_back({name, "x"});
    }
    return release;
}

double mib(size_t bytes) { return double(bytes) / double(1 << 20); }

int run() {
    const testing::SetupBuild release = manyRelease();
    testing::FakeMachine m;
    testing::registerSetup(m, release);
    const std::string zip = testing::zipOf(release.files);
    if (install(m.os, testing::bytesOf(zip), m.folder(kDir), false, [](int64_t, int64_t, const std::string&) {})) {
        std::puts("the install failed");
        return 1;
    }
    // As the quiet uninstall runs it: started by uninstall.exe, which waits.
    m.fs.addFile(kCopy, release.name);
    m.fs.node(kDir + "\\uninstall.exe")->running = true;
    m.processes.running = {{kStarter, kDir + "\\uninstall.exe"}};
    m.processes.onWaitForExit = [&] {
        m.processes.running.clear();
        if (auto* n = m.fs.node(kDir + "\\uninstall.exe")) n->running = false;
    };
    m.self.exe = kCopy;
    SilentBoxes boxes;
    const size_t before = live;
    peak = live;
    const UninstallOutcome outcome =
        uninstallRun(m.os, boxes, testing::bytesOf(zip),
                     {"--uninstall-run", "--dir", kDir, "--keep", "true", "--wait", std::to_string(kStarter), "--quiet"});
    std::printf("quiet removal of %zu files: heap peak %.2f MiB above the %.2f MiB live before it; exit status %d\n",
                release.files.size(), mib(peak - before), mib(before), outcome.exitStatus());
    return outcome.exitStatus();
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::run(); }
