#include "install/apply/incoming_setup.h"

#include "core/file_names.h"
#include "core/winpath.h"
#include "install/apply/file_copy.h"
#include "install/apply/file_writes.h"
#include "install/detect/release_lists.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"
#include "install/rules/folder_walk.h"

namespace vantrel {
namespace {

const char* const kNoFreeName = "нет свободного имени для копии установщика";

enum class AtName { Free, Taken, OwnCopy };

// Whether the file at path is byte for byte the running setup (sizes first:
// the bytes are read only when they match).
bool holdsThisSetup(Platform& os, const std::string& path, const std::string& self) {
    auto own = os.fs.stat(self), standing = os.fs.stat(path);
    return own && standing && isPlainFile(*standing) && own->size == standing->size &&
           holdsContent(os.fs, path, [&](OutputFile& out) { return copyContent(os.fs, self, out); });
}

// Clears the way at an incoming copy's name, as at every writing name
// (file_writes.h): a whole setup of this product there is an interrupted
// install's list and stays, and when it is byte for byte the running setup
// (this same setup run before, stopped by a full disk or a kill) it is this
// run's copy already; a partial copy or a file of no use is removed as
// itself; a link stays and the next name is taken.
AtName clearWay(Platform& os, const std::string& path, const std::string& self) {
    auto standing = os.fs.stat(path);
    if (!standing) return AtName::Free;
    if (isPlainFile(*standing) && setupPayloadFiles(os, path))
        return holdsThisSetup(os, path, self) ? AtName::OwnCopy : AtName::Taken;
    return removeOwnTemporary(os.fs, path) ? AtName::Free : AtName::Taken;
}

}  // namespace

Result<IncomingSetup> IncomingSetup::write(Platform& os, const InstallFolder& dir) {
    const std::string self = os.self.executablePath();
    const std::string installed = dir.inside(product::kUninstallerName);
    if (self.empty() || sameFileName(winpath::clean(self), installed)) return IncomingSetup(dir, "", nullptr);
    // The same setup run again over its own installation: uninstall.exe is
    // this release's list already, and no room for a second copy is needed.
    if (holdsThisSetup(os, installed, self)) return IncomingSetup(dir, "", nullptr);
    auto written = firstFreeName([&](int number) -> std::optional<Result<IncomingSetup>> {
        std::string path = dir.inside(setupCopyName(SetupCopy::Incoming, number));
        const AtName at = clearWay(os, path, self);
        // Rerunning the same setup needs no second copy of it, nor the space for one.
        if (at == AtName::OwnCopy) return IncomingSetup(dir, std::move(path), nullptr);
        if (at == AtName::Taken) return std::nullopt;
        auto out = os.fs.createNew(path);
        if (!out) {
            if (os.fs.stat(path)) return std::nullopt;  // taken meanwhile
            return failure(out.error());
        }
        if (auto err = copyContent(os.fs, self, **out)) {
            (*out)->close();
            os.fs.removeOne(path);
            return failure(*err);
        }
        return IncomingSetup(dir, std::move(path), std::move(*out));
    });
    if (written) return std::move(*written);
    return failure(Error{kNoFreeName});
}

Status IncomingSetup::commit(FileSystem& fs, bool keepInstalled) {
    if (path_.empty()) return std::nullopt;
    const std::string installed = dir_.inside(product::kUninstallerName);
    // Windows refuses to replace a read-only file; the installation's own file goes whole.
    if (auto info = fs.stat(installed); info && info->readOnly && !info->isFolder) fs.setReadOnly(installed, false);
    // The copy written now is moved through its open handle; an earlier run's is moved by name.
    auto moveIn = [&] { return file_ ? file_->moveOnto(installed) : fs.replaceFile(path_, installed); };
    Status err;
    if (!keepInstalled || !fs.stat(installed)) {
        err = moveIn();
        if (!err || !fs.stat(installed)) return err;
    }
    auto setAside = firstFreeName([&](int number) -> std::optional<Status> {
        std::string aside = dir_.inside(setupCopyName(SetupCopy::SetAside, number));
        // The set-aside name is a writing name of the installation's: a copy
        // set aside earlier whose program has ended since makes room, one
        // still running keeps its name, and a link there (to a user's
        // document, which a delete or a rename onto it would take under Wine)
        // is never touched: the next name is taken. While lists are kept,
        // an earlier copy may be one of them: only a free name is taken.
        if (keepInstalled ? fs.stat(aside).has_value() : !removeOwnTemporary(fs, aside)) return std::nullopt;
        if (auto moved = fs.renameFile(installed, aside)) {
            if (fs.stat(aside)) return std::nullopt;  // taken meanwhile
            return std::optional<Status>(std::in_place, moved);
        }
        Status in = moveIn();
        // The one set aside goes back rather than leave the installation without any.
        if (in) fs.renameFile(aside, installed);
        return std::optional<Status>(std::in_place, in);
    });
    if (setAside) return *setAside;
    return err ? err : Status{Error{kNoFreeName}};
}

namespace {

// Whether the setup at path lists one of names.
bool listsAnyOf(Platform& os, const std::string& path, const std::vector<RelativeName>& names) {
    auto files = setupPayloadFiles(os, path);
    if (!files) return false;
    for (const RelativeName& file : *files)
        for (const RelativeName& name : names)
            if (file.key() == name.key()) return true;
    return false;
}

}  // namespace

void removeSupersededCopies(Platform& os, const InstallFolder& dir, const std::vector<RelativeName>& stayed) {
    for (const std::string& name : setupCopiesIn(os.fs, dir)) {
        if (setupCopyKind(name) == SetupCopy::Installed) continue;
        // The usual update leaves nothing behind: no copy is read.
        if (!stayed.empty() && listsAnyOf(os, dir.inside(name), stayed)) continue;
        os.fs.removeFile(dir.inside(name));
    }
}

}  // namespace vantrel
