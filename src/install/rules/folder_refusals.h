#pragma once
// The words of the install folder's refusals (install_folder.h), in one home
// for every road: one line (the silent install's standard error, a removal's
// error) or a message box's sentences (the wizard, the uninstaller).
#include <string>

#include "install/rules/install_folder.h"

namespace vantrel {

// Why only the \\?\ form names a folder (isNamedOnlyInExtendedForm), as one line.
std::string extendedFormRefusal(const std::string& canonical);
// One line saying why the resolved folder was refused.
std::string refusalLine(FolderRefusal refusal, const std::string& canonical);
// The same as the sentences of a message box.
std::string refusalSentences(FolderRefusal refusal, const std::string& canonical);
// The removal's refusal of a folder as spelled, as a clause the uninstaller's
// boxes put into their own sentence.
std::string unremovableClause(const std::string& spelled);

}  // namespace vantrel
