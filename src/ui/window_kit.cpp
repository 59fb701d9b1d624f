/*
 * Creates the fonts, controls and top-level windows of the setup, scaling sizes given at 96 DPI to
 * the dpi the caller passes. A window class has to be registered before makeCentredWindow can use
 * it, and the parent window has to exist before makeControl runs.
 */
#include "ui/window_kit.h"

#include "ui/text_calls.h"
#include "wizard/layout.h"

namespace vantrel::ui {

int32_t systemDpi() {
    // Presence is tested before the call because older Windows lacks this function; an answer of 0
    // also falls through to 96.
    if (pGetDpiForSystem.present())
        if (UINT dpi = pGetDpiForSystem()) return int32_t(dpi);
    return 96;
}

HFONT makeFont(int32_t points, int weight, int32_t dpi) {
    return pCreateFontW(wizard_layout::fontHeight(points, dpi), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        L"Segoe UI");
}

HWND makeControl(HWND parent, int32_t dpi, const char* className, const std::string& text, uint32_t style, int32_t x,
                 int32_t y, int32_t cx, int32_t cy, int id, HFONT font) {
    auto px = [dpi](int32_t v) { return wizard_layout::px(v, dpi); };
    // The class name is compared exactly, case included, so "edit" would get no sunken edge.
    DWORD exStyle = (std::string(className) == "EDIT" && !(style & ES_READONLY)) ? WS_EX_CLIENTEDGE : 0;
    u16 wideClass(className), wideText(text);
    HWND h = pCreateWindowExW(exStyle, wideClass, wideText, style | WS_CHILD | WS_VISIBLE, px(x), px(y), px(cx),
                              px(cy), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // The control does not take ownership of font: the font must outlive it. The final 1 asks for
    // an immediate redraw.
    pSendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
    return h;
}

void registerWindowClass(LPCWSTR className, WNDPROC procedure, HBRUSH background, UINT style) {
    HINSTANCE module = pGetModuleHandleW(nullptr);
    HICON icon = pLoadIconW(module, MAKEINTRESOURCEW(1));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = pLoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    pRegisterClassExW(&wc);
}

HWND makeCentredWindow(DWORD exStyle, LPCWSTR className, const std::string& title, DWORD style, int32_t clientWidth,
                       int32_t clientHeight, int32_t dpi, HINSTANCE module) {
    // The adjustment grows this client rectangle outwards by the frame and caption, so left and
    // top can become negative; the differences below give the outer size.
    RECT r{0, 0, wizard_layout::px(clientWidth, dpi), wizard_layout::px(clientHeight, dpi)};
    pAdjustWindowRectEx(&r, style, FALSE, exStyle);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    int32_t x = wizard_layout::centred(pGetSystemMetrics(SM_CXSCREEN), w);
    int32_t y = wizard_layout::centred(pGetSystemMetrics(SM_CYSCREEN), h);
    u16 wideTitle(title);
    return pCreateWindowExW(exStyle, className, wideTitle, style, x, y, w, h, nullptr, nullptr, module, nullptr);
}

void dropQueuedKeys() {
    MSG msg;
    // Removing the message is the whole work, so the body is empty. The null window covers every
    // window of the calling thread.
    while (pPeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

}  // namespace vantrel::ui
