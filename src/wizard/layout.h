#pragma once
// The wizard page laid out at 96 DPI, and the arithmetic that scales and
// centres it. No Windows calls here.
#include <array>
#include <cstdint>
#include <string>

namespace vantrel::wizard_layout {

inline constexpr int32_t kClientWidth = 580;
inline constexpr int32_t kClientHeight = 372;
inline constexpr int32_t kDescriptionWidth = 532;
inline constexpr uint32_t kWindowStyle = 0xCA0000;  // overlapped, caption, system menu, minimise box

// v × dpi ÷ 96 in 32-bit arithmetic, truncating toward zero.
int32_t px(int32_t v, int32_t dpi);
// CreateFontW height for a point size: the pixel height rounded half up, negated.
int32_t fontHeight(int32_t points, int32_t dpi);
// Position that centres a window of this size on a screen; negative when it does not fit.
int32_t centred(int32_t screen, int32_t window);

// Control ids, as Windows reports them (GetDlgCtrlID); the end-to-end tests
// read them from here (tools/wizard_ids.py). 0 for the controls nobody addresses.
inline constexpr int kIdNone = 0;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdBrowse = 10;
inline constexpr int kIdEdit = 11;

enum class Field { None, Edit, Browse, Free, Desktop, Start, State, Bar, Ok, Cancel };
enum class Text { Heading, Description, FolderLabel, Folder, Browse, Empty, Desktop, Start, MainButton, Cancel };

struct ControlLayout {
    const char* className;
    Text text;
    uint32_t style;
    int32_t x, y, cx, cy;
    int id;
    bool bold;
    Field field;
};

// The twelve controls in creation (and tab) order.
const std::array<ControlLayout, 12>& controls();

// Texts of the page.
std::string windowTitle(bool update);
std::string heading();
std::string description(bool update);
std::string mainButton(bool update);
std::string fixedText(Text text);

}  // namespace vantrel::wizard_layout
