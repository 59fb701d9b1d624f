/*
 * Defines the globals through which the user interface calls user32, gdi32 and comctl32, each
 * procedure tied to its library and its exported name.
 */
#include "ui/bindings.h"

namespace vantrel::ui {

// These stay above the procedures, since globals in one file are initialised from top to bottom
// and each procedure is constructed with its library.
SystemLibrary user32(L"user32.dll"), gdi32(L"gdi32.dll"), comctl32(L"comctl32.dll");

void preloadUiDependencies() {
    static SystemLibrary msimg32(L"msimg32.dll");
    msimg32.module();
}

// VANTREL_BIND(user32, GetDC) becomes decltype(pGetDC) pGetDC(user32, "GetDC"). The signature
// comes from the header's extern declaration, so a name not declared there does not compile.
#define VANTREL_BIND(library, name) decltype(p##name) p##name(library, #name)

VANTREL_BIND(user32, RegisterClassExW);
VANTREL_BIND(user32, CreateWindowExW);
VANTREL_BIND(user32, DefWindowProcW);
VANTREL_BIND(user32, GetMessageW);
VANTREL_BIND(user32, PeekMessageW);
VANTREL_BIND(user32, IsDialogMessageW);
VANTREL_BIND(user32, TranslateMessage);
VANTREL_BIND(user32, DispatchMessageW);
VANTREL_BIND(user32, PostMessageW);
VANTREL_BIND(user32, SendMessageW);
VANTREL_BIND(user32, PostQuitMessage);
VANTREL_BIND(user32, DestroyWindow);
VANTREL_BIND(user32, ShowWindow);
VANTREL_BIND(user32, EnableWindow);
VANTREL_BIND(user32, SetWindowTextW);
VANTREL_BIND(user32, GetWindowTextW);
VANTREL_BIND(user32, GetWindowTextLengthW);
VANTREL_BIND(user32, MessageBoxW);
VANTREL_BIND(user32, LoadIconW);
VANTREL_BIND(user32, LoadCursorW);
VANTREL_BIND(user32, GetSystemMetrics);
VANTREL_BIND(user32, AdjustWindowRectEx);
VANTREL_BIND(user32, GetDpiForSystem);
VANTREL_BIND(user32, SetFocus);
VANTREL_BIND(user32, GetDC);
VANTREL_BIND(user32, ReleaseDC);

VANTREL_BIND(gdi32, SelectObject);
VANTREL_BIND(gdi32, GetTextExtentPoint32W);
VANTREL_BIND(gdi32, CreateFontW);
VANTREL_BIND(gdi32, CreateSolidBrush);
VANTREL_BIND(gdi32, DeleteObject);
VANTREL_BIND(gdi32, SetBkMode);
VANTREL_BIND(gdi32, SetTextColor);

VANTREL_BIND(comctl32, InitCommonControlsEx);

#undef VANTREL_BIND

}  // namespace vantrel::ui
