// The update floor: what an update of release 1 to release 2 cannot go below
// with the setup's way of writing, on one thread and nothing else: every file
// whose entry changed (CRC-32 or size) replaced through NAME.new and a rename
// over NAME through its handle, every added one created under its own name,
// every dropped one deleted with one call, and one file of the setup's size
// written as uninstall.exe.new and renamed over uninstall.exe (the setup's
// copy of itself, which is the installation's list). It is told all of this
// by the two archives: it lists nothing, opens no unchanged file, inflates
// nothing and reads no source for the uninstaller (its bytes are a block in
// memory). Files the user owns are the same in both releases here, so they
// are never among the changed ones.
//   update_floor RELEASE1.zip RELEASE2.zip FOLDER SETUP.exe
#include <map>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "floor_files.h"
#include "mapped_archive.h"
#include "os/win32/wide.h"

namespace {

struct Known {
    uint32_t crc32;
    uint64_t size;
};

std::string nameKey(const vantrel::ZipEntry& entry) {
    std::string name = entry.storedName;
    for (char& c : name)
        if (c == '/') c = '\\';
    return vantrel::fileNameKey(name);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    bench::MappedArchive first(argv[1]), second(argv[2]);
    if (!first.archive() || !second.archive()) return 1;
    const std::string root = vantrel::win32::narrow(argv[3]);
    const uint64_t setupSize = bench::fileSize(argv[4]);
    if (setupSize == 0) return 1;
    std::map<std::string, Known> previous;
    for (const vantrel::ZipEntry& entry : first.archive()->entries())
        if (!entry.isFolder()) previous[nameKey(entry)] = {entry.crc32, entry.size};
    std::vector<uint8_t> block(256 * 1024);
    for (const vantrel::ZipEntry& entry : second.archive()->entries()) {
        if (entry.isFolder()) continue;
        auto was = previous.find(nameKey(entry));
        const std::wstring path = bench::entryPath(root, entry);
        if (was == previous.end()) {
            if (!bench::writeInPlace(path, entry.size, block)) return 1;
            continue;
        }
        const bool changed = was->second.crc32 != entry.crc32 || was->second.size != entry.size;
        previous.erase(was);
        if (changed && !bench::writeWhole(path, entry.size, block)) return 1;
    }
    for (const vantrel::ZipEntry& entry : first.archive()->entries())
        if (!entry.isFolder() && previous.count(nameKey(entry)) && !::DeleteFileW(bench::entryPath(root, entry).c_str()))
            return 1;
    vantrel::ZipEntry uninstaller;
    uninstaller.storedName = "uninstall.exe";
    return bench::writeWhole(bench::entryPath(root, uninstaller), setupSize, block) ? 0 : 1;
}
