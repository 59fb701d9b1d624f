#include "install/rules/setup_copies.h"

#include <algorithm>

#include "core/file_names.h"
#include "install/rules/product.h"
#include "install/rules/writing_names.h"
#include "install/rules/folder_walk.h"

namespace vantrel {
namespace {

// The suffix of a copy set aside while it ran; its numbers follow the writing names'.
constexpr std::string_view kSetAsideSuffix = ".old";

std::string_view suffixOf(SetupCopy kind) { return kind == SetupCopy::Incoming ? kWritingSuffix : kSetAsideSuffix; }

}  // namespace

std::optional<SetupCopy> setupCopyKind(std::string_view name) {
    const std::string key = fileNameKey(name);
    const std::string base = fileNameKey(product::kUninstallerName);
    if (key == base) return SetupCopy::Installed;
    for (SetupCopy kind : {SetupCopy::Incoming, SetupCopy::SetAside}) {
        const std::string_view suffix = suffixOf(kind);
        if (withoutSuffix(key, suffix) == base || withoutNumberedSuffix(key, suffix) == base) return kind;
    }
    return std::nullopt;
}

std::string setupCopyName(SetupCopy kind, int number) {
    if (kind == SetupCopy::Installed) return product::kUninstallerName;
    return numberedName(product::kUninstallerName, number, suffixOf(kind));
}

std::vector<std::string> setupCopiesIn(FileSystem& fs, const InstallFolder& dir) {
    std::vector<std::string> names;
    auto entries = fs.list(dir.text());
    if (!entries) return names;
    for (const FolderEntry& e : *entries) {
        if (!isPlainFile(e.info) || !setupCopyKind(e.name)) continue;
        // Under Wine a listing shows a symbolic link as the file it points to,
        // and a delete of it takes that file: each of these few names is
        // looked at itself, so that no update or removal takes a link for a copy.
        if (isPlainFile(fs, dir.inside(e.name))) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vantrel
