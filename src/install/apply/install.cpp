#include "install/apply/install.h"

#include "core/file_names.h"
#include "core/winpath.h"
#include "install/apply/dropped_files.h"
#include "install/apply/incoming_setup.h"
#include "install/detect/location.h"
#include "install/detect/previous_entries.h"
#include "install/detect/release_lists.h"
#include "install/plan/shape_changes.h"
#include "install/registration/shortcuts.h"
#include "install/rules/entry_removal.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

Status probeWriteAccess(FileSystem& fs, const InstallFolder& dir) {
    std::string probe = dir.inside(".write-test");
    auto file = createOwnFile(fs, probe);
    if (!file) return file.error();
    (*file)->close();
    file->reset();
    fs.removeOne(probe);
    return std::nullopt;
}

// Brings the folder into this release's shape before its first file is
// written: the files previous releases shipped and this one does not go, and
// so do folders that become files; stayed names the dropped files that could
// not go. The lists it reads are freed again before the extraction, which
// holds its own per-entry state; listed: the folders' listings the extraction
// may take as they are.
Status prepareFolder(Platform& os, const InstallFolder& dir, const ZipArchive& archive,
                     std::vector<RelativeName>& stayed, FolderListings& listed) {
    const std::vector<RelativeName> files = payloadFiles(archive);
    // Read before anything is written: every setup this folder holds lists
    // what may stand there now, an interrupted install's copy and copies set
    // aside included, and a file one of them shipped may stand where this
    // release has a folder, or the other way round.
    const auto previous = listedFiles(os, dir);
    ShapeChanges shapes = planShapeChanges(os, dir, previous, files);
    if (shapes.obstacle) return shapes.obstacle;
    if (previous) stayed = removeDroppedFiles(os, dir, *previous, files, shapes);
    for (const std::string& folder : shapes.foldersBecomingFiles) {
        removeEmptyDirs(os.fs, dir, folder);
        shapes.listings.drop(fileNameKey(folderOf(folder)));  // it showed a folder at a file's name
    }
    // The top folder gets this release's list before the first file. The
    // others changed only by what went: files and temporaries the release
    // does not ship, and folders it does not need, of which the extraction
    // never asks (a temporary that has gone counts as taken).
    shapes.listings.drop("");
    listed = std::move(shapes.listings);
    return std::nullopt;
}

}  // namespace

Status install(Platform& os, std::span<const uint8_t> payload, const InstallFolder& dir, bool desktop,
               const ProgressFunc& progress) {
    if (auto err = refuseEntryClash(payload)) return err;
    if (auto err = os.fs.makeFolders(dir.text()))
        return makeError("не удалось создать папку " + dir.text() + ": " + err->text);
    if (probeWriteAccess(os.fs, dir))
        return makeError("нет прав на запись в " + dir.text() + ". Выберите папку вне Program Files, например на диске D:");

    auto archive = ZipArchive::open(payload);
    if (!archive) return withContext("установщик повреждён", archive.error());
    // A dropped file that stays (held open) keeps the lists naming it: the
    // next update or removal, reading them, takes it once it is free.
    std::vector<RelativeName> stayed;
    FolderListings listed;
    if (auto err = prepareFolder(os, dir, *archive, stayed, listed)) return err;
    // What the releases in place gave each file, for the files the listing
    // alone shows unchanged; read before this release's copy joins them.
    const PreviousEntries previous = PreviousEntries::read(os, dir);
    // This release's list goes into the folder before its first file does.
    auto incoming = IncomingSetup::write(os, dir);
    if (!incoming) return withContext(product::kUninstallerName, incoming.error());
    ExtractionResult extraction = extractAll(os, *archive, dir, progress, &previous, std::move(listed));
    if (extraction.error) return extraction.error;
    if (auto err = incoming->commit(os.fs, !stayed.empty())) return withContext(product::kUninstallerName, *err);
    removeSupersededCopies(os, dir, stayed);

    if (auto err = writeUninstallEntry(os, uninstallValues(dir, os.clock.localDate(), extraction.bytesInPlace)))
        return err;

    const std::string target = dir.inside(product::kMainExe);
    std::string startLink = winpath::join({startMenuDir(os), product::kShortcutName});
    if (auto err = shortcut(os, startLink, target, dir.text())) return withContext("ярлык в меню «Пуск»", *err);
    if (desktop) {
        std::string deskLink = winpath::join({desktopDir(os), product::kShortcutName});
        if (auto err = shortcut(os, deskLink, target, dir.text())) return withContext("ярлык на рабочем столе", *err);
    }
    return std::nullopt;
}

}  // namespace vantrel
