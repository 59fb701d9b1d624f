#pragma once
// How one file of the payload reaches its name. Whatever the road, a file the
// previous release had is only ever replaced by a complete copy, and a file
// the install did not create is never written, truncated or moved: every file
// is written under a name this run has just created exclusively, and what
// stood at that name is removed as itself (a file, an empty folder) or left
// alone for a free name (a link, whose target is never reached).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/zip_reader.h"
#include "install/detect/previous_entries.h"
#include "install/rules/entry_removal.h"
#include "install/rules/writing_names.h"
#include "os/file_system.h"

namespace vantrel {

// Writes a file's whole content; may run more than once.
using FillFunc = std::function<Status(OutputFile&)>;

enum class WriteMode {
    // Written as NAME.new and moved over whatever stands at NAME.
    Replace,
    // Nothing stands at NAME: the file is created there, exclusively, and
    // written once under its own name. Should anything stand there after
    // all, the file takes the Replace road instead. A run killed half-way
    // may leave a partly written file that no release had; the next run
    // finds it of another size or other bytes and replaces it whole.
    Fresh,
    // A default put only where nothing stands yet (the user's paths): written
    // under a temporary name that did not exist before, so that no file the
    // install did not create is ever truncated, then moved to NAME only while
    // NAME is still free. A file that appeared there meanwhile wins.
    DefaultWhereFree,
};

// What a file's job asks for.
struct WritePlan {
    WriteMode mode = WriteMode::Replace;
    // The file standing at NAME has the entry's size: its bytes are compared
    // with the entry's first, and a file that holds them already is left
    // alone (no write, no rename, its times and attributes kept).
    bool compareFirst = false;
    // The file standing at NAME is read-only, which Windows refuses to
    // replace: the attribute is cleared just before the move.
    bool clearReadOnly = false;
    // The last-write time the written file is given (FILETIME units, UTC:
    // the entry's), so that a later update can recognise it in the listing;
    // 0 leaves the time of the write.
    uint64_t lastWriteTime = 0;
};

// Whether the file standing at a name can be left alone on the folder's
// listing alone: it is a plain file of the new entry's size carrying the very
// time the previous release gave it, and the previous release's entry has the
// new one's CRC-32 and size. A time moved by anything since (an editor, a
// tool) or a release without that entry leaves the decision to the bytes.
// This trusts the file system's times as MSI, rsync and robocopy do: a file
// damaged on disk with its size and time unchanged is left as it is.
bool unchangedByListing(const FileInfo& standing, const ZipEntry& entry, const std::optional<PreviousEntry>& previous);

// The road for an entry, from what stands at its name (from one listing of the
// folder): nothing gives Fresh, a file of the entry's size is compared first,
// anything else is replaced; a user's path only ever gets a default where
// nothing stands.
WritePlan planWrite(bool userOwned, const std::optional<FileInfo>& standing, uint64_t entrySize);

// A file written and left open for its move, or one found already in place.
struct WrittenFile {
    std::unique_ptr<OutputFile> file;  // null when the standing file was left alone
    std::string temporary;             // what goes again if it is never committed: ours alone
    WriteMode mode = WriteMode::Replace;
    bool leftAlone() const { return file == nullptr; }
};

// Prepares dst's file as plan asks: compared, or written under the name its
// road uses. On a failure nothing stays open and nothing this made stays.
Result<WrittenFile> prepareFile(FileSystem& fs, const std::string& dst, const WritePlan& plan, const FillFunc& fill);
// Puts a prepared file in place. For a default, a dst that is taken
// meanwhile counts as done: the user's file stays and the default goes.
Status commitFile(FileSystem& fs, WrittenFile& written, const std::string& dst, const WritePlan& plan);
// Creates path exclusively for a file of the installation's own (a temporary,
// a probe), after removeOwnTemporary; fails when something stays there.
Result<std::unique_ptr<OutputFile>> createOwnFile(FileSystem& fs, const std::string& path);
// Whether the file at path holds exactly what fill writes. A file that cannot
// be read (held open without sharing) counts as different.
bool holdsContent(FileSystem& fs, const std::string& path, const FillFunc& fill);

}  // namespace vantrel
