#include "install/plan/removal_list.h"

#include <algorithm>
#include <set>

#include "core/file_names.h"
#include "core/winpath.h"
#include "core/zip_reader.h"
#include "install/detect/release_lists.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"
#include "install/rules/writing_names.h"

namespace vantrel {
namespace {

// Files below folder (rel its path inside the installation), in name order:
// links are neither entered nor counted, kept user paths are passed over.
void collectFiles(FileSystem& fs, const InstallFolder& dir, const std::string& rel, bool keepData,
                  std::vector<std::string>& out) {
    auto entries = fs.list(dir.inside(rel));
    if (!entries) return;
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& e : *entries) {
        std::string path = rel.empty() ? e.name : rel + "\\" + e.name;
        auto name = RelativeName::of(path);
        // A name no rule can read was never the installation's: passed over like a kept path.
        if (e.info.isLink || !name || (keepData && isUserOwned(*name))) continue;
        if (e.info.isFolder)
            collectFiles(fs, dir, path, keepData, out);
        else
            out.push_back(path);
    }
}

}  // namespace

std::vector<RelativeName> archiveFiles(std::span<const uint8_t> payload) {
    auto archive = ZipArchive::open(payload);
    return archive ? payloadFiles(*archive) : std::vector<RelativeName>{};
}

std::vector<RelativeName> filesToRemove(Platform& os, const std::vector<RelativeName>& ownFiles, const InstallFolder& dir) {
    if (auto listed = listedFiles(os, dir)) return std::move(*listed);
    return ownFiles;
}

std::vector<std::string> programFilesLeft(FileSystem& fs, const InstallFolder& dir, bool keepData,
                                          const std::vector<std::vector<RelativeName>>& releases) {
    auto root = fs.stat(dir.text());
    if (!root || !root->isFolder || root->isLink) return {};
    std::set<std::string> named;
    for (const char* name : product::kUpdaterFiles) named.insert(fileNameKey(name));
    for (const auto& release : releases)
        for (const RelativeName& name : release) named.insert(name.key());
    std::vector<std::string> files, left;
    collectFiles(fs, dir, "", keepData, files);
    for (const std::string& rel : files) {
        std::string key = fileNameKey(rel);
        if (endsInWritingSuffix(key) && !setupCopyKind(rel)) {
            // A temporary (NAME.new, NAME.N.new) of a listed name is a program
            // file left; one of a user's path may be the user's own file, and
            // a link there is the user's too (Wine lists it as its file).
            std::string_view of = withoutWritingSuffix(rel);
            if (!named.count(std::string(withoutWritingSuffix(key)))) {
                std::string_view numbered = withoutNumberedWritingSuffix(key);
                of = numbered.empty() || !named.count(std::string(numbered)) ? std::string_view{}
                                                                             : withoutNumberedWritingSuffix(rel);
            }
            if (!of.empty()) {
                auto name = RelativeName::of(of);
                if (name && isUserOwned(*name)) continue;
                auto info = fs.stat(dir.inside(rel));
                if (info && !info->isLink) left.push_back(rel);
                continue;
            }
        }
        if (setupCopyKind(rel)) {
            // Under Wine a listing shows a symbolic link as the file it points
            // to: a link at a copy's name is the user's (setupCopiesIn), never a copy left.
            auto info = fs.stat(dir.inside(rel));
            if (info && !info->isLink) left.push_back(rel);
            continue;
        }
        if (named.count(key)) left.push_back(rel);
    }
    return left;
}

}  // namespace vantrel
