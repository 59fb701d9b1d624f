#pragma once
// A window's device context, given back to that window on every way out.
#include <windows.h>

#include "os/win32/unique_handle.h"
#include "ui/bindings.h"

namespace vantrel::ui {

// ReleaseDC needs the window as well as the context, so the owner holds both;
// it has nothing to give back when GetDC gave no context.
struct WindowDcValue {
    HWND window = nullptr;
    HDC dc = nullptr;
    bool operator==(const WindowDcValue& other) const { return dc == other.dc; }
};

struct WindowDcTraits {
    using Value = WindowDcValue;
    static WindowDcValue none() { return {}; }
    static void close(WindowDcValue value) { pReleaseDC(value.window, value.dc); }
};

using WindowDc = win32::UniqueHandle<WindowDcTraits>;

inline WindowDc windowDc(HWND window) { return WindowDc(WindowDcValue{window, pGetDC(window)}); }

}  // namespace vantrel::ui
