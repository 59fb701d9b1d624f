#pragma once
// A ZIP reader over an in-memory byte range. The container (end record, central
// directory, local headers, ZIP64) is parsed here with every offset checked
// against the range; zlib inflates and computes CRC-32. Entries stream through
// the caller's buffer and are verified when their last byte has been read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/error.h"

namespace vantrel {

struct ZipEntry {
    // As stored: UTF-8 (flag bit 11 or valid UTF-8), else decoded from code page 437.
    // Only the progress report shows it; every rule takes the name made of it
    // by RelativeName (install/names.h).
    std::string storedName;
    uint16_t madeBy = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t localHeaderOffset = 0;
    uint32_t externalAttributes = 0;
    // The entry's last-write time in FILETIME units (100 ns since 1601, UTC),
    // the time an install gives the file it writes: the extended-timestamp
    // field (0x5455, UTC seconds) when the entry carries one, else the MS-DOS
    // date and time read as UTC. Either way the same archive gives the same
    // value on every machine, in every time zone, before and after a
    // daylight-saving change; 0 when the DOS date is not a valid one.
    uint64_t lastWriteTime = 0;

    // A folder entry: the name ends with "/" (or "\\"), or the attributes say directory.
    bool isFolder() const;
};

class ZipEntryReader {
public:
    virtual ~ZipEntryReader() = default;
    // Up to capacity bytes; 0 once the entry is complete and verified.
    virtual Result<size_t> read(uint8_t* buffer, size_t capacity) = 0;
};

class ZipArchive {
public:
    static Result<ZipArchive> open(std::span<const uint8_t> bytes);

    const std::vector<ZipEntry>& entries() const { return entries_; }
    Result<std::unique_ptr<ZipEntryReader>> openEntry(const ZipEntry& entry) const;

private:
    std::span<const uint8_t> bytes_;
    std::vector<ZipEntry> entries_;
};

}  // namespace vantrel
