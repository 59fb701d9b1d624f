#pragma once
// The removal's window laid out at 96 DPI: a status line, the bar and the
// folder being emptied. Scaled, centred and lettered as the wizard's page
// (wizard/layout.h). No Windows calls here.
#include <array>
#include <cstdint>
#include <string>

#include "install/apply/removal_progress.h"
#include "wizard/layout.h"
#include "wizard/wrap.h"

namespace vantrel::removal_layout {

inline constexpr int32_t kClientWidth = 440;
inline constexpr int32_t kClientHeight = 112;
// The wizard's frame: a caption with the icon and a minimise box, no resizing.
inline constexpr uint32_t kWindowStyle = wizard_layout::kWindowStyle;

enum class Field { State, Bar, Folder };

struct ControlLayout {
    const char* className;
    uint32_t style;  // WS_CHILD | WS_VISIBLE added
    int32_t x, y, cx, cy;
    Field field;
};

// The three controls in creation order.
const std::array<ControlLayout, 3>& controls();

std::string windowTitle();
// The status line for a phase.
std::string stateText(RemovalPhase phase);
// The folder line: the folder whole when it fits in limit pixels, else
// shortened in the middle as the wizard shortens its folder.
std::string folderLine(const std::string& folder, int32_t limit, const TextMeasure& measure);
// The bar's range and position for a status: the counts themselves, halved
// together until the total fits the control's signed 32-bit range.
struct BarState {
    int32_t position, range;
};
BarState barState(const RemovalStatus& status);

}  // namespace vantrel::removal_layout
