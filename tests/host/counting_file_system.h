/*
 * Forwards each call to a borrowed fake, so code given this wrapper sees and changes the same
 * files as code using the fake directly. Only list adds something: it counts the folder before
 * passing the call on, and a test reads the public map afterwards.
 */
#pragma once
// The fake's file system, counting the listings of each folder (by key), for
// the tests that hold a stage to how often it lists a folder.
#include <map>
#include <string>

#include "fake_platform.h"

namespace vantrel::testing {

class CountingFileSystem : public FileSystem {
public:
    explicit CountingFileSystem(FakeFileSystem& fs) : fs_(fs) {}
    // Look a folder up through FakeFileSystem::key, as list does, or the spelling may miss; a
    // folder never listed has no element.
    std::map<std::string, int> listings;

    Result<std::vector<FolderEntry>> list(const std::string& folder) override {
        // Counted before the call, so a listing that fails counts too.
        ++listings[FakeFileSystem::key(folder)];
        return fs_.list(folder);
    }
    std::optional<FileInfo> stat(const std::string& p) override { return fs_.stat(p); }
    Status makeFolders(const std::string& p) override { return fs_.makeFolders(p); }
    Result<std::unique_ptr<OutputFile>> create(const std::string& p) override { return fs_.create(p); }
    Result<std::unique_ptr<OutputFile>> createNew(const std::string& p) override { return fs_.createNew(p); }
    Result<std::unique_ptr<InputFile>> openRead(const std::string& p) override { return fs_.openRead(p); }
    Status removeOne(const std::string& p) override { return fs_.removeOne(p); }
    Status removeFile(const std::string& p) override { return fs_.removeFile(p); }
    Status renameFile(const std::string& a, const std::string& b) override { return fs_.renameFile(a, b); }
    Status replaceFile(const std::string& a, const std::string& b) override { return fs_.replaceFile(a, b); }
    Status setReadOnly(const std::string& p, bool r) override { return fs_.setReadOnly(p, r); }
    std::optional<std::string> longName(const std::string& p) override { return fs_.longName(p); }
    std::optional<FileIdentity> identity(const std::string& p) override { return fs_.identity(p); }
    using FileSystem::removeAll;
    // Any listing the fake makes for itself during a removal goes round this class and is not
    // counted.
    Status removeAll(const std::string& p, TreeRemovalWatcher* w) override { return fs_.removeAll(p, w); }

private:
    FakeFileSystem& fs_;
};

}  // namespace vantrel::testing
