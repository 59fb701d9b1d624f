// The file floor: for every entry of a ZIP, exactly the file operations the
// install makes (its folder once, create NAME.new, write the entry's size in
// bytes, rename it over NAME through the same handle, close), on one thread and
// nothing else: no inflating. With --in-place, the operations of an installer
// that writes each file in place (create NAME, write, close), as NSIS does, but
// created as the installer creates its files: the difference is the price of
// replacing every file only by a whole one.
//   file_floor ARCHIVE FOLDER [--in-place]
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/winpath.h"
#include "mapped_archive.h"
#include "os/win32/wide.h"

namespace {

void makeFolderOnce(std::set<std::wstring>& made, const std::wstring& folder) {
    if (made.count(folder)) return;
    size_t cut = folder.rfind(L'\\');
    if (cut != std::wstring::npos && cut > 2) makeFolderOnce(made, folder.substr(0, cut));
    ::CreateDirectoryW(folder.c_str(), nullptr);
    made.insert(folder);
}

bool writeAll(HANDLE h, uint64_t size, const std::vector<uint8_t>& block) {
    bool ok = true;
    while (ok && size > 0) {
        DWORD chunk = DWORD(size < block.size() ? size : block.size()), written = 0;
        ok = ::WriteFile(h, block.data(), chunk, &written, nullptr) && written == chunk;
        size -= chunk;
    }
    return ok;
}

bool renameThroughHandle(HANDLE h, const std::wstring& target) {
    std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    return ::SetFileInformationByHandle(h, FileRenameInfo, info, DWORD(buffer.size()));
}

// As the installer creates a file: a new one first, truncating only one that
// is already there.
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
    HANDLE h = createFile(tmp, GENERIC_WRITE | DELETE);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (!writeAll(h, size, block)) {
        ::CloseHandle(h);
        return false;
    }
    if (renameThroughHandle(h, path)) return ::CloseHandle(h);
    ::CloseHandle(h);
    return ::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool writeInPlace(const std::wstring& path, uint64_t size, const std::vector<uint8_t>& block) {
    HANDLE h = createFile(path, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(h, size, block);
    return ::CloseHandle(h) && ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && !(argc == 4 && std::wstring(argv[3]) == L"--in-place")) return 2;
    const bool inPlace = argc == 4;
    bench::MappedArchive mapped(argv[1]);
    const auto& archive = mapped.archive();
    if (!archive) return 1;
    const std::string root = vantrel::win32::narrow(argv[2]);
    std::set<std::wstring> made;
    std::vector<uint8_t> block(256 * 1024);
    for (const vantrel::ZipEntry& entry : archive->entries()) {
        if (entry.isFolder()) continue;
        std::wstring path = vantrel::win32::wide(
            vantrel::winpath::extendedLengthPath(vantrel::winpath::join({root, entry.storedName})));
        makeFolderOnce(made, path.substr(0, path.rfind(L'\\')));
        if (!(inPlace ? writeInPlace : writeWhole)(path, entry.size, block)) return 1;
    }
    return 0;
}
