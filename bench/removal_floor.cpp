// The removal floor: what a quiet removal that keeps the user's data cannot go
// below with the setup's own steps, on one thread and nothing else: one copy
// of a file of the setup's size (the temporary copy the removal runs from,
// read and written in the setup's 256 KiB blocks), then one DeleteFileW per
// file of the installation (the release's files but the user's, and
// uninstall.exe) and one RemoveDirectoryW per folder that holds nothing of
// the user's, deepest first, the install folder last when nothing stays. It
// is told the files by the archive: it lists no folder and reads no attribute.
//   removal_floor RELEASE.zip FOLDER SETUP.exe COPY.exe
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "floor_files.h"
#include "install/rules/names.h"
#include "mapped_archive.h"
#include "os/win32/wide.h"

namespace {

bool copyOnce(const wchar_t* from, const wchar_t* to) {
    HANDLE in = ::CreateFileW(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = bench::createFile(to, GENERIC_WRITE | DELETE);
    bool ok = out != INVALID_HANDLE_VALUE;
    std::vector<uint8_t> block(256 * 1024);
    while (ok) {
        DWORD got = 0, written = 0;
        ok = ::ReadFile(in, block.data(), DWORD(block.size()), &got, nullptr);
        if (!ok || got == 0) break;
        ok = ::WriteFile(out, block.data(), got, &written, nullptr) && written == got;
    }
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    ::CloseHandle(in);
    return ok;
}

// Every folder between root and path, path's own excluded, as keys.
void foldersOf(const std::wstring& root, const std::wstring& path, std::set<std::wstring>& into) {
    for (size_t cut = path.rfind(L'\\'); cut != std::wstring::npos && cut > root.size(); cut = path.rfind(L'\\', cut - 1))
        into.insert(path.substr(0, cut));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    bench::MappedArchive mapped(argv[1]);
    if (!mapped.archive()) return 1;
    const std::string root = vantrel::win32::narrow(argv[2]);
    vantrel::ZipEntry uninstaller;
    uninstaller.storedName = "uninstall.exe";
    const std::wstring top = bench::entryPath(root, uninstaller).substr(0, bench::entryPath(root, uninstaller).rfind(L'\\'));
    std::vector<std::wstring> files;
    std::set<std::wstring> folders, kept;
    for (const vantrel::ZipEntry& entry : mapped.archive()->entries()) {
        if (entry.isFolder()) continue;
        auto name = vantrel::RelativeName::of(entry.storedName);
        if (!name) continue;
        const std::wstring path = bench::entryPath(root, entry);
        foldersOf(top, path, vantrel::isUserOwned(*name) ? kept : folders);
        if (!vantrel::isUserOwned(*name)) files.push_back(path);
    }
    files.push_back(bench::entryPath(root, uninstaller));
    // Deepest first: a folder's path is longer than its parent's.
    std::vector<std::wstring> emptied;
    for (const std::wstring& folder : folders)
        if (!kept.count(folder)) emptied.push_back(folder);
    std::sort(emptied.begin(), emptied.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    if (!copyOnce(argv[3], argv[4])) return 1;
    for (const std::wstring& file : files)
        if (!::DeleteFileW(file.c_str())) return 1;
    for (const std::wstring& folder : emptied)
        if (!::RemoveDirectoryW(folder.c_str())) return 1;
    if (kept.empty() && !::RemoveDirectoryW(top.c_str())) return 1;
    return 0;
}
