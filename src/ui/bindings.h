#pragma once
// The user-interface procedures, bound on first use from the system directory.
// Each library global is named after its DLL, each procedure global is p + its
// Windows name. The libraries only the user interface calls have their tables
// here; shell32, ole32 and kernel32, which the Windows layer calls too, have
// theirs in os/win32/dll, one table per library.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "os/win32/dll/kernel32.h"
#include "os/win32/dll/ole32.h"
#include "os/win32/dll/shell32.h"
#include "os/win32/late_binding.h"

namespace vantrel::ui {

using win32::Procedure;
using win32::SystemLibrary;

extern SystemLibrary user32, gdi32, comctl32;

// Loads, from the system directory, the libraries that the UI libraries import
// by name, before they are needed: the loader then finds them loaded and never
// looks for them beside the program (a planted msimg32.dll, seen under Wine).
void preloadUiDependencies();

extern Procedure<ATOM WINAPI(const WNDCLASSEXW*)> pRegisterClassExW;
extern Procedure<HWND WINAPI(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID)>
    pCreateWindowExW;
extern Procedure<LRESULT WINAPI(HWND, UINT, WPARAM, LPARAM)> pDefWindowProcW;
extern Procedure<BOOL WINAPI(LPMSG, HWND, UINT, UINT)> pGetMessageW;
extern Procedure<BOOL WINAPI(LPMSG, HWND, UINT, UINT, UINT)> pPeekMessageW;
extern Procedure<BOOL WINAPI(HWND, LPMSG)> pIsDialogMessageW;
extern Procedure<BOOL WINAPI(const MSG*)> pTranslateMessage;
extern Procedure<LRESULT WINAPI(const MSG*)> pDispatchMessageW;
extern Procedure<BOOL WINAPI(HWND, UINT, WPARAM, LPARAM)> pPostMessageW;
extern Procedure<LRESULT WINAPI(HWND, UINT, WPARAM, LPARAM)> pSendMessageW;
extern Procedure<void WINAPI(int)> pPostQuitMessage;
extern Procedure<BOOL WINAPI(HWND)> pDestroyWindow;
extern Procedure<BOOL WINAPI(HWND, int)> pShowWindow;
extern Procedure<BOOL WINAPI(HWND, BOOL)> pEnableWindow;
extern Procedure<BOOL WINAPI(HWND, LPCWSTR)> pSetWindowTextW;
extern Procedure<int WINAPI(HWND, LPWSTR, int)> pGetWindowTextW;
extern Procedure<int WINAPI(HWND)> pGetWindowTextLengthW;
extern Procedure<int WINAPI(HWND, LPCWSTR, LPCWSTR, UINT)> pMessageBoxW;
extern Procedure<HICON WINAPI(HINSTANCE, LPCWSTR)> pLoadIconW;
extern Procedure<HCURSOR WINAPI(HINSTANCE, LPCWSTR)> pLoadCursorW;
extern Procedure<int WINAPI(int)> pGetSystemMetrics;
extern Procedure<BOOL WINAPI(LPRECT, DWORD, BOOL, DWORD)> pAdjustWindowRectEx;
extern Procedure<UINT WINAPI()> pGetDpiForSystem;
extern Procedure<HWND WINAPI(HWND)> pSetFocus;
extern Procedure<HDC WINAPI(HWND)> pGetDC;
extern Procedure<int WINAPI(HWND, HDC)> pReleaseDC;

extern Procedure<HGDIOBJ WINAPI(HDC, HGDIOBJ)> pSelectObject;
extern Procedure<BOOL WINAPI(HDC, LPCWSTR, int, LPSIZE)> pGetTextExtentPoint32W;
extern Procedure<HFONT WINAPI(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                              LPCWSTR)>
    pCreateFontW;
extern Procedure<HBRUSH WINAPI(COLORREF)> pCreateSolidBrush;
extern Procedure<BOOL WINAPI(HGDIOBJ)> pDeleteObject;
extern Procedure<int WINAPI(HDC, int)> pSetBkMode;
extern Procedure<COLORREF WINAPI(HDC, COLORREF)> pSetTextColor;

extern Procedure<BOOL WINAPI(const INITCOMMONCONTROLSEX*)> pInitCommonControlsEx;

using win32::pCoInitializeEx;
using win32::pGetModuleHandleW;
using win32::pSHBrowseForFolderW;
using win32::pSHGetPathFromIDListW;

}  // namespace vantrel::ui
