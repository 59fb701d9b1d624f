#pragma once
// What the wizard decides, apart from drawing: the free-space line, whether an
// installation may begin, and what to do when it has ended.
#include <optional>
#include <string>

#include "install/rules/install_folder.h"
#include "os/message_boxes.h"
#include "os/platform.h"
#include "wizard/wrap.h"

namespace vantrel {

inline constexpr int kNeededGiB = 60;

struct FreeSpaceLine {
    std::string text;
    bool warns;  // the low-space remark is part of the text
};
// The line under the folder: where the install goes and the space free
// there, made to fit limit pixels: only the folder is shortened (path
// ellipsis), so the free amount and the warning always show in full. Without
// a measure the folder shows whole.
FreeSpaceLine freeSpaceLine(const std::string& folder, uint64_t freeBytes, bool update, int32_t limit,
                            const TextMeasure& measure);
// The line is drawn dark orange in a fresh install whenever it says "мало".
bool paintsWarning(const std::string& lineText, bool update);

// The checks of the install button: the folder to install into, or nullopt
// when the user must first do something else. May stop running programs.
std::optional<InstallFolder> beginInstall(Platform& os, MessageBoxes& boxes, const std::string& editText, bool update);

// After the installation task: shows the outcome; true when the wizard closes.
bool finishInstall(Platform& os, MessageBoxes& boxes, const Status& err, bool launchAfter, const InstallFolder& dir);

}  // namespace vantrel
