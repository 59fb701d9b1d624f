#include "install/rules/folder_refusals.h"

#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/folder_length.h"

namespace vantrel {
namespace {

// Why only the \\?\ form names the folder, after the words "папку"/"Папку".
std::string extendedFormWords(const std::string& canonical) {
    if (winpath::devicePrefixLength(canonical) == 0 && !winpath::hasElementEndingInDotOrSpace(canonical)) {
        if (winpath::hasStreamColon(canonical))
            return fillIn("%s можно назвать только с префиксом \\\\?\\ (двоеточие в имени Windows читает "
                          "как поток файла), а из такой папки Windows не запустит Vantrel: укажите папку без "
                          "двоеточия в имени",
                          canonical);
        if (winpath::hasDeviceNameElement(canonical))
            return fillIn("%s можно назвать только с префиксом \\\\?\\ (имя устройства: CON, PRN, AUX, NUL, "
                          "COM1–COM9, LPT1–LPT9, также с расширением), а из такой папки Windows не запустит Vantrel: "
                          "укажите папку с другим именем",
                          canonical);
    }
    return fillIn("%s можно назвать только с префиксом \\\\?\\ (имя оканчивается точкой или пробелом), "
                  "а из такой папки Windows не запустит Vantrel: укажите папку без точки и пробела в конце имени",
                  canonical);
}

const char* const kUnremovable = "папка установки не указана или не подходит для удаления";

}  // namespace

std::string extendedFormRefusal(const std::string& canonical) { return "папку " + extendedFormWords(canonical); }

std::string refusalLine(FolderRefusal refusal, const std::string& canonical) {
    switch (refusal) {
        case FolderRefusal::ExtendedFormOnly:
            return extendedFormRefusal(canonical);
        case FolderRefusal::TooLong:
            return fillIn("путь к папке длиннее %d знаков (%d): Windows не сможет запустить Vantrel из %s",
                          {std::to_string(kMaxInstallFolderLength), std::to_string(folderLength(canonical)), canonical});
        case FolderRefusal::Unremovable:
            break;
    }
    return std::string(kUnremovable) + ": «" + canonical + "»";
}

std::string refusalSentences(FolderRefusal refusal, const std::string& canonical) {
    switch (refusal) {
        case FolderRefusal::ExtendedFormOnly:
            return "Папку " + extendedFormWords(canonical) + ".";
        case FolderRefusal::TooLong:
            return fillIn("Путь к папке длиннее %d знаков (в этом %d): Windows не сможет запустить Vantrel из такой "
                          "папки.\n\nВыберите папку с путём покороче.",
                          {std::to_string(kMaxInstallFolderLength), std::to_string(folderLength(canonical))});
        case FolderRefusal::Unremovable:
            break;
    }
    return unremovableClause(canonical) + ".";
}

std::string unremovableClause(const std::string& spelled) { return std::string(kUnremovable) + " («" + spelled + "»)"; }

}  // namespace vantrel
