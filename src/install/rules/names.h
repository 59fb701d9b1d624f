#pragma once
// The name rules of an installation, in one place: the one form a name takes
// inside the install folder, which names may be written at all, which belong
// to the user and which only alias a user's file. The extraction, the update,
// the removal and the build's payload check all decide on these and nothing
// else (the build's check mirrors them in tools/names.py, held to the same
// cases).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_names.h"
#include "core/zip_reader.h"
#include "os/file_system.h"

namespace vantrel {

class InstallFolder;

// A path inside the install folder in the one form the file system sees it:
// relative, backslashes, no empty or "." elements, no leading separator. A
// rule asked about this form and a write made to it see the same file; a
// stored name reaches neither until it has become one.
class RelativeName {
public:
    // The name brought to that form ("\\\\data//chats\\1.json" is
    // data\chats\1.json, "tools/" is tools), or nullopt when it has none that
    // may be written: empty, ".." anywhere (also inside an element), a control
    // character, a colon (a drive or a stream), or an element ending in a dot
    // or a space (Windows would read "data." as "data").
    static std::optional<RelativeName> of(std::string_view name);

    const std::string& text() const { return text_; }
    // As the file system compares names: equal keys, one file.
    std::string key() const { return fileNameKey(text_); }
    bool sameAs(const RelativeName& other) const { return key() == other.key(); }

private:
    explicit RelativeName(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// The folder a relative name (in that form) lies in, relative: "lib\\a" of
// "lib\\a\\x.dll", "" for a name at the top.
std::string_view folderOf(std::string_view rel);

// Each archive entry's name in that form, in the archive's order; nullopt for
// an entry that is never written or removed. The stored names stop here: the
// progress report may show them, nothing else reads them.
std::vector<std::optional<RelativeName>> entryNames(const ZipArchive& archive);
// The files a payload installs (folder entries and refused names left out).
std::vector<RelativeName> payloadFiles(const ZipArchive& archive);

// Two archive entries that would be one path on disk, by their stored names.
struct EntryClash {
    std::string first, second;  // in archive order
};
// One entry for each file: the first pair of entries whose names are one file
// for the file system (one form, compared as it compares names: A.txt and
// a.txt, d/b.txt and d\b.txt), or of which one is a file and the other a
// folder, its own entry or one its name implies (x beside x/y.txt). Two
// entries for one folder are no clash. Such an archive installs differently
// from run to run, or never: the setup and the build's payload check refuse it.
std::optional<EntryClash> entryClash(const ZipArchive& archive);
// The same rule over (stored name, is a folder) pairs, in archive order.
std::optional<EntryClash> entryClash(const std::vector<std::pair<std::string, bool>>& entries);

// Whether the path belongs to the user: config\settings.env,
// config\custom_models.json, and everything in data and runtime (the folders
// themselves included). Never overwritten by an install, kept by an uninstall
// on request.
bool isUserOwned(const RelativeName& name);
// Whether the existing file at dir\name is really a user's one reached
// through a short 8.3 alias (CUSTOM~1.JSO for custom_models.json): the name
// the file system has for it decides.
bool isAliasOfUserFile(FileSystem& fs, const InstallFolder& dir, const RelativeName& name);
// The file name rules that keep a path away from every write and removal of
// the installation's: user-owned, or an alias of a user's file.
inline bool isUsersFile(FileSystem& fs, const InstallFolder& dir, const RelativeName& name) {
    return isUserOwned(name) || isAliasOfUserFile(fs, dir, name);
}

}  // namespace vantrel
