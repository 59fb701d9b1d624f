/*
 * Converts the program's narrow strings to UTF-16 on the way into window calls and back again on
 * the way out. Message boxes take as owner whatever window wiz holds at that moment.
 */
#include "ui/text_calls.h"

#include <vector>

#include "os/win32/wide.h"
#include "ui/bindings.h"
#include "ui/wizard_state.h"

namespace vantrel::ui {

wizard wiz;

u16::u16(const std::string& s) : text_(win32::wide(s)), valid_(s.find('\0') == std::string::npos) {}

int msgBox(const std::string& title, const std::string& text, UINT flags) {
    u16 wideText(text), wideTitle(title);
    return pMessageBoxW(wiz.hwnd, wideText, wideTitle, flags | MB_SETFOREGROUND);
}

void setText(HWND h, const std::string& s) {
    u16 w(s);
    pSetWindowTextW(h, w);
}

std::string getText(HWND h) {
    int n = pGetWindowTextLengthW(h);
    if (n < 0) n = 0;
    // The extra element holds the terminating NUL, so a length of 0 still gives a usable buffer.
    std::vector<wchar_t> buffer(size_t(n) + 1, L'\0');
    pGetWindowTextW(h, buffer.data(), n + 1);
    return win32::narrow(buffer.data(), buffer.size());
}

}  // namespace vantrel::ui
