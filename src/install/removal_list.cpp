#include "install/removal_list.h"

#include <algorithm>
#include <set>

#include "core/text.h"
#include "core/winpath.h"
#include "core/zip_reader.h"
#include "install/dropped_files.h"
#include "install/extraction.h"
#include "install/ordered_writer.h"
#include "install/product.h"

namespace vantrel {
namespace {

// Files below folder (rel its path inside the installation), in name order:
// links are neither entered nor counted, kept user paths are passed over.
void collectFiles(FileSystem& fs, const std::string& dir, const std::string& rel, bool keepData,
                  std::vector<std::string>& out) {
    auto entries = fs.list(rel.empty() ? dir : winpath::join({dir, rel}));
    if (!entries) return;
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& e : *entries) {
        std::string path = rel.empty() ? e.name : rel + "\\" + e.name;
        if (e.info.isLink || (keepData && isUserOwned(path))) continue;
        if (e.info.isFolder)
            collectFiles(fs, dir, path, keepData, out);
        else
            out.push_back(path);
    }
}

}  // namespace

std::vector<std::string> archiveFiles(std::span<const uint8_t> payload) {
    auto archive = ZipArchive::open(payload);
    return archive ? payloadFiles(*archive) : std::vector<std::string>{};
}

std::vector<std::string> filesToRemove(Platform& os, const std::vector<std::string>& ownFiles, const std::string& dir) {
    if (auto installed = installedPayloadFiles(os, dir)) return std::move(*installed);
    return ownFiles;
}

std::vector<std::string> programFilesLeft(FileSystem& fs, const std::string& dir, bool keepData,
                                          const std::vector<std::vector<std::string>>& releases) {
    auto root = fs.stat(dir);
    if (!root || !root->isFolder || root->isLink) return {};
    std::set<std::string> named = {caseFold(product::kUninstallerName), caseFold(product::kUninstallerAside)};
    for (const char* name : product::kUpdaterFiles) named.insert(caseFold(name));
    for (const auto& release : releases)
        for (const std::string& rel : release) named.insert(caseFold(rel));
    std::vector<std::string> files, left;
    collectFiles(fs, dir, "", keepData, files);
    const std::string_view writing = kWritingSuffix;
    for (const std::string& rel : files) {
        std::string key = caseFold(rel);
        if (key.ends_with(writing) && named.count(key.substr(0, key.size() - writing.size()))) key.resize(key.size() - writing.size());
        if (named.count(key)) left.push_back(rel);
    }
    return left;
}

}  // namespace vantrel
