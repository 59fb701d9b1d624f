/*
 * Builds the setup page from the layout table, runs its message loop and hands the installation
 * itself to a detached worker thread. The main button leads through command to begin, which makes
 * the checks, locks the page and starts the worker. The worker answers only with posted messages,
 * which wndProc turns into bar positions, status text and finally finish. Both threads use
 * session, and the result crosses in wiz.err, written before the done message is posted. Between
 * begin and finish wiz.busy is true, which keeps the window from closing.
 */
#include "ui/wizard_window.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "core/worker_thread.h"
#include "install/apply/install.h"
#include "install/detect/location.h"
#include "os/win32/com.h"
#include "os/win32/wide.h"
#include "ui/bindings.h"
#include "ui/device_context.h"
#include "ui/message_boxes_win32.h"
#include "ui/text_calls.h"
#include "ui/window_kit.h"
#include "ui/wizard_state.h"
#include "wizard/decisions.h"
#include "wizard/install_task.h"
#include "wizard/layout.h"
#include "wizard/wrap.h"

namespace vantrel::ui {
namespace {

namespace layout = wizard_layout;

// Progress carries the amount done in wParam and the total in lParam. The done message carries
// nothing, as the result waits in wiz.err.
constexpr UINT kProgressMessage = WM_APP + 1;
constexpr UINT kDoneMessage = WM_APP + 2;
// wParam 1: another install or a removal holds the lock; 0: the task has it now.
constexpr UINT kWaitingMessage = WM_APP + 3;

// What the window procedure needs besides wiz: set once by runWizard.
struct Session {
    // Borrowed, like the bytes behind payload: both must outlive the worker thread, which uses
    // them without a copy.
    Platform* os = nullptr;
    std::span<const uint8_t> payload;
    Win32MessageBoxes boxes;
};
Session session;

// Right only once runWizard has stored the real DPI; until then it scales by 96, that is, not at
// all.
int32_t px(int32_t v) { return layout::px(v, wiz.dpi); }

HWND ctl(const char* className, const std::string& text, uint32_t style, int32_t x, int32_t y, int32_t cx,
         int32_t cy, int id, HFONT font) {
    return makeControl(wiz.hwnd, wiz.dpi, className, text, style, x, y, cx, cy, id, font);
}

template <typename Work>
auto withTextMeasure(HFONT font, Work work) {
    // The ui:: qualifier selects the window kit's three-argument template; this shorter one only
    // supplies the wizard's window.
    return ui::withTextMeasure(wiz.hwnd, font, work);
}

// width is in 96-DPI units and the 4 is in real pixels, taken off after scaling: 532 at 144 DPI
// gives 798, so lines wrap at 794.
std::string wrap(const std::string& text, HFONT font, int32_t width) {
    return withTextMeasure(font, [&](const TextMeasure& measure) { return wrapText(text, px(width) - 4, measure); });
}

// Taken from the table so that the ellipsis follows a change of the control's width there.
int32_t freeLineWidth() {
    for (const auto& control : layout::controls())
        if (control.field == layout::Field::Free) return control.cx;
    return layout::kDescriptionWidth;
}

bool checked(HWND control) { return pSendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Needs the edit and the free-space control to exist, so runWizard first calls it after
// createControls; later calls come with each change of the edit's text.
void updateFree() {
    Platform& os = *session.os;
    std::string folder = targetDir(os, getText(wiz.edit));
    uint64_t free = freeBytes(os, folder);
    // One line, never wrapped: a long folder gives way to an ellipsis, the amount and the warning do not.
    FreeSpaceLine line = withTextMeasure(wiz.font, [&](const TextMeasure& measure) {
        return freeSpaceLine(folder, free, wiz.update, px(freeLineWidth()) - 2, measure);
    });
    setText(wiz.free, line.text);
}

void browseFolder() {
    wchar_t display[MAX_PATH] = {};
    u16 title("Куда установить Vantrel?");
    BROWSEINFOW info{};
    info.hwndOwner = wiz.hwnd;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    // The shell allocates the item list and leaves it to the caller to free, hence the owning
    // wrapper. It is null when the user cancels, and the edit then keeps its text.
    win32::CoTaskMem<PIDLIST_ABSOLUTE> item(pSHBrowseForFolderW(&info));
    if (!item) return;
    wchar_t path[MAX_PATH] = {};
    if (pSHGetPathFromIDListW(item.get(), path))
        setText(wiz.edit, targetDir(*session.os, win32::narrow(path, wcslen(path))));
}

// The checkboxes are disabled too, so the launch choice that finish reads is the one that stood
// when the install began.
void enablePage(BOOL enabled) {
    for (HWND h : {wiz.edit, wiz.browse, wiz.desktop, wiz.start, wiz.ok, wiz.cancel}) pEnableWindow(h, enabled);
}

constexpr const char* kInstallingText = "Устанавливаю…";
constexpr const char* kWaitingText = "Ожидаю завершения другой установки или удаления…";

// On its own thread: it waits there for another operation, so the window stays
// responsive, and reaches the window only through posted messages.
void installTask(const InstallFolder& folder, bool desktop, HWND hwnd) {
    Status err = runInstallTask(
        *session.os, session.payload, folder, desktop,
        [hwnd](int64_t done, int64_t total, const std::string&) {
            pPostMessageW(hwnd, kProgressMessage, WPARAM(done), LPARAM(total));
        },
        [hwnd](TaskState state) { pPostMessageW(hwnd, kWaitingMessage, state == TaskState::Waiting, 0); });
    // Must come before the post: finish reads wiz.err on the window's thread as soon as the done
    // message arrives. Progress messages posted earlier by this thread are already ahead of it in
    // the queue.
    wiz.err = err;
    pPostMessageW(hwnd, kDoneMessage, 0, 0);
}

// Runs on the window's thread, message boxes included. When beginInstall returns nullopt the page
// stays as it was, ready for another try.
void begin() {
    auto folder = beginInstall(*session.os, session.boxes, getText(wiz.edit), wiz.update);
    if (!folder) return;
    // Kept beyond this call because finish names or launches this folder, whatever the edit says.
    wiz.dir = folder;
    wiz.busy = true;
    enablePage(FALSE);
    pShowWindow(wiz.bar, SW_SHOW);
    setText(wiz.state, kInstallingText);
    bool desktop = checked(wiz.desktop);
    // The closure owns copies of the folder, the checkbox state and the window handle, since begin
    // returns while the thread is still working. Nobody joins the thread; the done message is the
    // only sign of its end.
    WorkerThread([folder = *folder, desktop, hwnd = wiz.hwnd] { installTask(folder, desktop, hwnd); }).detach();
}

void finish() {
    wiz.busy = false;
    dropQueuedKeys();  // an Enter or Escape typed during the install must not answer the outcome box
    if (wiz.err) {
        setText(wiz.state, "Ошибка");
        finishInstall(*session.os, session.boxes, wiz.err, false, *wiz.dir);
        // Enabling comes before the focus call, because a disabled window cannot take the keyboard
        // focus.
        enablePage(TRUE);
        pSetFocus(wiz.ok);  // the focused control was disabled while busy: Enter retries, Tab works again
        return;
    }
    setText(wiz.state, "Готово");
    finishInstall(*session.os, session.boxes, std::nullopt, checked(wiz.start), *wiz.dir);
    // WM_DESTROY then posts the quit message that ends the loop in runWizard. The launch checkbox
    // has to be read before this, as the controls go with their parent.
    pDestroyWindow(wiz.hwnd);
}

// Enter and Escape arrive here as ids 1 and 2 through IsDialogMessageW, so both are tested against
// busy. The edit sends other notifications under its id as well, hence the check for EN_CHANGE.
void command(WPARAM wParam) {
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == layout::kIdOk && !wiz.busy)
        begin();
    else if (id == layout::kIdCancel && !wiz.busy)
        pDestroyWindow(wiz.hwnd);
    else if (id == layout::kIdBrowse)
        browseFolder();
    else if (id == layout::kIdEdit && code == EN_CHANGE)
        updateFree();
}

// The returned brush fills the control's background, and the transparent mode keeps the text from
// painting its own box over it. The warning colour is decided from the text on display, so it
// needs no flag of its own.
LRESULT colourStatic(HDC dc, HWND control) {
    pSetBkMode(dc, TRANSPARENT);
    if (control == wiz.free && paintsWarning(getText(wiz.free), wiz.update)) pSetTextColor(dc, RGB(192, 96, 0));
    return reinterpret_cast<LRESULT>(wiz.white);
}

// The first messages come while the window is still being created, before wiz.hwnd is assigned, so
// the default branch must use the hwnd it was given.
LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            pPostQuitMessage(0);
            return 0;
        case WM_CLOSE:
            if (!wiz.busy) pDestroyWindow(hwnd);
            return 0;
        case WM_COMMAND:
            command(wParam);
            return 0;
        case WM_CTLCOLORSTATIC:
            return colourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case kProgressMessage:
            // The range goes first, because the bar clamps a position to the range it has at that
            // moment.
            pSendMessageW(wiz.bar, PBM_SETRANGE32, 0, lParam);
            pSendMessageW(wiz.bar, PBM_SETPOS, wParam, 0);
            return 0;
        case kDoneMessage:
            finish();
            return 0;
        case kWaitingMessage:
            setText(wiz.state, wParam ? kWaitingText : kInstallingText);
            return 0;
        default:
            return pDefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Null for a control whose handle nobody needs later, such as the heading.
HWND* fieldHandle(layout::Field field) {
    switch (field) {
        case layout::Field::Edit: return &wiz.edit;
        case layout::Field::Browse: return &wiz.browse;
        case layout::Field::Free: return &wiz.free;
        case layout::Field::Desktop: return &wiz.desktop;
        case layout::Field::Start: return &wiz.start;
        case layout::Field::State: return &wiz.state;
        case layout::Field::Bar: return &wiz.bar;
        case layout::Field::Ok: return &wiz.ok;
        case layout::Field::Cancel: return &wiz.cancel;
        default: return nullptr;
    }
}

std::string controlText(layout::Text text) {
    switch (text) {
        case layout::Text::Heading: return layout::heading();
        // Wrapping measures on the wizard window's device context, so the window and the font must
        // exist by now.
        case layout::Text::Description: return wrap(layout::description(wiz.update), wiz.font, layout::kDescriptionWidth);
        case layout::Text::Folder: return wiz.proposed;
        case layout::Text::MainButton: return layout::mainButton(wiz.update);
        default: return layout::fixedText(text);
    }
}

void createControls() {
    for (const auto& c : layout::controls()) {
        HWND h = ctl(c.className, controlText(c.text), c.style, c.x, c.y, c.cx, c.cy, c.id, c.bold ? wiz.bold : wiz.font);
        if (HWND* field = fieldHandle(c.field)) *field = h;
        // The desktop checkbox stands earlier in the table, so both handles are filled by the time
        // this row is reached.
        if (c.field == layout::Field::Start) {
            pSendMessageW(wiz.desktop, BM_SETCHECK, BST_CHECKED, 0);
            pSendMessageW(wiz.start, BM_SETCHECK, BST_CHECKED, 0);
        }
        if (c.field == layout::Field::Bar) pShowWindow(wiz.bar, SW_HIDE);
    }
}

}  // namespace

void runWizard(Platform& os, std::span<const uint8_t> payload) {
    session.os = &os;
    session.payload = payload;
    preloadUiDependencies();

    INITCOMMONCONTROLSEX controls{8, 0xFFFF};
    // Registers the common control classes; the progress bar could not be created before this.
    pInitCommonControlsEx(&controls);
    // The folder dialog's new style requires COM in a single-threaded apartment on the thread that
    // opens it.
    pCoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The fonts, the window size and every px call depend on this value, so it is set before them.
    wiz.dpi = systemDpi();
    wiz.font = makeFont(9, 400, wiz.dpi);
    wiz.bold = makeFont(13, 600, wiz.dpi);
    wiz.white = pCreateSolidBrush(RGB(255, 255, 255));

    HINSTANCE module = pGetModuleHandleW(nullptr);
    registerWindowClass(L"VantrelSetup", wndProc, wiz.white, 0);

    wiz.proposed = defaultDir(os);
    // Any existing installation makes this an update. Settled before the window is made, since the
    // title, description and button text depend on it.
    wiz.update = !installed(os).empty();

    wiz.hwnd = makeCentredWindow(0, L"VantrelSetup", layout::windowTitle(wiz.update), layout::kWindowStyle,
                                 layout::kClientWidth, layout::kClientHeight, wiz.dpi, module);
    createControls();
    updateFree();
    pShowWindow(wiz.hwnd, SW_SHOW);
    pSetFocus(wiz.ok);

    MSG msg;
    while (true) {
        BOOL got = pGetMessageW(&msg, nullptr, 0, 0);
        // 0 means the quit message and -1 a failed call; both end the loop.
        if (got == 0 || int32_t(got) == -1) break;
        // Gives a plain window the dialog keys: Tab, Enter and Escape. A message handled here must
        // not be dispatched a second time.
        if (pIsDialogMessageW(wiz.hwnd, &msg)) continue;
        pTranslateMessage(&msg);
        pDispatchMessageW(&msg);
    }
}

}  // namespace vantrel::ui
