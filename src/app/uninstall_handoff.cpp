#include "app/uninstall_handoff.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/folder_refusals.h"
#include "install/apply/file_copy.h"
#include "install/apply/operation_lock.h"
#include "install/apply/removal.h"
#include "install/detect/location.h"
#include "install/detect/release_lists.h"
#include "install/plan/removal_list.h"
#include "install/registration/uninstall_entry.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

constexpr uint32_t kStarterWaitMs = 30000;
const std::string kTitle = product::kDisplayName;
const std::string kRemovalTitle = std::string("Удаление ") + product::kDisplayName;
const std::string kCopyPrefix = std::string(product::kKeyName) + "-uninstall-";
const std::string kCopySuffix = ".exe";

// Whether a folder is an installation of its own: it holds Vantrel.exe, or
// (Vantrel.exe lost to a removal killed after its first step, a quarantine,
// the user) a file that one of its setup copies lists. A download folder
// holds no setup copy, so nothing there is listed.
bool isAnInstallation(Platform& os, const std::string& folder) {
    if (fileExists(os.fs, winpath::join({folder, product::kMainExe}))) return true;
    const FolderResolution resolved = resolveInstallFolder(os, folder, FolderUse::Removal);
    if (!resolved.folder) return false;
    const auto listed = listedFiles(os, *resolved.folder);
    if (!listed) return false;
    for (const RelativeName& name : *listed) {
        auto info = os.fs.stat(resolved.folder->inside(name));
        if (info && !info->isFolder) return true;
    }
    return false;
}

// The folder of the running program when it is an installation, else the
// recorded one while anything of it stands: the uninstall.exe of one folder
// never removes another installation and leaves its own, and a copy of the
// setup outside every installation (a download), or a removal killed after it
// took the folder's last listed file, finishes the recorded one.
std::string installationToRemove(Platform& os, const std::string& self) {
    std::string own = winpath::parent(self);
    if (!self.empty() && isAnInstallation(os, own)) return own;
    return recordedInstallation(os);
}

