#include "install/install.h"

#include "core/file_names.h"
#include "core/winpath.h"
#include "install/dropped_files.h"
#include "install/location.h"
#include "install/product.h"
#include "install/removal.h"
#include "install/shape_changes.h"
#include "install/shortcuts.h"

namespace vantrel {
namespace {

Status probeWriteAccess(FileSystem& fs, const std::string& dir) {
    std::string probe = winpath::join({dir, ".write-test"});
    auto file = createOwnFile(fs, probe);
    if (!file) return file.error();
    (*file)->close();
    file->reset();
    fs.removeOne(probe);
    return std::nullopt;
}

// uninstall.exe may be running while it is replaced: the starter of a removal
// that waits for this install, or one whose question is still open. Windows
// refuses to replace or delete a running program's file but lets it be
// renamed, so that one is moved aside and the new one put in its place; the
// next install or removal deletes the file set aside.
Status placeUninstaller(Platform& os, const std::string& dir) {
    std::string self = os.self.executablePath();
    std::string uninstaller = winpath::join({dir, product::kUninstallerName});
    if (!self.empty() && sameFileName(winpath::clean(self), uninstaller)) return std::nullopt;
    // Windows refuses to replace a read-only file; the installation's own file goes whole.
    if (auto info = os.fs.stat(uninstaller); info && info->readOnly && !info->isFolder) os.fs.setReadOnly(uninstaller, false);
    auto err = copyFile(os.fs, self, uninstaller);
    if (!err || !fileExists(os.fs, uninstaller)) return err;
    std::string aside = winpath::join({dir, product::kUninstallerAside});
    os.fs.removeFile(aside);  // one set aside earlier, whose program has ended since
    if (os.fs.renameFile(uninstaller, aside)) return err;
    err = copyFile(os.fs, self, uninstaller);
    // The one set aside goes back rather than leave the installation without any.
    if (err) os.fs.renameFile(aside, uninstaller);
    return err;
}

}  // namespace

UninstallValues uninstallValues(const std::string& dir, const std::string& date, uint64_t bytesWritten) {
    const std::string uninstaller = winpath::join({dir, product::kUninstallerName});
    const std::string target = winpath::join({dir, product::kMainExe});
    const std::string command = "\"" + uninstaller + "\" --uninstall";
    UninstallValues v;
    v.strings = {
        {"DisplayName", product::kDisplayName},
        {"Publisher", product::kPublisher},
        {"URLInfoAbout", ""},
        {"DisplayVersion", product::kVersion},
        {"InstallLocation", dir},
        {"DisplayIcon", target},
        {"InstallDate", date},
        {"UninstallString", command},
        {"QuietUninstallString", command + " --quiet"},
    };
    v.dwords = {
        {"NoModify", 1},
        {"NoRepair", 1},
        {"EstimatedSize", static_cast<uint32_t>(bytesWritten / 1024)},
    };
    return v;
}

Status install(Platform& os, std::span<const uint8_t> payload, const std::string& dir, bool desktop,
               const ProgressFunc& progress) {
    if (auto err = refuseEntryClash(payload)) return err;
    if (auto err = os.fs.makeFolders(dir)) return makeError("не удалось создать папку " + dir + ": " + err->text);
    if (probeWriteAccess(os.fs, dir))
        return makeError("нет прав на запись в " + dir + ". Выберите папку вне Program Files, например на диске D:");

    auto archive = ZipArchive::open(payload);
    if (!archive) return withContext("установщик повреждён", archive.error());
    // An uninstall.exe an earlier install set aside, once its program has ended.
    os.fs.removeFile(winpath::join({dir, product::kUninstallerAside}));
    const std::vector<RelativeName> files = payloadFiles(*archive);
    // Before anything is written, since a file the previous version shipped may
    // stand where this one has a folder, and the other way round. uninstall.exe,
    // which tells what the previous version shipped, is replaced only after the
    // extraction: a rerun after an interrupted update finds the same list.
    const auto previous = installedPayloadFiles(os, dir);
    ShapeChanges shapes = planShapeChanges(os, dir, previous, files);
    if (shapes.obstacle) return shapes.obstacle;
    if (previous) removeDroppedFiles(os, dir, *previous, files);
    for (const std::string& folder : shapes.foldersBecomingFiles) removeEmptyDirs(os.fs, winpath::join({dir, folder}));
    ExtractionResult extraction = extractAll(os, *archive, dir, progress);
    if (extraction.error) return extraction.error;

    if (auto err = placeUninstaller(os, dir)) return withContext(product::kUninstallerName, *err);

    auto key = os.registry.createKey(product::kUninstallKey);
    if (!key) return withContext("запись в реестр", key.error());
    UninstallValues values = uninstallValues(dir, os.clock.localDate(), extraction.bytesInPlace);
    for (const auto& [name, text] : values.strings) (*key)->setString(name, text);
    for (const auto& [name, number] : values.dwords) (*key)->setDword(name, number);

    const std::string target = winpath::join({dir, product::kMainExe});
    std::string startLink = winpath::join({startMenuDir(os), product::kShortcutName});
    if (auto err = shortcut(os, startLink, target, dir)) return withContext("ярлык в меню «Пуск»", *err);
    if (desktop) {
        std::string deskLink = winpath::join({desktopDir(os), product::kShortcutName});
        if (auto err = shortcut(os, deskLink, target, dir)) return withContext("ярлык на рабочем столе", *err);
    }
    return std::nullopt;
}

}  // namespace vantrel
