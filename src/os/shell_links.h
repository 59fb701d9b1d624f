#pragma once
// The shell operations behind shortcuts: known folders, and writing one link
// file from a value. How the shell's link object is driven is the Windows
// layer's business; what comes back is the link written, or the step that
// failed with its HRESULT, so that the texts shown for it have one home.
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

enum class KnownFolder { Programs, Desktop };

// What a link starts and how it shows; arguments, hot key and show command
// keep the link object's defaults.
struct Shortcut {
    std::string target;
    std::string workingFolder;
    std::string description;
    std::string iconPath;
    int iconIndex = 0;
    bool operator==(const Shortcut&) const = default;
};

// The steps of writing a link, in the order they run; the first that fails ends it.
enum class LinkStep {
    CreateObject,
    SetPath,
    SetWorkingDirectory,
    SetDescription,
    SetIconLocation,
    QueryPersistFile,
    Save,
};

struct LinkFailure {
    LinkStep step;
    int32_t hresult;  // negative; S_FALSE and other non-negative results are success
};

class ShellLinks {
public:
    virtual ~ShellLinks() = default;
    virtual std::optional<std::string> knownFolderPath(KnownFolder id) = 0;
    // Writes the link file linkPath on the calling thread, replacing one that
    // is there. Its missing parent folders are made just before the file is
    // written (after every earlier step has succeeded), whether or not that
    // works: the write then reports the failure.
    virtual std::optional<LinkFailure> save(const std::string& linkPath, const Shortcut& link) = 0;
};

}  // namespace vantrel
