#include "os/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/file_names.h"
#include "core/winpath.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide.h"

namespace vantrel::win32 {
namespace {

// Every absolute path goes to the system in the extended-length form, so that
// deep trees (Python environments under runtime) work past 260 characters on
// Windows as they do under Wine; what the user sees keeps the ordinary form.
std::wstring systemPath(const std::string& path) { return wide(winpath::extendedLengthPath(path)); }

FileInfo infoFrom(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    FileInfo info;
    info.lastWriteTime = uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime;
    info.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.size = info.isFolder ? 0 : (uint64_t(sizeHigh) << 32 | sizeLow);
    return info;
}

class Win32OutputFile : public OutputFile {
public:
    Win32OutputFile(FileHandle h, std::string path) : h_(std::move(h)), path_(std::move(path)) {}
    Status write(const uint8_t* data, size_t size) override {
        while (size > 0) {
            DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size), written = 0;
            if (!::WriteFile(h_.get(), data, chunk, &written, nullptr)) return lastError();
            data += written;
            size -= written;
        }
        return std::nullopt;
    }
    Status close() override {
        if (!h_) return std::nullopt;
        BOOL ok = ::CloseHandle(h_.get());
        (void)h_.release();
        return ok ? Status{} : Status{lastError()};
    }
    Status setLastWriteTime(uint64_t time) override {
        FILETIME written{DWORD(time), DWORD(time >> 32)};
        if (h_ && ::SetFileTime(h_.get(), nullptr, nullptr, &written)) return std::nullopt;
        return lastError();
    }
    Status moveOnto(const std::string& target) override { return move(target, true); }
    Status moveOntoFree(const std::string& target) override { return move(target, false); }

private:
    Status move(const std::string& target, bool replace) {
        // Renamed through the handle that wrote it: one system call less than
        // closing and moving by name, which is most of a small file's cost.
        // The close is left to the caller, which need not wait for it.
        if (h_ && renameHandle(target, replace)) return std::nullopt;
        close();
        if (::MoveFileExW(systemPath(path_).c_str(), systemPath(target).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
            return std::nullopt;
        return lastError();
    }
    bool renameHandle(const std::string& target, bool replace) {
        std::wstring name = systemPath(target);
        std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = replace ? TRUE : FALSE;
        info->RootDirectory = nullptr;
        info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
        std::copy(name.begin(), name.end(), info->FileName);
        return ::SetFileInformationByHandle(h_.get(), FileRenameInfo, info, DWORD(buffer.size())) != 0;
    }
    FileHandle h_;
    std::string path_;
};

class Win32InputFile : public InputFile {
public:
    explicit Win32InputFile(FileHandle h) : h_(std::move(h)) {}
    Result<size_t> read(uint8_t* buffer, size_t capacity) override {
        DWORD got = 0, want = capacity > (1u << 30) ? (1u << 30) : DWORD(capacity);
        if (!::ReadFile(h_.get(), buffer, want, &got, nullptr)) return failure(lastError());
        return size_t(got);
    }

private:
    FileHandle h_;
};

// The attributes SetFileAttributesW takes: the kind of entry is not one of them.
DWORD settable(DWORD attributes) {
    attributes &= ~DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Windows refuses to delete a read-only file and to remove a read-only folder
// (Explorer marks a folder read-only when it is given a custom icon): the
// attribute is cleared for a second attempt, and put back on whatever stays.
bool removeSingle(const std::wstring& w, DWORD attributes) {
    const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    auto attempt = [&] { return folder ? ::RemoveDirectoryW(w.c_str()) : ::DeleteFileW(w.c_str()); };
    if (attempt()) return true;
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return false;
    if (!::SetFileAttributesW(w.c_str(), settable(attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))) return false;
    if (attempt()) return true;
    DWORD code = ::GetLastError();
    ::SetFileAttributesW(w.c_str(), settable(attributes));
    ::SetLastError(code);
    return false;
}

// Depth first; an entry that resists does not stop its siblings.
void removeTree(const std::wstring& w, TreeRemovalWatcher* watcher) {
    DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (folder && !link) {
        if (watcher) watcher->entering(winpath::ordinaryPath(narrow(w)));
        WIN32_FIND_DATAW data;
        FindHandle find(::FindFirstFileExW((w + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                           nullptr, 0));
        if (find) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                removeTree(w + L"\\" + name, watcher);
            } while (::FindNextFileW(find.get(), &data));
        }
    }
    removeSingle(w, attributes);
    if (watcher) watcher->dealtWith();
}

// Whether something the attribute calls did not see stands at the name: a
// symbolic link whose target is away. Windows reports such a link itself;
// Wine looks through every link, reads a dangling one as nothing, and leaves
// it out of folder listings, but an exclusive create collides with it there
// as here. The probe is made only where the name reads as missing in an
// existing folder, and vanishes with its handle (delete on close).
bool unseenLinkStands(const std::wstring& name) {
    FileHandle probe(::CreateFileW(name.c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                   nullptr));
    if (probe) return false;
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

// The path the system resolves a name to, in its \\?\ form; empty when it
// cannot be opened.
std::string resolvedPath(const std::wstring& name) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    FileHandle h(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return "";
    std::wstring out(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h.get(), out.data(), DWORD(out.size()), FILE_NAME_NORMALIZED);
    if (n >= out.size()) {
        out.resize(n);
        n = ::GetFinalPathNameByHandleW(h.get(), out.data(), DWORD(out.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= out.size()) return "";
    return narrow(out.data(), n);
}

// Whether the file at path is reached through a symbolic link. Windows
// reports such a link by its attributes; Wine's attribute calls and listings
// report the file it points to, and every call on it (delete and rename too)
// acts on that file. What gives the link away on both: the opened file
// resolves to somewhere else than its folder's resolved path plus its name.
bool reachedThroughLink(const std::string& path) {
    const std::string file = resolvedPath(systemPath(path));
    std::string folder = resolvedPath(systemPath(winpath::parent(path)));
    if (file.empty() || folder.empty()) return false;
    if (folder.back() != '\\') folder += '\\';
    return fileNameKey(file) != fileNameKey(folder + winpath::lastElement(path));
}

}  // namespace

std::optional<FileInfo> Win32FileSystem::stat(const std::string& path) {
    const std::wstring name = systemPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
        FileInfo info = infoFrom(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
        if (!info.isFolder && !info.isLink && reachedThroughLink(path)) {
            info.isLink = true;
            info.size = 0;
        }
        return info;
    }
    if (::GetLastError() != ERROR_FILE_NOT_FOUND || !unseenLinkStands(name)) return std::nullopt;
    FileInfo link;
    link.isLink = true;
    return link;
}

Status Win32FileSystem::makeFolders(const std::string& path) {
    std::string p = winpath::clean(path);
    auto existing = stat(p);
    if (existing) return existing->isFolder ? Status{} : Status{systemError(ERROR_ALREADY_EXISTS)};
    std::string up = winpath::parent(p);
    if (up != p) makeFolders(up);  // a real problem shows up below
    if (::CreateDirectoryW(systemPath(p).c_str(), nullptr)) return std::nullopt;
    DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {  // made meanwhile by someone else
        auto now = stat(p);
        if (now && now->isFolder) return std::nullopt;
    }
    return systemError(code);
}

Result<std::vector<FolderEntry>> Win32FileSystem::list(const std::string& folder) {
    WIN32_FIND_DATAW data;
    std::wstring pattern = systemPath(winpath::join({folder, "*"}));
    FindHandle find(
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!find) return failure(lastError());
    std::vector<FolderEntry> entries;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back(
            {narrow(name), infoFrom(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime)});
    } while (::FindNextFileW(find.get(), &data));
    return entries;
}

Result<std::unique_ptr<OutputFile>> Win32FileSystem::create(const std::string& path) {
    // DELETE access lets the file be renamed through this handle when it is complete.
    const std::wstring name = systemPath(path);
    auto open = [&](DWORD disposition) {
        return FileHandle(::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    };
    // A new file first: truncating asks for more than creating, and under Wine
    // on ext4 a truncated file is written out to disk when its handle closes,
    // which made closing most of a small file's cost. Only a file that is
    // already there (a NAME.new left by a failed attempt) is truncated.
    FileHandle h = open(CREATE_NEW);
    if (!h && ::GetLastError() == ERROR_FILE_EXISTS) h = open(CREATE_ALWAYS);
    if (!h) return failure(lastError());
    return std::make_unique<Win32OutputFile>(std::move(h), path);
}

Result<std::unique_ptr<OutputFile>> Win32FileSystem::createNew(const std::string& path) {
    FileHandle h(::CreateFileW(systemPath(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return failure(lastError());
    return std::make_unique<Win32OutputFile>(std::move(h), path);
}

Result<std::unique_ptr<InputFile>> Win32FileSystem::openRead(const std::string& path) {
    FileHandle h(::CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return failure(lastError());
    return std::make_unique<Win32InputFile>(std::move(h));
}

Status Win32FileSystem::removeOne(const std::string& path) {
    std::wstring w = systemPath(path);
    DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    if (removeSingle(w, attributes)) return std::nullopt;
    return lastError();
}

// An uninstall or an update removes thousands of files: the common case, a
// file that is there, is one call, and the attributes are read only when it fails.
Status Win32FileSystem::removeFile(const std::string& path) {
    std::wstring w = systemPath(path);
    if (::DeleteFileW(w.c_str())) return std::nullopt;
    const DWORD code = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return systemError(code);
    if (removeSingle(w, attributes)) return std::nullopt;
    return lastError();
}

Status Win32FileSystem::renameFile(const std::string& from, const std::string& to) {
    if (::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), 0)) return std::nullopt;
    return lastError();
}

Status Win32FileSystem::replaceFile(const std::string& from, const std::string& to) {
    if (::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return std::nullopt;
    return lastError();
}

Status Win32FileSystem::setReadOnly(const std::string& path, bool readOnly) {
    std::wstring w = systemPath(path);
    DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    DWORD changed = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (::SetFileAttributesW(w.c_str(), settable(changed))) return std::nullopt;
    return lastError();
}

Status Win32FileSystem::removeAll(const std::string& path, TreeRemovalWatcher* watcher) {
    std::wstring w = systemPath(path);
    removeTree(w, watcher);
    if (::GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return Error{"не удалось удалить полностью"};
}

std::optional<std::string> Win32FileSystem::longName(const std::string& path) {
    // Wine expands no alias in the extended-length form, so that form is kept
    // for the paths that need it.
    std::wstring w = wide(path);
    if (w.size() >= MAX_PATH) w = systemPath(path);
    DWORD needed = ::GetLongPathNameW(w.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring out(needed, L'\0');
    DWORD n = ::GetLongPathNameW(w.c_str(), out.data(), needed);
    if (n == 0 || n >= needed) return std::nullopt;
    return winpath::ordinaryPath(narrow(out.data(), n));
}

std::optional<FileIdentity> Win32FileSystem::identity(const std::string& path) {
    // No access asked beyond the attributes, every sharing mode allowed: a
    // folder held open elsewhere is still looked at. Folders open only with
    // backup semantics.
    FileHandle h(::CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

}  // namespace vantrel::win32
