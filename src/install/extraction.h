#pragma once
// Writing the payload into the install folder: entry names made safe,
// the user's files spared, every file replaced only by a complete copy.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/zip_reader.h"
#include "os/platform.h"

namespace vantrel {

// (done, total, entry name as stored). Reports come in entry order and never
// two at once, but not always on the thread that called the extraction: a
// file's report is made by whichever writer thread commits it. A callback
// therefore only records or posts (the wizard posts a message to its window)
// and never touches what belongs to the calling thread.
using ProgressFunc = std::function<void(int64_t, int64_t, const std::string&)>;

// Backslashes become slashes, then one leading slash is dropped.
std::string normaliseEntryName(const std::string& stored);
// Names that are never written or removed: empty ones, ".." anywhere, and
// names Windows would read as another name: a control character (NUL cuts
// the name short), a colon (a drive or a stream), or an element ending in a
// dot or a space (Windows drops those, so "data." is "data").
bool isSafeRelativeName(const std::string& rel);
bool isUserOwned(const std::string& rel);
// The files a payload installs, relative, with backslashes: normalised names
// that may be written, folder entries left out. The update and the removal
// both take the archive's files from here.
std::vector<std::string> payloadFiles(const ZipArchive& archive);
// Whether the existing file at dir\rel is really a user-owned one reached
// through a short 8.3 alias (CUSTOM~1.JSO for custom_models.json): the name
// the file system has for it decides.
bool isAliasOfUserFile(FileSystem& fs, const std::string& dir, const std::string& rel);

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
