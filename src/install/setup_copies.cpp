#include "install/setup_copies.h"

#include <algorithm>
#include <set>

#include "core/text.h"
#include "core/winpath.h"
#include "core/zip_reader.h"
#include "install/product.h"

namespace vantrel {
namespace {

constexpr std::string_view kIncomingSuffix = ".new";
constexpr std::string_view kSetAsideSuffix = ".old";

// The manifest's identity, which only this product's setups carry.
bool isThisProductsSetup(ProgramImage& image) {
    auto manifest = image.resource(kResourceManifest, "#1");
    std::string text(manifest.begin(), manifest.end());
    return text.find("name=\"" + std::string(product::kSetupIdentity) + "\"") != std::string::npos;
}

bool isDecimal(std::string_view text) {
    return !text.empty() && text.size() <= 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<SetupCopy> setupCopyKind(std::string_view name) {
    const std::string key = fileNameKey(name);
    const std::string base = fileNameKey(product::kUninstallerName);
    if (key == base) return SetupCopy::Installed;
    if (!key.starts_with(base + ".")) return std::nullopt;
    std::string_view rest = std::string_view(key).substr(base.size());  // ".new", ".N.old"
    SetupCopy kind;
    if (rest.ends_with(toUpperAscii(kIncomingSuffix)))
        kind = SetupCopy::Incoming;
    else if (rest.ends_with(toUpperAscii(kSetAsideSuffix)))
        kind = SetupCopy::SetAside;
    else
        return std::nullopt;
    rest.remove_suffix(kIncomingSuffix.size());
    if (rest.empty()) return kind;
    return rest.front() == '.' && isDecimal(rest.substr(1)) ? std::optional(kind) : std::nullopt;
}

std::string setupCopyName(SetupCopy kind, int number) {
    std::string name = product::kUninstallerName;
    if (kind == SetupCopy::Installed) return name;
    if (number > 0) name += "." + std::to_string(number);
    return name + std::string(kind == SetupCopy::Incoming ? kIncomingSuffix : kSetAsideSuffix);
}

std::vector<std::string> setupCopiesIn(FileSystem& fs, const InstallFolder& dir) {
    std::vector<std::string> names;
    auto entries = fs.list(dir.text());
    if (!entries) return names;
    for (const FolderEntry& e : *entries) {
        if (e.info.isFolder || e.info.isLink || !setupCopyKind(e.name)) continue;
        // Under Wine a listing shows a symbolic link as the file it points to,
        // and a delete of it takes that file: each of these few names is
        // looked at itself, so that no update or removal takes a link for a copy.
        auto info = fs.stat(dir.inside(e.name));
        if (info && !info->isFolder && !info->isLink) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<RelativeName>> setupPayloadFiles(Platform& os, const std::string& path) {
    auto image = os.images.open(path);
    if (!image || !isThisProductsSetup(**image)) return std::nullopt;
    auto archive = ZipArchive::open((*image)->resource(kResourceRcData, "PAYLOAD"));
    if (!archive) return std::nullopt;
    std::vector<RelativeName> files = payloadFiles(*archive);
    // What makes an installation at all; a payload without it is not one of ours.
    for (const RelativeName& name : files)
        if (sameFileName(name.text(), product::kMainExe)) return files;
    return std::nullopt;
}

std::optional<std::vector<RelativeName>> listedFiles(Platform& os, const InstallFolder& dir) {
    std::optional<std::vector<RelativeName>> all;
    std::set<std::string> seen;
    for (const std::string& copy : setupCopiesIn(os.fs, dir)) {
        auto files = setupPayloadFiles(os, dir.inside(copy));
        if (!files) continue;
        if (!all) {
            // The usual folder holds one copy: its list as it is, no keys made.
            all = std::move(files);
            continue;
        }
        if (seen.empty())
            for (const RelativeName& name : *all) seen.insert(name.key());
        for (RelativeName& name : *files)
            if (seen.insert(name.key()).second) all->push_back(std::move(name));
    }
    return all;
}

}  // namespace vantrel
