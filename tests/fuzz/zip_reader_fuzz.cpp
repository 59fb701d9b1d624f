// Fuzzes the ZIP reader: any bytes, opened and every entry read to its end.
// Nothing may crash or read outside the input (AddressSanitizer watches).
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive = vantrel::ZipArchive::open(std::span<const uint8_t>(data, size));
    if (!archive) return 0;
    static uint8_t buffer[64 * 1024];
    size_t entries = 0;
    for (const auto& entry : archive->entries()) {
        if (++entries > 64) break;
        (void)entry.isFolder();
        auto reader = archive->openEntry(entry);
        if (!reader) continue;
        size_t total = 0;
        while (total < (1u << 20)) {  // a declared size may be huge; a megabyte says enough
            auto n = (*reader)->read(buffer, sizeof buffer);
            if (!n || *n == 0) break;
            total += *n;
        }
    }
    return 0;
}
