#pragma once
// Writing the payload into the install folder: every entry under the one
// name the name rules give it, the user's files spared, every file replaced only by a complete copy.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/zip_reader.h"
#include "install/apply/ordered_writer.h"
#include "install/detect/previous_entries.h"
#include "install/rules/folder_listings.h"
#include "install/rules/install_folder.h"
#include "os/platform.h"

namespace vantrel {

// (done, total, entry name as stored). Reports come in entry order and never
// two at once, but not always on the thread that called the extraction: a
// file's report is made by whichever writer thread commits it. A callback
// therefore only records or posts (the wizard posts a message to its window)
// and never touches what belongs to the calling thread.
using ProgressFunc = std::function<void(int64_t, int64_t, const std::string&)>;

struct ExtractionResult {
    Status error;
    // The payload's files now in place, written or found already holding
    // their bytes: the installation's size.
    uint64_t bytesInPlace = 0;
    WriteCounts counts;
};

// Refuses, before anything is written, a payload with two entries for one
// path on disk (names.h, entryClash): such an archive installs differently from
// run to run, or never. A payload that is no archive is left to the install's
// own report.
Status refuseEntryClash(std::span<const uint8_t> payload);

// The per-entry loop of an installation into dir. Every file written gets
// its entry's last-write time. With previous (what the releases in dir
// installed), a file the folder's listing shows unchanged since the previous
// release wrote it, with the entry's bytes, is left alone without being opened
// (unchangedByListing); every other standing file is compared or replaced.
// listed: the folders' listings the update's shape check made, for the
// folders nothing has been written into since (each is listed once a run).
ExtractionResult extractAll(Platform& os, const ZipArchive& archive, const InstallFolder& dir,
                            const ProgressFunc& progress, const PreviousEntries* previous = nullptr,
                            FolderListings listed = FolderListings());

}  // namespace vantrel
