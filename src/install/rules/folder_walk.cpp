/*
 * Walks a folder tree depth first. walkTree checks the top, then TreeWalk::folder lists one
 * folder, sorts its entries and hands each to the visitor before descending into it by recursion.
 * Paths stay relative to the top and are joined to it only for the listing. A false from any depth
 * ends every level above it.
 */
#include "install/rules/folder_walk.h"

#include <algorithm>

#include "core/winpath.h"

namespace vantrel {
namespace {

// Holds references only, so it must not outlive the arguments of the walkTree call that makes it.
class TreeWalk {
public:
    TreeWalk(FileSystem& fs, const std::string& top, const WalkVisitor& visit, const UnlistedVisitor& unlisted)
        : fs_(fs), top_(top), visit_(visit), unlisted_(unlisted) {}

    // False once a visitor has ended the walk.
    bool folder(const std::string& rel) {
        auto entries = fs_.list(rel.empty() ? top_ : winpath::join({top_, rel}));
        // An empty visitor cannot be called, so it is tested first; without one, the walk goes on
        // with the next sibling.
        if (!entries) return !unlisted_ || unlisted_(rel) != WalkStep::Stop;
        std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
        for (const FolderEntry& e : *entries) {
            const std::string child = joinRelative(rel, e.name);
            const WalkStep step = visit_(child, e.info);
            if (step == WalkStep::Stop) return false;
            // Next on a file or a link goes no deeper.
            if (step == WalkStep::Next && isRealFolder(e.info) && !folder(child)) return false;
        }
        return true;
    }

private:
    FileSystem& fs_;
    const std::string& top_;
    const WalkVisitor& visit_;
    const UnlistedVisitor& unlisted_;
};

}  // namespace

bool isRealFolder(const FileInfo& info) { return info.isFolder && !info.isLink; }

bool isRealFolder(FileSystem& fs, const std::string& path) {
    auto info = fs.stat(path);
    return info && isRealFolder(*info);
}

bool isPlainFile(const FileInfo& info) { return !info.isFolder && !info.isLink; }

bool isPlainFile(FileSystem& fs, const std::string& path) {
    auto info = fs.stat(path);
    return info && isPlainFile(*info);
}

std::string joinRelative(std::string_view rel, std::string_view name) {
    std::string out(rel);
    if (!out.empty()) out += '\\';
    return out += name;
}

bool walkTree(FileSystem& fs, const std::string& top, const WalkVisitor& visit, const UnlistedVisitor& unlisted) {
    if (!isRealFolder(fs, top)) return true;
    return TreeWalk(fs, top, visit, unlisted).folder("");
}

}  // namespace vantrel
