/* window_probe TITLE: prints what a user sees of a top-level window, one line
   per child control in creation order: "ID ENABLED TEXT", and after a
   progress bar's line "bar POSITION MAXIMUM"; then "focus ID" for the control
   that has the keyboard focus (0 when none has it). UTF-8. */
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

static void printUtf8(const wchar_t* text) {
    char buffer[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    fwrite(buffer, 1, n > 0 ? (size_t)(n - 1) : 0, stdout);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    /* A message box (the dialog class) first: the stand-in application's own
       window is titled like the setup's boxes. */
    HWND window = FindWindowW(L"#32770", argv[1]);
    if (!window) window = FindWindowW(NULL, argv[1]);
    if (!window) {
        printf("no window\n");
        return 1;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[1024] = {0};
        SendMessageW(child, WM_GETTEXT, 1024, (LPARAM)text);
        printf("%d %d ", GetDlgCtrlID(child), IsWindowEnabled(child) ? 1 : 0);
        printUtf8(text);
        printf("\n");
        wchar_t className[64] = {0};
        GetClassNameW(child, className, 64);
        if (lstrcmpiW(className, L"msctls_progress32") == 0)
            printf("bar %d %d\n", (int)SendMessageW(child, PBM_GETPOS, 0, 0),
                   (int)SendMessageW(child, PBM_GETRANGE, FALSE, 0));
    }
    GUITHREADINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(window, NULL);
    int focus = 0;
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus && IsChild(window, info.hwndFocus))
        focus = GetDlgCtrlID(info.hwndFocus);
    printf("focus %d\n", focus);
    return 0;
}
