#include "ui/removal_window.h"

#include <windows.h>
#include <commctrl.h>

#include <mutex>

#include "core/monitor.h"
#include "core/worker_thread.h"
#include "ui/bindings.h"
#include "ui/text_calls.h"
#include "ui/window_kit.h"
#include "wizard/removal_layout.h"

namespace vantrel::ui {
namespace {

namespace layout = removal_layout;

constexpr UINT kStatusMessage = WM_APP + 1;  // a new status waits in the mailbox
constexpr UINT kEndedMessage = WM_APP + 2;   // the removal has returned
constexpr wchar_t kClassName[] = L"VantrelRemoval";

// The latest status, handed from the removing thread to the window's: one
// message on its way at a time, whatever the removal tells meanwhile.
struct Mailbox {
    Monitor lock;
    RemovalStatus status;
    bool posted = false;
};

struct View {
    HWND window = nullptr;
    HWND state = nullptr;
    HWND bar = nullptr;
    HWND folder = nullptr;
    HFONT font = nullptr;
    HBRUSH white = nullptr;
    int32_t folderWidth = 0;  // pixels the folder line may fill
    Mailbox mailbox;
    RemovalStatus shown{RemovalPhase::Done, 0, ~uint64_t(0), {}};  // unlike any status told
    bool ended = false;
};

// The window being shown; its procedure reaches it here. Set on the window's
// thread only, for as long as show() runs.
View* current = nullptr;

void showStatus(View& view, const RemovalStatus& status) {
    if (status.phase != view.shown.phase) setText(view.state, layout::stateText(status.phase));
    if (status.done != view.shown.done || status.total != view.shown.total) {
        layout::BarState bar = layout::barState(status);
        pSendMessageW(view.bar, PBM_SETRANGE32, 0, bar.range);
        pSendMessageW(view.bar, PBM_SETPOS, WPARAM(bar.position), 0);
    }
    if (status.folder != view.shown.folder) {
        std::string line = withTextMeasure(view.window, view.font, [&](const TextMeasure& measure) {
            return layout::folderLine(status.folder, view.folderWidth, measure);
        });
        setText(view.folder, line);
    }
    view.shown = status;
}

void takeStatus(View& view) {
    RemovalStatus status;
    {
        std::lock_guard<Monitor> hold(view.mailbox.lock);
        status = view.mailbox.status;
        view.mailbox.posted = false;
    }
    showStatus(view, status);
}

// On the removing thread: leaves the status in the mailbox and posts to the
// window unless a message is on its way already.
class WindowMeter : public RemovalMeter {
public:
    explicit WindowMeter(View& view) : view_(view) {}

protected:
    void tell(const RemovalStatus& status) override {
        bool post = false;
        {
            std::lock_guard<Monitor> hold(view_.mailbox.lock);
            view_.mailbox.status = status;
            post = !view_.mailbox.posted;
            view_.mailbox.posted = true;
        }
        if (post) pPostMessageW(view_.window, kStatusMessage, 0, 0);
    }
    uint64_t nowMs() override { return ::GetTickCount64(); }

private:
    View& view_;
};

LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:  // Alt+F4 and the system menu's Close come here: the removal goes on to its end
            return 0;
        case WM_CTLCOLORSTATIC:
            pSetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(current ? current->white : nullptr);
        case kStatusMessage:
            if (current) takeStatus(*current);
            return 0;
        case kEndedMessage:
            if (current) current->ended = true;
            pDestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            pPostQuitMessage(0);
            return 0;
    }
    return pDefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void RemovalWindow::show(const std::function<void(RemovalProgress&)>& removal) {
    preloadUiDependencies();
    INITCOMMONCONTROLSEX classes{8, 0xFFFF};
    pInitCommonControlsEx(&classes);
    const int32_t dpi = systemDpi();
    GdiObject font(makeFont(9, 400, dpi));
    GdiObject white(pCreateSolidBrush(RGB(255, 255, 255)));

    HINSTANCE module = pGetModuleHandleW(nullptr);
    registerWindowClass(kClassName, wndProc, static_cast<HBRUSH>(white.get()), CS_NOCLOSE);  // no Close anywhere

    View view;
    view.font = static_cast<HFONT>(font.get());
    view.white = static_cast<HBRUSH>(white.get());
    current = &view;
    // On top while it runs: the user who started it sees it go on to its end.
    Window window(makeCentredWindow(WS_EX_TOPMOST, kClassName, layout::windowTitle(), layout::kWindowStyle,
                                    layout::kClientWidth, layout::kClientHeight, dpi, module));
    view.window = window.get();
    for (const auto& c : layout::controls()) {
        HWND h = makeControl(view.window, dpi, c.className, "", c.style, c.x, c.y, c.cx, c.cy, 0, view.font);
        if (c.field == layout::Field::State) view.state = h;
        if (c.field == layout::Field::Bar) view.bar = h;
        if (c.field == layout::Field::Folder) {
            view.folder = h;
            view.folderWidth = wizard_layout::px(c.cx, dpi) - 2;  // as the wizard's folder line keeps two pixels free
        }
    }
    showStatus(view, RemovalStatus{});
    pShowWindow(view.window, SW_SHOW);

    WindowMeter meter(view);
    WorkerThread worker([&] {
        removal(meter);
        meter.finished();
        pPostMessageW(view.window, kEndedMessage, 0, 0);
    });

    MSG msg;
    while (true) {
        BOOL got = pGetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || int32_t(got) == -1) break;
        pTranslateMessage(&msg);
        pDispatchMessageW(&msg);
    }
    worker.join();
    if (view.ended) window.release();  // destroyed already
    window.reset();
    dropQueuedKeys();  // a key typed during the removal must not answer the outcome box
    current = nullptr;
}

}  // namespace vantrel::ui
