#pragma once
// The small text functions through which the program talks to windows.
#include <windows.h>

#include <string>

namespace vantrel::ui {

// A NUL-terminated UTF-16 copy of s that lives as long as the object; its
// pointer is null when s itself contains a NUL character.
class u16 {
public:
    explicit u16(const std::string& s);
    operator LPCWSTR() const { return valid_ ? text_.c_str() : nullptr; }

private:
    std::wstring text_;
    bool valid_;
};

// MessageBoxW owned by the wizard window (none outside the wizard), brought to the front.
int msgBox(const std::string& title, const std::string& text, UINT flags);
void setText(HWND h, const std::string& s);
std::string getText(HWND h);

}  // namespace vantrel::ui
