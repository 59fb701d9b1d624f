// Entry point of VantrelSetup.exe: picks the mode from the command line.
#include <windows.h>

#include "app/payload_resource.h"
#include "app/silent_install.h"
#include "app/uninstall_handoff.h"
#include "core/args.h"
#include "os/win32/wide.h"
#include "os/win32/win32_platform.h"
#include "ui/message_boxes_win32.h"
#include "ui/removal_window.h"
#include "ui/wizard_window.h"

namespace {

// A program with a window may have no standard error at all: the handle is then null or invalid
// and the text is dropped.
void writeErrorLine(const std::string& text) {
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE) return;
    std::string line = text + "\n";
    DWORD written = 0;
    ::WriteFile(err, line.data(), DWORD(line.size()), &written, nullptr);
}

// Element 0, the program name, is dropped so that option lookups see only real arguments.
vantrel::Args programArguments() {
    vantrel::Args all = vantrel::splitCommandLine(vantrel::win32::narrow(std::wstring(::GetCommandLineW())));
    if (!all.empty()) all.erase(all.begin());
    return all;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A setup program runs from Downloads: take DLLs from the system directory only.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    using namespace vantrel;
    win32::Win32Platform machine;
    Platform& os = machine.platform();
    ui::Win32MessageBoxes boxes;
    const Args args = programArguments();

    // Runs in every mode before the dispatch. In the temporary copy it spares the copy's own file.
    cleanTempCopies(os);
    // flag compares whole arguments, so --uninstall does not match --uninstall-run and the two
    // stages stay apart. Only the silent install passes on a status; the other modes return 0
    // whatever happened.
    if (flag(args, "--uninstall-run")) {
        ui::RemovalWindow window;
        uninstallRun(os, boxes, win32::embeddedPayload(), args, window);
        return 0;
    }
    if (flag(args, "--uninstall")) {
        uninstallStart(os, boxes, args);
        return 0;
    }
    if (flag(args, "/S") || flag(args, "--silent"))
        return silentInstall(os, win32::embeddedPayload(), args, writeErrorLine);
    ui::runWizard(os, win32::embeddedPayload());
    return 0;
}
