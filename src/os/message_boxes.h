#pragma once
// Message boxes as the portable logic sees them: a title, a text, one of the
// system's styles, and the button that was pressed (0 when none could be shown).
#include <string>

namespace vantrel {

namespace box {
inline constexpr unsigned kError = 16;          // MB_OK | MB_ICONERROR
inline constexpr unsigned kQuestion = 36;       // MB_YESNO | MB_ICONQUESTION
inline constexpr unsigned kWarning = 48;        // MB_OK | MB_ICONWARNING
inline constexpr unsigned kInformation = 64;    // MB_OK | MB_ICONINFORMATION
inline constexpr unsigned kYesNoCancel = 291;   // MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2
inline constexpr unsigned kWarningYesNo = 308;  // MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace box

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual int show(const std::string& title, const std::string& text, unsigned style) = 0;
};

}  // namespace vantrel
