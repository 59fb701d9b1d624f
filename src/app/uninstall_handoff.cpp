#include "app/uninstall_handoff.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "install/extraction.h"
#include "install/file_writes.h"
#include "install/location.h"
#include "install/operation_lock.h"
#include "install/product.h"
#include "install/removal.h"
#include "install/removal_list.h"
#include "install/setup_copies.h"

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

// Starts the copy and returns once it holds the operation lock (or has
// ended): whoever runs an install after this starter has returned, a script
// chaining QuietUninstallString and the setup, finds the removal under way
// and waits for it instead of overlapping with it.
Status handOver(Platform& os, const std::string& tmp, const std::string& commandLine, uint32_t pid) {
    auto ready = os.session.signal(product::handOverSignalName(pid));
    if (!ready) return ready.error();
    // The copy starts in the temporary folder: inheriting ours (the install
    // folder, when Explorer started uninstall.exe there) would keep it from going.
    return os.processes.startAndAwait(tmp, commandLine, os.self.tempFolder(), **ready);
}

// The copy's side of the hand-over: it holds the lock now, so its starter may go.
void releaseStarter(Platform& os, uint32_t starter) {
    if (starter == 0) return;
    if (auto ready = os.session.signal(product::handOverSignalName(starter))) (*ready)->raise();
}

// What the copy did, for its report.
struct Removal {
    bool ran = false;
    bool refused = false;             // a folder no removal may touch
    Status err;                       // the paths it could not remove
    std::vector<std::string> left;    // program files still there without an error
};

// Everything the copy does to the installation, under the operation lock.
Status removeUnderLock(Platform& os, std::span<const uint8_t> payload, uint32_t starter,
                       const std::optional<InstallFolder>& folder, bool keep, bool quiet, Removal& removal,
                       RemovalProgress& progress) {
    removal.ran = true;
    // Lock, then signal, then wait: the starter waits for the signal and this
    // copy for the starter, so the other order would wait on itself.
    releaseStarter(os, starter);
    if (starter > 0) os.processes.waitForExit(starter, kStarterWaitMs);
    removal.refused = !folder;
    if (removal.refused) return std::nullopt;
    const InstallFolder& dir = *folder;
    // Decided only now that the lock is held: an install this copy waited for
    // may have put another release in place than the one it was copied from.
    const std::vector<RelativeName> own = archiveFiles(payload);
    const std::vector<RelativeName> shipped = filesToRemove(os, own, dir);
    Status err = uninstall(os, shipped, dir, keep, progress);
    // Only a report needs it; a quiet removal shows none.
    if (!err && !quiet) removal.left = programFilesLeft(os.fs, dir, keep, {shipped, own});
    return err;
}

void reportRemoval(Platform& os, MessageBoxes& boxes, const Removal& removal, const InstallFolder& dir, bool keep) {
    if (removal.err) {
        boxes.show(kTitle,
                   removal.err->text + "\n\nЗакройте программы, которые держат эти файлы, и удалите их вручную.",
                   box::kWarning);
    } else if (!removal.left.empty()) {
        boxes.show(kTitle,
                   "Не удалось удалить Vantrel полностью: в папке\n" + dir.text() + "\nостались её файлы: " +
                       namesForReport(removal.left) + "\n\nУдалите их вручную.",
                   box::kWarning);
    } else if (keep && fileExists(os.fs, dir.text())) {
        boxes.show(kTitle,
                   "Vantrel удалена. Данные остались в\n" + dir.text() + "\n\nПри повторной установке в эту папку они подхватятся.",
                   box::kInformation);
    } else {
        boxes.show(kTitle, "Vantrel удалена.", box::kInformation);
    }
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
    const std::string found = installationToRemove(os, self);
    if (found.empty()) {
        boxes.show(kTitle, "Программа не найдена: возможно, она уже удалена.", box::kInformation);
        registryCleanup(os);
        return;
    }
    const FolderResolution resolved = resolveInstallFolder(os, found, FolderUse::Removal);
    if (!resolved.folder) {
        // Refused now, before the user is asked anything the copy would refuse to do.
        boxes.show(kTitle,
                   "Не удалось подготовить удаление: папка установки не указана или не подходит для удаления («" +
                       resolved.canonical + "»).",
                   box::kError);
        return;
    }
    const InstallFolder& dir = *resolved.folder;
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
    if (auto err = handOver(os, tmp, buildCommandLine(copyArguments(tmp, dir.text(), keep, pid, quiet)), pid))
        boxes.show(kTitle, "Не удалось запустить удаление: " + err->text, box::kError);
}

void uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args) {
    UnseenRemoval unseen;
    uninstallRun(os, boxes, payload, args, unseen);
}

void uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args,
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
                return removeUnderLock(os, payload, starter, dir, keep, quiet, removal, progress);
            });
    };
    // Shown from the first wait to the end of the removal; the quiet one shows nothing.
    UnseenRemoval unseen;
    (quiet ? static_cast<RemovalScreen&>(unseen) : screen).show(remove);
    if (quiet) return;
    if (!removal.ran || removal.refused) {
        std::string why = removal.refused
                              ? "папка установки не указана или не подходит для удаления («" + typed + "»)."
                              : removal.err->text;
        boxes.show(kTitle, "Не удалось удалить Vantrel: " + why, box::kError);
        return;
    }
    reportRemoval(os, boxes, removal, *dir, keep);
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
    const std::string suffix = kWritingSuffix;
    if (!name.starts_with(kCopyPrefix) || !name.ends_with(suffix)) return "";
    std::string base = name.substr(0, name.size() - suffix.size());
    if (!isTempCopyName(base)) {
        // NAME.K.new: a number between the copy's name and the suffix.
        const size_t dot = base.rfind('.');
        if (dot == std::string::npos || dot + 1 == base.size()) return "";
        for (char c : std::string_view(base).substr(dot + 1))
            if (c < '0' || c > '9') return "";
        base.resize(dot);
    }
    return isTempCopyName(base) ? base : "";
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
