/*
 * Supplies the removal window's control table, its texts and the scaling of its progress bar.
 */
#include "wizard/removal_layout.h"

#include "core/text.h"
#include "install/rules/product.h"
#include "wizard/path_ellipsis.h"

namespace vantrel::removal_layout {

const std::array<ControlLayout, 3>& controls() {
    static const std::array<ControlLayout, 3> table = {{
        {"STATIC", 0x80 /* SS_NOPREFIX */, 24, 20, 392, 20, Field::State},
        {"msctls_progress32", 0x0, 24, 48, 392, 14, Field::Bar},
        {"STATIC", 0x80 /* SS_NOPREFIX */, 24, 72, 392, 20, Field::Folder},
    }};
    return table;
}

std::string windowTitle() { return std::string("Удаление программы ") + product::kDisplayName; }

std::string stateText(RemovalPhase phase) {
    switch (phase) {
        case RemovalPhase::WaitingForOther: return "Ожидаю завершения другой установки или удаления…";
        case RemovalPhase::Removing:
        // Done keeps the wording of Removing, so the line does not change at the end.
        case RemovalPhase::Done: return std::string("Удаляю ") + product::kDisplayName + "…";
        default: return "Готовлюсь к удалению…";
    }
}

std::string folderLine(const std::string& folder, int32_t limit, const TextMeasure& measure) {
    return pathEllipsis(folder, [&](const std::string& candidate) { return measure(toUtf16(candidate)) <= limit; });
}

BarState barState(const RemovalStatus& status) {
    uint64_t done = status.done, total = status.total;
    // Halving both keeps their ratio: 3000000000 of 6000000000 becomes 750000000 of 1500000000
    // after two rounds. Only total is tested, so done fits as long as it does not exceed total. A
    // total of 0 passes through unchanged.
    while (total > 0x7FFFFFFF) {
        done >>= 1;
        total >>= 1;
    }
    return {int32_t(done), int32_t(total)};
}

}  // namespace vantrel::removal_layout
