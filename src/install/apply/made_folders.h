#pragma once
// The folders an installation run makes, each with the archive entry it was
// made for. Files are written ahead of their turn, so their folders are made
// early; when a file fails, the folders made only for later entries go again,
// and the run leaves what a run of one file at a time would have left.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/file_system.h"

namespace vantrel {

class MadeFolders {
public:
    explicit MadeFolders(FileSystem& fs) : fs_(fs) {}
    // Makes folder and its missing parents for the entry, remembering which
    // were missing. Whether the folder was there before (a folder made now
    // holds nothing).
    bool make(int64_t entry, const std::string& folder);
    // Removes, deepest first, the folders made for entries after this one,
    // where they are still empty.
    void removeMadeAfter(int64_t entry);

private:
    FileSystem& fs_;
    std::vector<std::pair<int64_t, std::string>> made_;  // parents before their children
};

}  // namespace vantrel
