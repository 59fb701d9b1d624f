#include "install/plan/owned_paths.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

// Each path once, the first time it was added: two names of one file (A.txt
// and a.txt) are one path. The repeats are found once all are in, by a
// sorted list of the keys' hashes, rather than by a set of the keys as they
// come: for a release of 20,000 files that set held as many strings again
// as the paths themselves, all through the collection.
class OwnedPathCollector {
public:
    OwnedPathCollector(const InstallFolder& dir, size_t expected) : dir_(dir) { paths_.reserve(expected); }
    void add(const RelativeName& name, bool tree) { paths_.push_back({dir_.inside(name), tree, name}); }
    // The product's own paths: "data/" is a tree.
    void add(std::string_view productPath) {
        const bool tree = productPath.back() == '/';
        add(*RelativeName::of(productPath), tree);
    }
    std::vector<OwnedPath> take() {
        const std::vector<bool> repeats = repeatedKeys();
        size_t kept = 0;
        for (size_t i = 0; i < paths_.size(); ++i) {
            if (repeats[i]) continue;
            if (kept != i) paths_[kept] = std::move(paths_[i]);
            ++kept;
        }
        paths_.erase(paths_.begin() + ptrdiff_t(kept), paths_.end());
        return std::move(paths_);
    }

private:
    // For each path, whether an earlier one has its key. Paths whose hashes
    // differ have different keys; only those of one hash are compared.
    std::vector<bool> repeatedKeys() const {
        std::vector<std::pair<size_t, size_t>> byHash;  // a key's hash, the path's place
        byHash.reserve(paths_.size());
        for (size_t i = 0; i < paths_.size(); ++i) byHash.emplace_back(std::hash<std::string>{}(paths_[i].name.key()), i);
        std::sort(byHash.begin(), byHash.end());  // one hash's paths in the order they were added
        std::vector<bool> repeats(paths_.size());
        size_t end = 0;
        for (size_t first = 0; first < byHash.size(); first = end) {
            end = first + 1;
            while (end < byHash.size() && byHash[end].first == byHash[first].first) ++end;
            // One hash, nearly always one path; else each is compared with those added before it.
            for (size_t j = first + 1; j < end; ++j) {
                const size_t later = byHash[j].second;
                for (size_t k = first; k < j && !repeats[later]; ++k)
                    repeats[later] = !repeats[byHash[k].second] && paths_[byHash[k].second].name.sameAs(paths_[later].name);
            }
        }
        return repeats;
    }

    const InstallFolder& dir_;
    std::vector<OwnedPath> paths_;
};

}  // namespace

std::vector<OwnedPath> ownedEntries(const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                                    const std::vector<std::string>& setupCopies) {
    const size_t fixedNames = std::size(product::kUpdaterFiles) + std::size(product::kUserOwned) + 1;
    OwnedPathCollector collector(dir, shipped.size() + fixedNames + setupCopies.size());
    for (const RelativeName& name : shipped)
        if (!keepData || !isUserOwned(name)) collector.add(name, false);
    for (const char* name : product::kUpdaterFiles) collector.add(name);
    if (!keepData)
        for (std::string_view name : product::kUserOwned) collector.add(name);
    for (const std::string& name : setupCopies) collector.add(name);
    collector.add(product::kUninstallerName);
    std::vector<OwnedPath> owned = collector.take();
    // What finds the installation goes last, so that a removal killed
    // half-way can be run again from Windows' list of programs: Vantrel.exe
    // (which makes a folder an installation), then the setup copies (the
    // lists of what belongs to it), uninstall.exe (what that list starts)
    // the very last.
    auto rank = [](const OwnedPath& p) {
        if (p.name.text().find('\\') != std::string::npos) return 0;
        if (sameFileName(p.name.text(), product::kMainExe)) return 1;
        auto copy = setupCopyKind(p.name.text());
        return !copy ? 0 : *copy == SetupCopy::Installed ? 3 : 2;
    };
    // Nearly every path has rank 0: the few others are set apart, in the
    // order they were added, and put back after the rest, rank by rank.
    std::vector<std::pair<size_t, size_t>> apart;  // a path's place, its rank
    for (size_t i = 0; i < owned.size(); ++i)
        if (const size_t r = size_t(rank(owned[i])); r != 0) apart.emplace_back(i, r);
    std::vector<OwnedPath> last;
    for (size_t r = 1; r <= 3; ++r)
        for (const auto& [i, pathRank] : apart)
            if (pathRank == r) last.push_back(std::move(owned[i]));
    size_t kept = 0, next = 0;
    for (size_t i = 0; i < owned.size(); ++i) {
        if (next < apart.size() && apart[next].first == i) {
            ++next;
            continue;
        }
        if (kept != i) owned[kept] = std::move(owned[i]);
        ++kept;
    }
    owned.erase(owned.begin() + ptrdiff_t(kept), owned.end());
    for (OwnedPath& p : last) owned.push_back(std::move(p));
    return owned;
}

}  // namespace vantrel
