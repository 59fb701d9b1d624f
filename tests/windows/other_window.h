#pragma once
// Reading a window of another process, the setup's, from a test: what it is,
// what it says, and waiting until it is on the screen.
#include <windows.h>

#include <cwchar>
#include <string>

#include "os/win32/wide.h"

namespace vantrel::testing {

inline std::string className(HWND h) {
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    return win32::narrow(name, wcslen(name));
}

// WM_GETTEXT, since GetWindowText does not read controls of another process.
inline std::string windowText(HWND h) {
    wchar_t text[1024] = {};
    ::SendMessageW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return win32::narrow(text, wcslen(text));
}

// Where a control lies in its window's client area, as a layout places it.
inline RECT placeInClient(HWND window, HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The top-level window of the class once one exists, or nullptr after a
// minute (a busy machine starts the setup slowly).
inline HWND awaitWindow(const wchar_t* windowClass) {
    HWND window = nullptr;
    for (int i = 0; i < 1200 && !(window = ::FindWindowW(windowClass, nullptr)); ++i) ::Sleep(50);
    return window;
}

// Whether the window is shown within a minute: the setup shows its windows
// whole, controls made and first texts set.
inline bool awaitShown(HWND window) {
    for (int i = 0; i < 1200 && !::IsWindowVisible(window); ++i) ::Sleep(50);
    return ::IsWindowVisible(window);
}

}  // namespace vantrel::testing