// Asks the two questions; nullopt when the user declined.
std::optional<bool> askKeepData(Platform& os, MessageBoxes& boxes, const InstallFolder& dir) {
    std::string question = fillIn("Удалить %s из папки\n%s?", {product::kDisplayName, dir.text()});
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

// What the copy did, for its report.
struct Removal {
    bool ran = false;
    bool refused = false;             // a folder no removal may touch
    Status err;                       // the paths it could not remove
    std::vector<std::string> left;    // program files still there without an error
};

const std::string kCloseAndRemove = "\n\nЗакройте программы, которые держат эти файлы, и удалите их вручную.";

std::string filesLeftText(const InstallFolder& dir, const std::vector<std::string>& left) {
    return "Не удалось удалить Vantrel полностью: в папке\n" + dir.text() + "\nостались её файлы: " +
           namesForReport(left);
}

// Why a removal never began: the lock could not be had, or the folder was refused.
std::string notBegunText(const Removal& removal, const std::string& typed) {
    return "Не удалось удалить Vantrel: " +
           (removal.refused ? unremovableClause(typed) + "." : removal.err->text);
}

// How the removal ended, in the words its final box uses.
UninstallOutcome outcomeOf(const Removal& removal, const std::string& typed, const std::optional<InstallFolder>& dir) {
    if (!removal.ran || removal.refused) return UninstallOutcome::failed(notBegunText(removal, typed));
    if (removal.err) return UninstallOutcome::failed(removal.err->text);
    if (!removal.left.empty()) return UninstallOutcome::failed(filesLeftText(*dir, removal.left));
    return UninstallOutcome::removed();
}

// Whether the program waiting for this copy was started from one of the
// installation's setup copies: its file then stays until it has ended.
Starter starterIn(Platform& os, uint32_t starter, const InstallFolder& dir) {
    if (starter == 0) return Starter::Elsewhere;
    const std::string image = winpath::clean(os.processes.imagePath(starter));
    return !image.empty() && sameFileName(winpath::parent(image), dir.text()) &&
                   setupCopyKind(winpath::lastElement(image))
               ? Starter::InInstallation
               : Starter::Elsewhere;
}

// Everything the copy does to the installation, under the operation lock:
// the removal, the report its starter waits for, and once the starter has
// ended with it, the starter's own file. The lock is held to the end, so
// that a setup started after the uninstall command returned never meets a
// removal still under way.
Status removeUnderLock(Platform& os, std::span<const uint8_t> payload, uint32_t starter, const std::string& typed,
                       const std::optional<InstallFolder>& folder, bool keep, Removal& removal,
                       RemovalProgress& progress) {
    removal.ran = true;
    removal.refused = !folder;
    if (removal.refused) {
        os.self.answerAndClose(outcomeOf(removal, typed, folder).report());
        return std::nullopt;
    }
    const InstallFolder& dir = *folder;
    const Starter where = starterIn(os, starter, dir);
    // Decided only now that the lock is held: an install this copy waited for
    // may have put another release in place than the one it was copied from.
    const std::vector<RelativeName> shipped = filesToRemove(os, payload, dir);
    RemovalResult result = removeInstallation(os, {shipped, dir, keep, where, payload}, progress);
    removal.err = result.error;
    if (!removal.err) removal.left = std::move(result.left);
    // Whatever setup copy stays without an error is the starter's, which goes below.
    if (where == Starter::InInstallation)
        std::erase_if(removal.left, [](const std::string& rel) { return setupCopyKind(rel).has_value(); });
    const UninstallOutcome outcome = outcomeOf(removal, typed, folder);
    os.self.answerAndClose(outcome.report());
    if (where == Starter::InInstallation && outcome.exitStatus() == 0) {
        os.processes.waitForExit(starter, kStarterWaitMs);
        finishRemoval(os, dir);
    }
    return removal.err;
}

void reportRemoval(Platform& os, MessageBoxes& boxes, const Removal& removal, const InstallFolder& dir, bool keep) {
    if (removal.err) {
        boxes.show(kTitle, removal.err->text + kCloseAndRemove, box::kWarning);
    } else if (!removal.left.empty()) {
        boxes.show(kTitle, filesLeftText(dir, removal.left) + "\n\nУдалите их вручную.", box::kWarning);
    } else if (keep && fileExists(os.fs, dir.text())) {
        boxes.show(kTitle,
                   "Vantrel удалена. Данные остались в\n" + dir.text() + "\n\nПри повторной установке в эту папку они подхватятся.",
                   box::kInformation);
    } else {
        boxes.show(kTitle, "Vantrel удалена.", box::kInformation);
    }
}

// A starter's failure: a box for a person, and the outcome for whoever started it.
UninstallOutcome refuse(MessageBoxes& boxes, bool quiet, const std::string& text) {
    if (!quiet) boxes.show(kTitle, text, box::kError);
    return UninstallOutcome::failed(text);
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

UninstallOutcome uninstallStart(Platform& os, MessageBoxes& boxes, const Args& args) {
    const bool quiet = flag(args, "--quiet");
    const std::string self = os.self.executablePath();
    const std::string found = installationToRemove(os, self);
    if (found.empty()) {
        // Uninstalling what is not there is done: a person is told, a script is not held up.
        if (!quiet) boxes.show(kTitle, "Программа не найдена: возможно, она уже удалена.", box::kInformation);
        registryCleanup(os);
        return UninstallOutcome::removed();
    }
    const FolderResolution resolved = resolveInstallFolder(os, found, FolderUse::Removal);
    // Refused now, before the user is asked anything the copy would refuse to do.
    if (!resolved.folder)
        return refuse(boxes, quiet, "Не удалось подготовить удаление: " + unremovableClause(resolved.canonical) + ".");
    const InstallFolder& dir = *resolved.folder;
    bool keep = true;
    if (!quiet) {
        auto answer = askKeepData(os, boxes, dir);
        if (!answer) return UninstallOutcome::declined();
        keep = *answer;
    }
    const uint32_t pid = os.processes.currentId();
    // "%s-uninstall-%d.exe": the key name and the starter's process id.
    const std::string temp = os.self.tempFolder();
    const std::string tmp = winpath::join({temp, kCopyPrefix + std::to_string(pid) + kCopySuffix});
    if (auto err = copyFile(os.fs, self, tmp)) return refuse(boxes, quiet, "Не удалось подготовить удаление: " + err->text);
    // Whoever started this uninstall learns how it ended when it ends: so
    // this process waits for its copy's report, holding nothing of the
    // installation open (Explorer starts it with the folder as its current
    // one), and the copy starts in the temporary folder for the same reason.
    os.self.enterFolder(temp);
    auto heard = os.processes.startAndHear(tmp, buildCommandLine(copyArguments(tmp, dir.text(), keep, pid, quiet)), temp);
    if (!heard) return refuse(boxes, quiet, "Не удалось запустить удаление: " + heard.error().text);
    return UninstallOutcome::fromReport(*heard);
}

UninstallOutcome uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args) {
    UnseenRemoval unseen;
    return uninstallRun(os, boxes, payload, args, unseen);
}

UninstallOutcome uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args,
                              RemovalScreen& screen) {
    const long long pid = parseDecimal(value(args, "--wait"));
    const uint32_t starter = pid > 0 && pid <= 0xFFFFFFFFLL ? uint32_t(pid) : 0;
    const std::string typed = value(args, "--dir");
    const bool keep = value(args, "--keep") != "false";
    const bool quiet = flag(args, "--quiet");
    // Removed as Windows names the folder ("C:\\Apps." is C:\\Apps), and
    // checked again in that form: a spelling such as "C:\\ ." names the root,
    // and a folder only the \\?\ form names was never installed into.
    const std::optional<InstallFolder> dir = resolveInstallFolder(os, typed, FolderUse::Removal).folder;
    Removal removal;
    // The lock is released before any box: a box nobody answers must not hold up an install.
    auto remove = [&](RemovalProgress& progress) {
        progress.preparing();
        removal.err = whileHoldingOperationLock(
            os, [&] { progress.waitingForOther(); },
            [&] {
                progress.preparing();
                return removeUnderLock(os, payload, starter, typed, dir, keep, removal, progress);
            });
        if (!removal.ran) os.self.answerAndClose(outcomeOf(removal, typed, dir).report());
    };
    // Shown from the first wait to the end of the removal; the quiet one shows nothing.
    UnseenRemoval unseen;
    (quiet ? static_cast<RemovalScreen&>(unseen) : screen).show(remove);
    const UninstallOutcome outcome = outcomeOf(removal, typed, dir);
    if (quiet) return outcome;
    if (!removal.ran || removal.refused)
        boxes.show(kTitle, notBegunText(removal, typed), box::kError);
    else
        reportRemoval(os, boxes, removal, *dir, keep);
    return outcome;
}

