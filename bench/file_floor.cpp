// The file floor: for every entry of a ZIP, exactly the file operations an
// install must make (its folder once, create NAME.new, write the entry's
// size in bytes, close, rename over NAME) and nothing else: no inflating.
//   file_floor ARCHIVE FOLDER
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

bool writeFile(const std::wstring& path, uint64_t size, const std::vector<uint8_t>& block) {
    std::wstring tmp = path + L".new";
    HANDLE h = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (ok && size > 0) {
        DWORD chunk = DWORD(size < block.size() ? size : block.size()), written = 0;
        ok = ::WriteFile(h, block.data(), chunk, &written, nullptr) && written == chunk;
        size -= chunk;
    }
    ok = ::CloseHandle(h) && ok;
    return ok && ::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    bench::MappedArchive mapped(argv[1]);
    const auto& archive = mapped.archive();
    if (!archive) return 1;
    const std::string root = vantrel::win32::narrow(argv[2]);
    std::set<std::wstring> made;
    std::vector<uint8_t> block(256 * 1024);
    for (const vantrel::ZipEntry& entry : archive->entries()) {
        if (entry.isFolder()) continue;
        std::wstring path = vantrel::win32::wide(vantrel::winpath::join({root, entry.name}));
        makeFolderOnce(made, path.substr(0, path.rfind(L'\\')));
        if (!writeFile(path, entry.size, block)) return 1;
    }
    return 0;
}
