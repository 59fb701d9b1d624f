#pragma once
// Writing the payload into the install folder: entry names made safe,
// the user's files spared, every file replaced only by a complete copy.
#include <cstdint>
#include <functional>
#include <string>

#include "core/zip_reader.h"
#include "os/platform.h"

namespace vantrel {

// (done, total, entry name as stored)
using ProgressFunc = std::function<void(int64_t, int64_t, const std::string&)>;

// Backslashes become slashes, then one leading slash is dropped.
std::string normaliseEntryName(const std::string& stored);
// Empty names and names with ".." anywhere are never written.
bool isSafeRelativeName(const std::string& rel);
bool isUserOwned(const std::string& rel);

// Writes one entry to dst through dst + ".new".
Status extract(FileSystem& fs, const ZipArchive& archive, const ZipEntry& entry, const std::string& dst);
// Copies src to dst through dst + ".new".
Status copyFile(FileSystem& fs, const std::string& src, const std::string& dst);

struct ExtractionResult {
    Status error;
    uint64_t bytesWritten = 0;
};

// The per-entry loop of an installation into dir.
ExtractionResult extractAll(Platform& os, const ZipArchive& archive, const std::string& dir,
                            const ProgressFunc& progress);

}  // namespace vantrel