namespace {

// The starter's process id in a copy's name ("Vantrel-uninstall-42.exe"), 0
// when the name holds none.
uint32_t starterOfCopy(const std::string& name) {
    const long long pid =
        parseDecimal(std::string_view(name).substr(kCopyPrefix.size(), name.size() - kCopyPrefix.size() - kCopySuffix.size()));
    return pid > 0 && pid <= 0xFFFFFFFFLL ? uint32_t(pid) : 0;
}

// The copy a partial file was being written for: copyFile writes
// "Vantrel-uninstall-N.exe" as "Vantrel-uninstall-N.exe.new", or
// ".exe.K.new" while that name is taken, and a starter killed while it copies
// leaves that file behind. Empty for any other name.
std::string copyBeingWritten(const std::string& name) {
    // Spelled as copyFile spells it, letter case too, as the copy's own name is.
    if (!name.starts_with(kCopyPrefix) || !name.ends_with(kWritingSuffix)) return "";
    for (std::string_view base : {withoutWritingSuffix(name), withoutNumberedWritingSuffix(name)})
        if (!base.empty() && isTempCopyName(std::string(base))) return std::string(base);
    return "";
}

}  // namespace

void cleanTempCopies(Platform& os) {
    const std::string self = winpath::clean(os.self.executablePath());
    const std::string temp = os.self.tempFolder();
    auto entries = os.fs.list(temp);
    if (!entries) return;
    std::vector<std::string> names;
    for (auto& e : *entries)
        if (isTempCopyName(e.name) || !copyBeingWritten(e.name).empty()) names.push_back(e.name);
    if (names.empty()) return;
    std::sort(names.begin(), names.end());
    // A copy whose starter still runs is in use: just made and about to be
    // started, or waiting to take over (two uninstalls started together would
    // otherwise take each other's copy away). One named after this process is
    // an earlier process's leftover: this one has made none yet.
    const std::vector<uint32_t> running = os.processes.list();
    const uint32_t me = os.processes.currentId();
    auto inUse = [&](const std::string& copy) {
        const uint32_t starter = starterOfCopy(copy);
        return starter != 0 && starter != me && std::find(running.begin(), running.end(), starter) != running.end();
    };
    for (auto& name : names) {
        std::string path = winpath::join({temp, name});
        if (!self.empty() && sameFileName(winpath::clean(path), self)) continue;
        const std::string written = copyBeingWritten(name);
        // A partial copy is spared while its starter runs, as the copy is:
        // that starter may be writing it now.
        if (inUse(written.empty() ? name : written)) continue;
        if (written.empty())
            os.fs.removeOne(path);
        else
            removeOwnTemporary(os.fs, path);  // a link at a writing name stays, as the install leaves one
    }
}

void registryCleanup(Platform& os) {
    if (recordedInstallation(os).empty()) deleteUninstallKey(os.registry);
}

}  // namespace vantrel
