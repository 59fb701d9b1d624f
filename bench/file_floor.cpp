// The file floor: for every entry of a ZIP, exactly the file operations the
// install makes (its folder once, create NAME.new, write the entry's size in
// bytes, rename it over NAME through the same handle, close), on one thread and
// nothing else: no inflating. With --in-place, the operations of an installer
// that writes each file in place (create NAME, write, close), as NSIS does, but
// created as the installer creates its files: the difference is the price of
// replacing every file only by a whole one.
//   file_floor ARCHIVE FOLDER [--in-place]
#include <set>
#include <string>
#include <vector>

#include "floor_files.h"
#include "mapped_archive.h"
#include "os/win32/wide.h"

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
        std::wstring path = bench::entryPath(root, entry);
        bench::makeFolderOnce(made, path.substr(0, path.rfind(L'\\')));
        if (!(inPlace ? bench::writeInPlace : bench::writeWhole)(path, entry.size, block)) return 1;
    }
    return 0;
}
