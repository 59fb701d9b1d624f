#pragma once
// The one walk of a folder tree that every stage uses: the removal's sweeps,
// its count of what goes, the look at what stayed, an update's check of a
// folder that becomes a file. It never enters a link or junction (what lies
// behind one belongs to wherever it points), lists each folder once, and
// meets the names of a folder in byte order, so that every stage sees a tree
// in the same order.
#include <functional>
#include <string>
#include <string_view>

#include "os/file_system.h"

namespace vantrel {

// Whether what a listing or a look found is a folder a walk enters: a link
// or junction never is, whatever it points to.
bool isRealFolder(const FileInfo& info);
// The same for what stands at path, looked at itself.
bool isRealFolder(FileSystem& fs, const std::string& path);
// Whether it is a file itself, neither a folder nor a link at a file's name
// (under Wine a listing shows a symbolic link as the file it points to).
bool isPlainFile(const FileInfo& info);
bool isPlainFile(FileSystem& fs, const std::string& path);
// A path below a walk's top: rel ("" for the top itself) and a name in it.
std::string joinRelative(std::string_view rel, std::string_view name);

// What a visitor wants after an entry: go on (into a real folder too), pass
// over the folder it was told of, or end the walk.
enum class WalkStep { Next, PassOver, Stop };

// An entry met: its path below the top, and what the listing said of it.
using WalkVisitor = std::function<WalkStep(const std::string& rel, const FileInfo& info)>;
// A folder below the top (rel) that could not be listed; Stop ends the walk.
using UnlistedVisitor = std::function<WalkStep(const std::string& rel)>;

// Walks the tree below top, entered only when it is a real folder: visit is
// told of every entry, a real folder's entries right after the folder itself
// unless visit passes it over. A folder that cannot be listed is passed over
// unless unlisted says otherwise. False when a visitor ended the walk.
bool walkTree(FileSystem& fs, const std::string& top, const WalkVisitor& visit,
              const UnlistedVisitor& unlisted = nullptr);

}  // namespace vantrel
