#pragma once
// The install folder in its one form: absolute, spelled as Windows itself
// spells it (what the registry records and running programs report), named
// without the \\?\ prefix, and short enough for Windows to start programs
// from. Only resolveInstallFolder makes one, so every function that writes,
// reads, removes or records inside an installation is handed a folder that
// went through that resolution and its refusals, never a typed spelling.
#include <optional>
#include <string>
#include <string_view>

#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// Why a road may not use a folder.
enum class FolderRefusal {
    Unremovable,       // empty, relative or a root: nothing a removal may touch
    ExtendedFormOnly,  // an element ends in a dot or a space, is a device's name, or a colon names a stream: only \\?\ names it
    TooLong,           // Windows could not start Vantrel.exe or uninstall.exe from it
};

// What is asked of the folder: an install needs Windows to start programs
// from it; a removal takes any installation that stands, however long its name.
enum class FolderUse { Install, Removal };

class InstallFolder {
public:
    // The folder as Windows names it: the registry's text, a message's words,
    // and the calls on the folder itself.
    const std::string& text() const { return text_; }
    // The same cleaned as winpath::clean cleans a path (no trailing
    // separator but a root's), for holding paths against the folder.
    const std::string& clean() const { return clean_; }
    // A path inside the installation: the one place the folder and a name meet.
    std::string inside(const RelativeName& name) const;
    // The same for a name the product fixes (uninstall.exe, a setup copy) or a
    // listing of the folder found ("lib\\x.dll"); the folder itself for "".
    std::string inside(std::string_view found) const;

private:
    friend struct FolderResolution resolveInstallFolder(Platform& os, const std::string& folder, FolderUse use);
    explicit InstallFolder(std::string text);
    std::string text_;
    std::string clean_;
};

struct FolderResolution {
    std::optional<InstallFolder> folder;  // unless refused
    std::string canonical;                // the resolved spelling, for a refusal's words
    std::optional<FolderRefusal> refusal;
    std::string chosen;                   // an install's folder as named, the product folder added (targetDir)
};

// Whether a folder may be removed at all: absolute, and not a drive or share root.
bool isRemovableFolder(const std::string& dir);

// The one resolution, with its refusals: the silent install, the wizard and
// the removal each bring what they were given through it once and hand the
// folder down. folder is absolute, or relative to the current folder.
FolderResolution resolveInstallFolder(Platform& os, const std::string& folder, FolderUse use);
// The folder a user names for an install (the silent install's --dir, the
// wizard's field): trimmed and given the product folder where it belongs
// (targetDir), then resolved. Anchored to the current folder only after
// that, so that the registry and the shortcuts record a path that works from
// anywhere.
FolderResolution resolveChosenFolder(Platform& os, const std::string& named);

}  // namespace vantrel
