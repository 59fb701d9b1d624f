#include "install/rules/names.h"

#include <unordered_map>

#include "core/winpath.h"
#include "install/rules/install_folder.h"
#include "install/rules/product.h"

namespace vantrel {
namespace {

bool hasRefusedCharacter(std::string_view name) {
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ':') return true;
    }
    return false;
}

// Whether a key equals one of the product's paths, which are ASCII, lower
// case, with slashes: its key is that path upper-cased with backslashes (no
// other unit upper-cases into ASCII).
bool keyIs(std::string_view key, std::string_view path) {
    if (key.size() != path.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = path[i] == '/' ? '\\' : path[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (key[i] != c) return false;
    }
    return true;
}

}  // namespace

std::optional<RelativeName> RelativeName::of(std::string_view name) {
    if (name.find("..") != std::string_view::npos || hasRefusedCharacter(name) ||
        winpath::hasElementEndingInDotOrSpace(name))
        return std::nullopt;
    while (!name.empty() && winpath::isSeparator(name.front())) name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    // Cleaning turns every / into a backslash and drops doubled separators and
    // "." elements; with no leading separator and no colon nothing can make a
    // volume of it.
    std::string text = winpath::clean(name);
    if (text == "." || winpath::volumeLength(text) != 0) return std::nullopt;
    return RelativeName(std::move(text));
}

std::string_view folderOf(std::string_view rel) {
    const size_t last = rel.rfind('\\');
    return last == std::string_view::npos ? std::string_view() : rel.substr(0, last);
}

std::vector<std::optional<RelativeName>> entryNames(const ZipArchive& archive) {
    std::vector<std::optional<RelativeName>> names;
    names.reserve(archive.entries().size());
    for (const ZipEntry& entry : archive.entries()) names.push_back(RelativeName::of(entry.storedName));
    return names;
}

std::vector<RelativeName> payloadFiles(const ZipArchive& archive) {
    std::vector<RelativeName> files;
    files.reserve(archive.entries().size());  // a list of 20,000 names is not grown by doubling
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.isFolder()) continue;
        if (auto name = RelativeName::of(entry.storedName)) files.push_back(std::move(*name));
    }
    return files;
}

std::optional<EntryClash> entryClash(const std::vector<std::pair<std::string, bool>>& entries) {
    // By key: the stored name that made the path a file, or a folder.
    std::unordered_map<std::string, const std::string*> files, folders;
    // The folder of the entry before, whose folders were all checked and
    // recorded then; since, only that entry's own name joined them, which is
    // longer than each of them. An archive lists a folder's files together,
    // so most entries check their name alone.
    std::string checkedFolder;
    for (const auto& [stored, isFolder] : entries) {
        auto name = RelativeName::of(stored);
        if (!name) continue;  // never written
        const std::string& text = name->text();
        const std::string_view folder = folderOf(text);
        const bool folderChecked = !folder.empty() && folder == checkedFolder;
        checkedFolder = folder;
        for (size_t at = folderChecked ? std::string::npos : text.find('\\');; at = text.find('\\', at + 1)) {
            const bool whole = at == std::string::npos;
            const std::string key = fileNameKey(whole ? text : text.substr(0, at));
            if (whole && !isFolder) {
                if (auto file = files.find(key); file != files.end()) return EntryClash{*file->second, stored};
                if (auto folder = folders.find(key); folder != folders.end())
                    return EntryClash{*folder->second, stored};
                files.emplace(key, &stored);
                break;
            }
            if (auto file = files.find(key); file != files.end()) return EntryClash{*file->second, stored};
            folders.emplace(key, &stored);
            if (whole) break;
        }
    }
    return std::nullopt;
}

std::optional<EntryClash> entryClash(const ZipArchive& archive) {
    std::vector<std::pair<std::string, bool>> entries;
    entries.reserve(archive.entries().size());
    for (const ZipEntry& entry : archive.entries()) entries.emplace_back(entry.storedName, entry.isFolder());
    return entryClash(entries);
}

bool isUserOwned(const RelativeName& name) {
    const std::string key = name.key();
    for (std::string_view p : product::kUserOwned) {
        if (p.back() != '/') {
            if (keyIs(key, p)) return true;
            continue;
        }
        // A folder: the folder itself, or anything below it.
        const std::string_view folder = p.substr(0, p.size() - 1);
        if (keyIs(key, folder)) return true;
        if (key.size() > folder.size() && key[folder.size()] == '\\' &&
            keyIs(std::string_view(key).substr(0, folder.size()), folder))
            return true;
    }
    return false;
}

bool isAliasOfUserFile(FileSystem& fs, const InstallFolder& dir, const RelativeName& name) {
    // Every 8.3 alias has a tilde; other names reach only the file they spell
    // (case aside), so they need no look-up and cost the extraction nothing.
    if (name.text().find('~') == std::string::npos) return false;
    auto real = fs.longName(dir.inside(name));
    if (!real) return false;  // nothing there yet: writing it harms nobody
    auto inside = winpath::relativeInside(fs.longName(dir.text()).value_or(dir.clean()), *real);
    if (!inside) return true;  // outside the folder as the file system sees it: leave it alone
    auto longName = RelativeName::of(*inside);
    return !longName || isUserOwned(*longName);  // a name no rule can read is left alone too
}

}  // namespace vantrel
