/*
 * Words the free-space line and takes the decisions before and after an installation, reaching the
 * user through MessageBoxes and the system through Platform. beginInstall checks in a fixed order:
 * a full path, the refusal rules, a running copy, the free space. The first failed check or
 * declined question ends it with nullopt. An update skips the space warning in the line and the
 * question alike.
 */
#include "wizard/decisions.h"

#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/folder_refusals.h"
#include "install/detect/location.h"
#include "install/detect/processes.h"
#include "install/rules/product.h"
#include "wizard/path_ellipsis.h"

namespace vantrel {
namespace {

const std::string kTitle = product::kDisplayName;

// Binary units: 64424509440 bytes give exactly 60.
double gibibytes(uint64_t bytes) { return double(bytes) / double(uint64_t(1) << 30); }

}  // namespace

FreeSpaceLine freeSpaceLine(const std::string& folder, uint64_t freeBytes, bool update, int32_t limit,
                            const TextMeasure& measure) {
    double free = gibibytes(freeBytes);
    // Compares the unrounded amount: 59.9 warns, exactly 60 does not.
    bool warns = !update && free < kNeededGiB;
    auto line = [&](const std::string& shownFolder) {
        std::string text = fillIn("Будет установлено в %s · свободно %.0f ГБ", {shownFolder, formatWhole(free)});
        if (warns) text += fillIn(" — мало, нужно около %d ГБ", std::to_string(kNeededGiB));
        return text;
    };
    if (!measure) return {line(folder), warns};
    // Each candidate is measured inside the finished sentence, so the width of the amount and the
    // warning is already counted against limit.
    std::string shown = pathEllipsis(folder, [&](const std::string& candidate) {
        return measure(toUtf16(line(candidate))) <= limit;
    });
    return {line(shown), warns};
}

bool paintsWarning(const std::string& lineText, bool update) {
    return !update && lineText.find("мало") != std::string::npos;
}

std::optional<InstallFolder> beginInstall(Platform& os, MessageBoxes& boxes, const std::string& editText,
                                          bool update) {
    const FolderResolution resolved = resolveChosenFolder(os, editText);
    if (!winpath::isAbsoluteOnDrive(resolved.chosen)) {
        boxes.show(kTitle, "Укажите полный путь к папке, например D:\\Vantrel", box::kWarning);
        return std::nullopt;
    }
    if (resolved.refusal) {
        boxes.show(kTitle, refusalSentences(*resolved.refusal, resolved.canonical), box::kWarning);
        return std::nullopt;
    }
    // Relies on resolveChosenFolder filling folder whenever the path is absolute and there is no
    // refusal.
    const InstallFolder& folder = *resolved.folder;
    if (!runningIn(os, folder).empty()) {
        if (boxes.show(kTitle,
                       "Vantrel сейчас запущена из этой папки. Закрыть её и продолжить?\n\nИдущие генерации прервутся.",
                       box::kQuestion) != box::kYes)
            return std::nullopt;
        stopRunning(os, folder);
    }
    // Asked afresh for the resolved folder, not taken from the line on the page.
    double free = gibibytes(freeBytes(os, folder.text()));
    if (!update && free < kNeededGiB) {
        std::string question = fillIn(
            "На диске свободно %.0f ГБ, а при первом запуске программа скачает около %d ГБ.\n\n"
            "Всё равно установить сюда?",
            {formatWhole(free), std::to_string(kNeededGiB)});
        if (boxes.show(kTitle, question, box::kWarningYesNo) != box::kYes) return std::nullopt;
    }
    return folder;
}

// launchAfter counts only on success, where launching replaces the closing message box.
bool finishInstall(Platform& os, MessageBoxes& boxes, const Status& err, bool launchAfter, const InstallFolder& dir) {
    if (err) {
        boxes.show(kTitle, "Установка не завершена:\n\n" + err->text, box::kError);
        return false;
    }
    if (launchAfter)
        launch(os, dir);
    else
        boxes.show(kTitle, "Vantrel установлена в\n" + dir.text() + "\n\nЗапуск — ярлык в меню «Пуск».", box::kInformation);
    return true;
}

}  // namespace vantrel
