#include "app/uninstall_handoff.h"

#include <algorithm>

#include "core/text.h"
#include "core/winpath.h"
#include "install/extraction.h"
#include "install/location.h"
#include "install/product.h"
#include "install/removal.h"

namespace vantrel {
namespace {

constexpr uint32_t kStarterWaitMs = 30000;
const std::string kTitle = product::kDisplayName;
const std::string kRemovalTitle = std::string("Удаление ") + product::kDisplayName;
const std::string kCopyPrefix = std::string(product::kKeyName) + "-uninstall-";
const std::string kCopySuffix = ".exe";

// The folder of the running program when it holds the application, else the recorded one.
std::string installationToRemove(Platform& os, const std::string& self) {
    std::string own = winpath::parent(self);
    if (!self.empty() && fileExists(os.fs, winpath::join({own, product::kMainExe}))) return own;
    std::string recorded = installed(os);
    return recorded.empty() || !isRemovableFolder(recorded) ? recorded : canonicalFolder(os, recorded);
}

// Asks the two questions; nullopt when the user declined.
std::optional<bool> askKeepData(Platform& os, MessageBoxes& boxes, const std::string& dir) {
    std::string question = fillIn("Удалить %s из папки\n%s?", {product::kDisplayName, dir});
    if (boxes.show(kRemovalTitle, question, box::kQuestion) != box::kYes) return std::nullopt;
    std::string size = formatWhole(dataSizeGB(os.fs, dir));
    std::string dataQuestion = fillIn(
        "Удалить также модели, чаты, результаты и окружения Python (папки data и runtime, %.0f ГБ)?\n\n"
        "«Нет» — оставить их: при повторной установке всё сразу заработает.",
        size);
    int answer = boxes.show(kRemovalTitle, dataQuestion, box::kYesNoCancel);
    if (answer == box::kYes) return false;
    if (answer == box::kNo) return true;
    return std::nullopt;
}

}  // namespace

Args copyArguments(const std::string& tmp, const std::string& dir, bool keep, uint32_t starterPid, bool quiet) {
    return {tmp,      "--uninstall-run", "--dir", dir, "--keep", keep ? "true" : "false", "--wait",
            std::to_string(starterPid), quiet ? "--quiet" : ""};
}

bool isTempCopyName(const std::string& name) {
    return name.size() >= kCopyPrefix.size() + kCopySuffix.size() && name.starts_with(kCopyPrefix) &&
           name.ends_with(kCopySuffix);
}

void uninstallStart(Platform& os, MessageBoxes& boxes, const Args& args) {
    const std::string self = os.self.executablePath();
    const std::string dir = installationToRemove(os, self);
    if (dir.empty()) {
        boxes.show(kTitle, "Программа не найдена: возможно, она уже удалена.", box::kInformation);
        registryCleanup(os);
        return;
    }
    if (!isRemovableFolder(dir)) {
        // Refused now, before the user is asked anything the copy would refuse to do.
        boxes.show(kTitle,
                   "Не удалось подготовить удаление: папка установки не указана или не подходит для удаления («" + dir +
                       "»).",
                   box::kError);
        return;
    }
    const bool quiet = flag(args, "--quiet");
    bool keep = true;
    if (!quiet) {
        auto answer = askKeepData(os, boxes, dir);
        if (!answer) return;
        keep = *answer;
    }
    const uint32_t pid = os.processes.currentId();
    // "%s-uninstall-%d.exe": the key name and the starter's process id.
    const std::string tmp =
        winpath::join({os.self.tempFolder(), kCopyPrefix + std::to_string(pid) + kCopySuffix});
    if (auto err = copyFile(os.fs, self, tmp)) {
        boxes.show(kTitle, "Не удалось подготовить удаление: " + err->text, box::kError);
        return;
    }
    std::string commandLine = buildCommandLine(copyArguments(tmp, dir, keep, pid, quiet));
    // The copy starts in the temporary folder: inheriting ours (the install
    // folder, when Explorer started uninstall.exe there) would keep it from going.
    if (auto err = os.processes.start(tmp, commandLine, os.self.tempFolder(), false))
        boxes.show(kTitle, "Не удалось запустить удаление: " + err->text, box::kError);
}

void uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args) {
    long long pid = parseDecimal(value(args, "--wait"));
    if (pid > 0 && pid <= 0xFFFFFFFFLL) os.processes.waitForExit(uint32_t(pid), kStarterWaitMs);
    const std::string typed = value(args, "--dir");
    const bool keep = value(args, "--keep") != "false";
    const bool quiet = flag(args, "--quiet");
    // Removed as Windows names the folder ("C:\\Apps." is C:\\Apps), and
    // checked again in that form: a spelling such as "C:\\ ." names the root.
    const std::string dir = isRemovableFolder(typed) ? canonicalFolder(os, typed) : typed;
    if (!isRemovableFolder(dir)) {
        if (!quiet)
            boxes.show(kTitle,
                       "Не удалось удалить Vantrel: папка установки не указана или не подходит для удаления («" + typed +
                           "»).",
                       box::kError);
        return;
    }
    Status err = uninstall(os, payload, dir, keep);
    if (quiet) return;
    if (err) {
        boxes.show(kTitle, err->text + "\n\nЗакройте программы, которые держат эти файлы, и удалите их вручную.",
                   box::kWarning);
    } else if (keep && fileExists(os.fs, dir)) {
        boxes.show(kTitle,
                   "Vantrel удалена. Данные остались в\n" + dir + "\n\nПри повторной установке в эту папку они подхватятся.",
                   box::kInformation);
    } else {
        boxes.show(kTitle, "Vantrel удалена.", box::kInformation);
    }
}

void cleanTempCopies(Platform& os) {
    const std::string self = winpath::clean(os.self.executablePath());
    const std::string temp = os.self.tempFolder();
    auto entries = os.fs.list(temp);
    if (!entries) return;
    std::vector<std::string> names;
    for (auto& e : *entries)
        if (isTempCopyName(e.name)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        std::string path = winpath::join({temp, name});
        if (!self.empty() && equalFold(winpath::clean(path), self)) continue;
        os.fs.removeOne(path);
    }
}

void registryCleanup(Platform& os) {
    if (installed(os).empty()) deleteUninstallKey(os.registry);
}

}  // namespace vantrel
