#pragma once
// What the setup's windows have in common: the system DPI, the font, the
// controls, a window centred on the screen, text measured in a window's font.
// The wizard's page and the removal's window both take them from here.
#include <windows.h>

#include <cstdint>
#include <string>

#include "os/win32/unique_handle.h"
#include "ui/bindings.h"
#include "ui/device_context.h"
#include "wizard/wrap.h"

namespace vantrel::ui {

// GetDpiForSystem where the system has it and it answers, else 96.
int32_t systemDpi();
// "Segoe UI" at a point size for dpi, ClearType.
HFONT makeFont(int32_t points, int weight, int32_t dpi);
// A child control laid out at 96 DPI and placed at dpi, in font; an edit
// control that can be typed into gets the sunken edge.
HWND makeControl(HWND parent, int32_t dpi, const char* className, const std::string& text, uint32_t style, int32_t x,
                 int32_t y, int32_t cx, int32_t cy, int id, HFONT font);
// Registers a class of the program's top-level windows: the product's icon
// (icon group 1) large and small, the arrow cursor, background.
void registerWindowClass(LPCWSTR className, WNDPROC procedure, HBRUSH background, UINT style);
// A top-level window whose client area is clientWidth × clientHeight at 96
// DPI, scaled to dpi, centred on the primary screen.
HWND makeCentredWindow(DWORD exStyle, LPCWSTR className, const std::string& title, DWORD style, int32_t clientWidth,
                       int32_t clientHeight, int32_t dpi, HINSTANCE module);
// Drops the keys typed while a window was busy: the system hands a thread its
// posted messages before its keyboard input, binding the keys to whichever
// window has the focus when they are read, so a key left in the queue would
// answer the message box that follows the moment it appears, unseen.
void dropQueuedKeys();

// Runs work with a measure of text widths in font, on the window's device context.
template <typename Work>
auto withTextMeasure(HWND window, HFONT font, Work work) {
    WindowDc owned = windowDc(window);
    HDC dc = owned.get().dc;
    HGDIOBJ old = pSelectObject(dc, font);
    auto result = work(TextMeasure([dc](const std::u16string& candidate) {
        SIZE size{0, 0};
        pGetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(candidate.c_str()), int(candidate.size()), &size);
        return int32_t(size.cx);
    }));
    pSelectObject(dc, old);
    return result;
}

// A font or brush, deleted by its owner.
struct GdiObjectTraits {
    using Value = HGDIOBJ;
    static HGDIOBJ none() { return nullptr; }
    static void close(HGDIOBJ object) { pDeleteObject(object); }
};
using GdiObject = win32::UniqueHandle<GdiObjectTraits>;

// A window destroyed by its owner, unless it is gone already.
struct WindowTraits {
    using Value = HWND;
    static HWND none() { return nullptr; }
    static void close(HWND window) { pDestroyWindow(window); }
};
using Window = win32::UniqueHandle<WindowTraits>;

}  // namespace vantrel::ui
