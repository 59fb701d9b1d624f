#pragma once
// What stands in the folder the extraction is writing to: listed once when
// the loop reaches the folder (archives keep a folder's files together), or
// as the update's shape check listed it before anything was written, or
// known to hold nothing when the run has just made it. The extraction picks
// each file's road from it without a call per file.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/file_system.h"

namespace vantrel {

class StandingFiles {
public:
    explicit StandingFiles(FileSystem& fs) : fs_(fs) {}
    // The loop has reached folder; madeNow: the run has just made it;
    // listed: its entries as an earlier look of this run listed them, when
    // nothing this run wrote has gone into it since (else it is listed now).
    void enter(const std::string& folder, bool madeNow, std::optional<std::vector<FolderEntry>> listed);
    // What stands under that name in the folder (compared as the file system compares names).
    std::optional<FileInfo> find(const std::string& name) const;
    // The later temporary names of name in the folder (NAME.1.new, NAME.2.new,
    // … that a run left where NAME.new was taken), as listed; usually none.
    const std::vector<std::string>& numberedTemporaries(const std::string& name) const;

private:
    FileSystem& fs_;
    std::unordered_map<std::string, FileInfo> entries_;  // by name key
    std::unordered_map<std::string, std::vector<std::string>> numbered_;  // by the key of NAME
    std::vector<std::string> none_;
};

}  // namespace vantrel
