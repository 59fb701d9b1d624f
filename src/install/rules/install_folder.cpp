/*
 * Turns a folder's spelling into an InstallFolder or a refusal. resolveChosenFolder picks the
 * folder with targetDir and passes it to resolveInstallFolder, which brings it to canonical form
 * and tests that form. A result holds either a folder or a refusal, and its canonical text is
 * filled in both cases.
 */
#include "install/rules/install_folder.h"

#include "core/winpath.h"
#include "install/rules/folder_length.h"
#include "install/rules/folder_spelling.h"

namespace vantrel {

// clean_ is computed from text_, so text_ must stay declared before it in the class.
InstallFolder::InstallFolder(std::string text) : text_(std::move(text)), clean_(winpath::clean(text_)) {}

std::string InstallFolder::inside(const RelativeName& name) const { return inside(name.text()); }

std::string InstallFolder::inside(std::string_view found) const {
    return found.empty() ? text_ : winpath::join({text_, found});
}

bool isRemovableFolder(const std::string& dir) {
    return !dir.empty() && winpath::isAbsolute(dir) && !winpath::isRoot(winpath::clean(dir));
}

FolderResolution resolveInstallFolder(Platform& os, const std::string& folder, FolderUse use) {
    FolderResolution out;
    // A removal checks the spelling it was given before it resolves anything
    // ("" or a root is refused as given), and the resolved one again below.
    if (use == FolderUse::Removal && !isRemovableFolder(folder)) {
        out.canonical = folder;
        out.refusal = FolderRefusal::Unremovable;
        return out;
    }
    out.canonical = canonicalFolder(os, folder);
    // The first test that holds names the refusal: a folder that is both too long and named only
    // in extended form reports ExtendedFormOnly.
    if (isNamedOnlyInExtendedForm(out.canonical))
        out.refusal = FolderRefusal::ExtendedFormOnly;
    else if (use == FolderUse::Removal && !isRemovableFolder(out.canonical))
        out.refusal = FolderRefusal::Unremovable;
    else if (use == FolderUse::Install && folderTooLong(out.canonical))
        out.refusal = FolderRefusal::TooLong;
    if (!out.refusal) out.folder = InstallFolder(out.canonical);
    return out;
}

FolderResolution resolveChosenFolder(Platform& os, const std::string& named) {
    std::string chosen = targetDir(os, named);
    FolderResolution out = resolveInstallFolder(os, chosen, FolderUse::Install);
    // Moved only now, because the resolution above still reads it.
    out.chosen = std::move(chosen);
    return out;
}

}  // namespace vantrel
