// The inflate reference: inflates every entry of a ZIP and checks its CRC-32
// into one buffer, on one thread, with the same zlib as the install, writing
// nothing: what the install's decompression alone costs when done in turn.
// The install inflates small entries ahead on a second thread, so on payloads
// of many files it can come in under this figure.
//   inflate_limit ARCHIVE
#include <cstdio>
#include <vector>

#include "mapped_archive.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    bench::MappedArchive mapped(argv[1]);
    const auto& archive = mapped.archive();
    if (!archive) return 1;
    std::vector<uint8_t> buffer(256 * 1024);
    uint64_t total = 0;
    for (const vantrel::ZipEntry& entry : archive->entries()) {
        if (entry.isFolder()) continue;
        auto reader = archive->openEntry(entry);
        if (!reader) return 1;
        while (true) {
            auto n = (*reader)->read(buffer.data(), buffer.size());
            if (!n) return 1;
            if (*n == 0) break;
            total += *n;
        }
    }
    std::printf("%llu bytes\n", static_cast<unsigned long long>(total));
    return 0;
}
