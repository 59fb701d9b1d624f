#pragma once
#include "os/file_system.h"

namespace vantrel::win32 {

class Win32FileSystem : public FileSystem {
public:
    std::optional<FileInfo> stat(const std::string& path) override;
    Status makeFolders(const std::string& path) override;
    Result<std::vector<FolderEntry>> list(const std::string& folder) override;
    Result<std::unique_ptr<OutputFile>> create(const std::string& path) override;
    Result<std::unique_ptr<OutputFile>> createNew(const std::string& path) override;
    Result<std::unique_ptr<InputFile>> openRead(const std::string& path) override;
    Status removeOne(const std::string& path) override;
    Status removeFile(const std::string& path) override;
    Status renameFile(const std::string& from, const std::string& to) override;
    Status replaceFile(const std::string& from, const std::string& to) override;
    Status setReadOnly(const std::string& path, bool readOnly) override;
    using FileSystem::removeAll;
    Status removeAll(const std::string& path, TreeRemovalWatcher* watcher) override;
    std::optional<std::string> longName(const std::string& path) override;
    std::optional<FileIdentity> identity(const std::string& path) override;
};

}  // namespace vantrel::win32
