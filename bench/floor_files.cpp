/*
 * Supplies the file steps that the benchmark programs time. A zip entry becomes a wide path, its
 * parent folders are made, and the file is filled from a reused block, either under a temporary
 * name and then renamed, or directly in place. Failures come back as false or an invalid handle,
 * and the caller decides whether to stop.
 */
#include "floor_files.h"

#include <algorithm>

#include "core/winpath.h"
#include "os/win32/wide.h"

namespace bench {

std::wstring entryPath(const std::string& root, const vantrel::ZipEntry& entry) {
    return vantrel::win32::wide(
        vantrel::winpath::extendedLengthPath(vantrel::winpath::join({root, entry.storedName})));
}

void makeFolderOnce(std::set<std::wstring>& made, const std::wstring& folder) {
    if (made.count(folder)) return;
    size_t cut = folder.rfind(L'\\');
    // Parents come first, since CreateDirectoryW makes one level only; for "C:\a" the cut is 2,
    // which ends the recursion.
    if (cut != std::wstring::npos && cut > 2) makeFolderOnce(made, folder.substr(0, cut));
    ::CreateDirectoryW(folder.c_str(), nullptr);
    made.insert(folder);
}

bool writeAll(HANDLE h, uint64_t size, const std::vector<uint8_t>& block) {
    bool ok = true;
    while (ok && size > 0) {
        // With a 256 KiB block, 600 KiB goes out as 256, 256 and 88. The block must not be empty,
        // or size would never shrink.
        DWORD chunk = DWORD(size < block.size() ? size : block.size()), written = 0;
        ok = ::WriteFile(h, block.data(), chunk, &written, nullptr) && written == chunk;
        size -= chunk;
    }
    return ok;
}

namespace {

bool renameThroughHandle(HANDLE h, const std::wstring& target) {
    std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    // Counted in bytes, without a terminator.
    info->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    return ::SetFileInformationByHandle(h, FileRenameInfo, info, DWORD(buffer.size()));
}

}  // namespace

HANDLE createFile(const std::wstring& path, DWORD access) {
    auto open = [&](DWORD disposition) {
        return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    };
    HANDLE h = open(CREATE_NEW);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) h = open(CREATE_ALWAYS);
    return h;
}

bool writeWhole(const std::wstring& path, uint64_t size, const std::vector<uint8_t>& block) {
    std::wstring tmp = path + L".new";
    // Renaming through the handle needs DELETE access.
    HANDLE h = createFile(tmp, GENERIC_WRITE | DELETE);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (!writeAll(h, size, block)) {
        ::CloseHandle(h);
        return false;
    }
    // The fallback move waits for the close, because this handle does not share delete access.
    if (renameThroughHandle(h, path)) return ::CloseHandle(h);
    ::CloseHandle(h);
    return ::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool writeInPlace(const std::wstring& path, uint64_t size, const std::vector<uint8_t>& block) {
    HANDLE h = createFile(path, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(h, size, block);
    // Closes first, so a failed write leaks no handle.
    return ::CloseHandle(h) && ok;
}

uint64_t fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

}  // namespace bench
