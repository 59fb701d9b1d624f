/*
 * Keeps the wizard page as one table of controls, with the arithmetic to scale it and the texts to
 * fill it. Rows name their text by enum value: fixedText answers for the constant ones, while
 * those that vary with the product or with update have functions of their own. The window code
 * walks the rows in order, so moving one changes more than its position.
 */
#include "wizard/layout.h"

#include "install/rules/product.h"

namespace vantrel::wizard_layout {

// The product is formed in 64 bits, so it cannot overflow before the division. 149 at 120 DPI is
// 186.25 and gives 186.
int32_t px(int32_t v, int32_t dpi) { return int32_t(int64_t(v) * dpi / 96); }

// 36 is half of 72, which makes the division round: 9 points at 96 DPI is 900 / 72, so -12.
// CreateFontW takes a negative height as character height without internal leading.
int32_t fontHeight(int32_t points, int32_t dpi) { return -((points * dpi + 36) / 72); }

int32_t centred(int32_t screen, int32_t window) { return (screen - window) / 2; }

const std::array<ControlLayout, 12>& controls() {
    // The Desktop row must stay ahead of Start, because createControls ticks both boxes on
    // reaching Start.
    static const std::array<ControlLayout, 12> table = {{
        {"STATIC", Text::Heading, 0x80, 24, 20, 532, 30, kIdNone, true, Field::None},
        {"STATIC", Text::Description, 0x80, 24, 58, 532, 60, kIdNone, false, Field::None},
        {"STATIC", Text::FolderLabel, 0x0, 24, 128, 532, 20, kIdNone, false, Field::None},
        {"EDIT", Text::Folder, 0x30080, 24, 150, 420, 26, kIdEdit, false, Field::Edit},
        {"BUTTON", Text::Browse, 0x10000, 452, 149, 104, 28, kIdBrowse, false, Field::Browse},
        {"STATIC", Text::Empty, 0x80, 24, 182, 532, 20, kIdNone, false, Field::Free},
        {"BUTTON", Text::Desktop, 0x30003, 24, 212, 300, 24, kIdNone, false, Field::Desktop},
        {"BUTTON", Text::Start, 0x10003, 24, 238, 400, 24, kIdNone, false, Field::Start},
        {"STATIC", Text::Empty, 0x80, 24, 276, 532, 20, kIdNone, false, Field::State},
        {"msctls_progress32", Text::Empty, 0x0, 24, 298, 532, 14, kIdNone, false, Field::Bar},
        {"BUTTON", Text::MainButton, 0x30001, 332, 326, 108, 30, kIdOk, false, Field::Ok},
        {"BUTTON", Text::Cancel, 0x10000, 448, 326, 108, 30, kIdCancel, false, Field::Cancel},
    }};
    return table;
}

std::string windowTitle(bool update) {
    return std::string(update ? "Обновление " : "Установка ") + product::kDisplayName;
}

std::string heading() { return std::string(product::kDisplayName) + " " + product::kVersion; }

std::string description(bool update) {
    if (update)
        return "Будет установлена новая версия поверх текущей. Настройки, модели, чаты и результаты сохранятся.";
    return "Чат, который рисует, правит фото, меняет позу, ракурс и одежду и оживляет картинки — на вашей "
           "видеокарте. При первом запуске программа сама скачает Python, ComfyUI, Open WebUI и модели (около 55 ГБ).";
}

std::string mainButton(bool update) { return update ? "Обновить" : "Установить"; }

std::string fixedText(Text text) {
    switch (text) {
        case Text::FolderLabel: return "Папка установки:";
        case Text::Browse: return "Обзор…";
        case Text::Desktop: return "Ярлык на рабочем столе";
        case Text::Start: return "Запустить Vantrel после установки";
        case Text::Cancel: return "Отмена";
        // Empty ends here, and so would Heading, Description, Folder and MainButton, which the
        // caller has to handle first.
        default: return "";
    }
}

}  // namespace vantrel::wizard_layout
