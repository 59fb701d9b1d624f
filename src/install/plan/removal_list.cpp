#include "install/plan/removal_list.h"

#include "core/file_names.h"
#include "core/zip_reader.h"
#include "install/detect/release_lists.h"
#include "install/rules/own_temporaries.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

// Whether the file at rel is itself there, not a link at its name: under
// Wine a listing shows a symbolic link as the file it points to.
bool isFileItself(FileSystem& fs, const InstallFolder& dir, const std::string& rel) {
    auto info = fs.stat(dir.inside(rel));
    return info && !info->isLink;
}

// The keys by which the lists could name one of files: its own, and for a
// temporary (NAME.new, NAME.N.new) those of the names it could be written for.
NameKeys keysThatCouldName(const std::vector<std::string>& files) {
    NameKeys keys;
    for (const std::string& rel : files) {
        std::string key = fileNameKey(rel);
        for (std::string_view of : possibleOwners(key))
            if (!of.empty()) keys.emplace(of);
        keys.insert(std::move(key));
    }
    return keys;
}

// Which of wanted the installation's fixed names or the releases' lists
// name. Looked up from the few files a removal leaves rather than from the
// lists, whose 20,000 keys would all be held at once.
NameKeys namedAmong(const NameKeys& wanted, std::initializer_list<ReleaseList> releases) {
    NameKeys named;
    if (wanted.empty()) return named;
    auto take = [&](std::string key) {
        if (wanted.count(key)) named.insert(std::move(key));
    };
    for (const char* name : product::kUpdaterFiles) take(fileNameKey(name));
    for (const std::vector<RelativeName>& release : releases)
        for (const RelativeName& name : release) take(name.key());
    return named;
}

}  // namespace

std::vector<RelativeName> archiveFiles(std::span<const uint8_t> payload) {
    auto archive = ZipArchive::open(payload);
    return archive ? payloadFiles(*archive) : std::vector<RelativeName>{};
}

std::vector<RelativeName> filesToRemove(Platform& os, std::span<const uint8_t> ownPayload, const InstallFolder& dir) {
    if (auto listed = listedFiles(os, dir)) return std::move(*listed);
    return archiveFiles(ownPayload);
}

bool isLookedAtName(const std::string& rel, bool keepData) {
    auto name = RelativeName::of(rel);
    return name && !(keepData && isUserOwned(*name));
}

bool isLookedAt(const std::string& rel, const FileInfo& info, bool keepData) {
    return !info.isLink && isLookedAtName(rel, keepData);
}

std::vector<std::string> programFilesAmong(FileSystem& fs, const InstallFolder& dir, const std::vector<std::string>& files,
                                           std::initializer_list<ReleaseList> releases) {
    const NameKeys named = namedAmong(keysThatCouldName(files), releases);
    std::vector<std::string> left;
    for (const std::string& rel : files) {
        const std::string key = fileNameKey(rel);
        const bool copy = setupCopyKind(rel).has_value();
        if (std::string_view of = temporaryOwner(key, named); !of.empty() && !copy) {
            // A temporary of a listed name is a program file left; one of a
            // user's path may be the user's own file, and a link there is the
            // user's too (Wine lists it as its file).
            auto name = RelativeName::of(of);
            if (!(name && isUserOwned(*name)) && isFileItself(fs, dir, rel)) left.push_back(rel);
            continue;
        }
        // A link at a copy's name is the user's (setupCopiesIn), never a copy left.
        if (copy ? isFileItself(fs, dir, rel) : named.count(key) > 0) left.push_back(rel);
    }
    return left;
}

}  // namespace vantrel
