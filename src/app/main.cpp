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

void writeError(const std::string& text) {
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (text.empty() || !err || err == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(err, text.data(), DWORD(text.size()), &written, nullptr);
}

void writeErrorLine(const std::string& text) { writeError(text + "\n"); }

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

    cleanTempCopies(os);
    // Both stages of the uninstall end with its outcome; the copy has told
    // its starter already, on the standard error the starter reads.
    if (flag(args, "--uninstall-run")) {
        ui::RemovalWindow window;
        return uninstallRun(os, boxes, win32::embeddedPayload(), args, window).exitStatus();
    }
    if (flag(args, "--uninstall")) {
        const UninstallOutcome outcome = uninstallStart(os, boxes, args);
        writeError(outcome.errorLine());
        return outcome.exitStatus();
    }
    if (flag(args, "/S") || flag(args, "--silent"))
        return silentInstall(os, win32::embeddedPayload(), args, writeErrorLine);
    ui::runWizard(os, win32::embeddedPayload());
    return 0;
}
