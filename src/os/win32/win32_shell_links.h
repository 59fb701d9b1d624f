#pragma once
#include "os/file_system.h"
#include "os/shell_links.h"

namespace vantrel::win32 {

// Known folders through shell32, and each link written by its own
// IShellLinkW/IPersistFile pair in its own apartment on the calling thread;
// shell32 and ole32 are bound at run time from the system directory.
class Win32ShellLinks : public ShellLinks {
public:
    explicit Win32ShellLinks(FileSystem& fs) : fs_(fs) {}
    std::optional<std::string> knownFolderPath(KnownFolder id) override;
    std::optional<LinkFailure> save(const std::string& linkPath, const Shortcut& link) override;

private:
    FileSystem& fs_;  // makes the link's parent folders
};

}  // namespace vantrel::win32
