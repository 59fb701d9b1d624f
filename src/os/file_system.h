#pragma once
// The file-system operations the installer needs, in Windows terms: paths are
// Windows paths in UTF-8, names compare without regard to case.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace vantrel {

struct FileInfo {
    bool isFolder = false;
    bool isLink = false;  // a symbolic link or junction; never followed
    bool readOnly = false;  // FILE_ATTRIBUTE_READONLY: Windows refuses to replace such a file
    uint64_t size = 0;
    // The last-write time in FILETIME units (100 ns since 1601, UTC), as the
    // system reports it; a folder's listing gives it with no call per file.
    uint64_t lastWriteTime = 0;
};

// What a path is, whatever its spelling: the serial number of its volume and
// its index on that volume. The same folder through another drive letter
// (subst), a share or a mount point has one identity.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FolderEntry {
    std::string name;
    FileInfo info;
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual Status write(const uint8_t* data, size_t size) = 0;
    virtual Status close() = 0;
    // Gives the file its last-write time (FILETIME units, UTC) once its
    // content is complete: a later write would move it again.
    virtual Status setLastWriteTime(uint64_t time) = 0;
    // Moves the finished file over target, replacing an existing target: the
    // file is only ever seen whole under target's name. Where it is renamed
    // through its open handle, the handle stays open until close() or the
    // object's end; when the move fails the file stays, closed, under its own
    // name.
    virtual Status moveOnto(const std::string& target) = 0;
    // The same move, made only where nothing stands at target yet: a file that
    // appeared there meanwhile (the user's) is never replaced, the move fails
    // and the file stays, closed, under its own name.
    virtual Status moveOntoFree(const std::string& target) = 0;
};

class InputFile {
public:
    virtual ~InputFile() = default;
    // 0 at the end of the file.
    virtual Result<size_t> read(uint8_t* buffer, size_t capacity) = 0;
};

// Told what a tree removal is doing while it runs.
class TreeRemovalWatcher {
public:
    virtual ~TreeRemovalWatcher() = default;
    // Its content goes now (the folder's path in the form the removal was given).
    virtual void entering(const std::string& folder) = 0;
    // One entry under the tree, or the tree's own path, dealt with.
    virtual void dealtWith() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Metadata of the path itself (a link is not followed, and one whose
    // target is away is still a link); nullopt on any error.
    virtual std::optional<FileInfo> stat(const std::string& path) = 0;
    // Creates the folder and its missing parents.
    virtual Status makeFolders(const std::string& path) = 0;
    virtual Result<std::vector<FolderEntry>> list(const std::string& folder) = 0;
    // Creates or truncates a file for writing: a link is followed, and a file
    // with several names is truncated under all of them. The install uses it
    // on no name it has not just created (file_writes.h).
    virtual Result<std::unique_ptr<OutputFile>> create(const std::string& path) = 0;
    // Creates a file that does not exist yet; fails when anything (a file, a
    // folder, a link) stands at path, which stays untouched.
    virtual Result<std::unique_ptr<OutputFile>> createNew(const std::string& path) = 0;
    virtual Result<std::unique_ptr<InputFile>> openRead(const std::string& path) = 0;
    // Removes one file or one empty folder, read-only ones too; a folder that
    // stays (it is not empty) keeps its read-only attribute.
    virtual Status removeOne(const std::string& path) = 0;
    // Removes one file, read-only or not, or a link that is not a folder's;
    // never a folder, empty or not, nor a link to one. A missing path fails.
    virtual Status removeFile(const std::string& path) = 0;
    // Gives one file another name in the same folder, never over an existing
    // file (fails when to exists). A program that is running may be renamed:
    // Windows refuses only to replace or delete its file.
    virtual Status renameFile(const std::string& from, const std::string& to) = 0;
    // Moves one closed file over to in the same folder, replacing a file
    // there (as OutputFile::moveOnto does for a file still open); to is only
    // ever seen whole. Fails, both left as they were, where Windows refuses
    // the replace (a running program, a file held open, a read-only one).
    virtual Status replaceFile(const std::string& from, const std::string& to) = 0;
    // Sets or clears the read-only attribute of one file or folder, leaving
    // its other attributes as they are.
    virtual Status setReadOnly(const std::string& path, bool readOnly) = 0;
    // The path as the file system names it, short 8.3 aliases expanded to the
    // long names; nullopt when the path does not exist.
    virtual std::optional<std::string> longName(const std::string& path) = 0;
    // The identity of the file or folder at path (a link at path is followed);
    // nullopt when it cannot be opened.
    virtual std::optional<FileIdentity> identity(const std::string& path) = 0;
    // Removes a path with everything under it, read-only files and folders too;
    // a link is removed, never entered.
    // A missing path counts as removed; fails when anything at the path remains.
    // The watcher, when given, hears of every folder entered and every entry
    // dealt with (removed or not), so that a long removal can show how far it is.
    virtual Status removeAll(const std::string& path, TreeRemovalWatcher* watcher) = 0;
    Status removeAll(const std::string& path) { return removeAll(path, nullptr); }
};

}  // namespace vantrel
