#include "install/detect/release_lists.h"

#include <set>

#include "core/zip_reader.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

// The manifest's identity, which only this product's setups carry.
bool isThisProductsSetup(ProgramImage& image) {
    auto manifest = image.resource(kResourceManifest, "#1");
    std::string text(manifest.begin(), manifest.end());
    return text.find("name=\"" + std::string(product::kSetupIdentity) + "\"") != std::string::npos;
}

}  // namespace

std::optional<SetupPayload> SetupPayload::open(Platform& os, const std::string& path) {
    auto image = os.images.open(path);
    if (!image || !isThisProductsSetup(**image)) return std::nullopt;
    auto archive = ZipArchive::open((*image)->resource(kResourceRcData, "PAYLOAD"));
    if (!archive) return std::nullopt;
    SetupPayload payload(std::move(*image), std::move(*archive));
    // What makes an installation at all; a payload without it is not one of ours.
    for (size_t i = 0; i < payload.names_.size(); ++i)
        if (payload.names_[i] && !payload.entries()[i].isFolder() &&
            sameFileName(payload.names_[i]->text(), product::kMainExe))
            return payload;
    return std::nullopt;
}

std::optional<std::vector<RelativeName>> setupPayloadFiles(Platform& os, const std::string& path) {
    auto payload = SetupPayload::open(os, path);
    if (!payload) return std::nullopt;
    std::vector<RelativeName> files;
    files.reserve(payload->entries().size());  // a list of 20,000 names is not grown by doubling
    for (size_t i = 0; i < payload->entries().size(); ++i)
        if (payload->names()[i] && !payload->entries()[i].isFolder()) files.push_back(std::move(*payload->names()[i]));
    return files;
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
