// A stand-in for the real Vantrel application: each start appends one line to
// data\logs\launcher.log under the working folder, then shows a small window
// titled "Vantrel"; closing the window ends the program.
#include <windows.h>

#include <cstdio>

namespace {

// CreateDirectoryW makes one level at a time, so data comes before data\logs. Its result is
// ignored because the folders normally exist already.
void appendLaunchLine() {
    ::CreateDirectoryW(L"data", nullptr);
    ::CreateDirectoryW(L"data\\logs", nullptr);
    // Append access without general write access puts each write at the current end of the file,
    // and write sharing lets two running instances log together.
    HANDLE log = ::CreateFileW(L"data\\logs\\launcher.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char line[128];
    // Even a ten-digit pid gives about 53 characters, well within 128, so n is the full length to
    // write, without the terminating zero.
    int n = std::snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u Vantrel started, pid %lu\r\n", t.wYear,
                          t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, ::GetCurrentProcessId());
    DWORD written = 0;
    ::WriteFile(log, line, DWORD(n), &written, nullptr);
    ::CloseHandle(log);
}

// Closing the window reaches DefWindowProcW, which destroys it; WM_DESTROY then posts the quit
// message that ends the loop in wWinMain.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    appendLaunchLine();
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"VantrelApp";
    ::RegisterClassW(&wc);
    HWND hwnd = ::CreateWindowExW(0, L"VantrelApp", L"Vantrel", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  360, 160, nullptr, nullptr, instance, nullptr);
    ::ShowWindow(hwnd, show);
    MSG msg;
    // GetMessageW returns 0 for the quit message and -1 on an error, so comparing with > 0 ends
    // the loop on both.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
