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

enum class Field { None, Edit, Browse, Free, Desktop, Start, State, Bar, Ok, Cancel };
enum class Text { Heading, Description, FolderLabel, Folder, Browse, Empty, Desktop, Start, MainButton, Cancel };

struct ControlSpec {
    const char* className;
    Text text;
    uint32_t style;
    int32_t x, y, cx, cy;
    int id;
    bool bold;
    Field field;
};

// The twelve controls in creation (and tab) order.
const std::array<ControlSpec, 12>& controls();

// Texts of the page.
std::string windowTitle(bool update);
std::string heading();
std::string description(bool update);
std::string mainButton(bool update);
std::string fixedText(Text text);

}  // namespace vantrel::wizard_layout
