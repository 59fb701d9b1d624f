#pragma once
#include "os/shell_links.h"

struct IShellLinkW;
struct IPersistFile;

namespace vantrel::win32 {

// Known folders through shell32 and one IShellLinkW/IPersistFile pair per
// session; shell32 and ole32 are bound at run time from the system directory.
class Win32ShellLinks : public ShellLinks {
public:
    std::optional<std::string> knownFolderPath(KnownFolder id) override;
    void comInitialize() override;
    void comUninitialize() override;
    int32_t createShellLink() override;
    int32_t setPath(const std::string& path) override;
    int32_t setWorkingDirectory(const std::string& folder) override;
    int32_t setDescription(const std::string& text) override;
    int32_t setIconLocation(const std::string& path, int index) override;
    int32_t queryPersistFile() override;
    int32_t save(const std::string& path, bool remember) override;
    void releasePersistFile() override;
    void releaseShellLink() override;

private:
    IShellLinkW* link_ = nullptr;
    IPersistFile* persist_ = nullptr;
};

}  // namespace vantrel::win32
