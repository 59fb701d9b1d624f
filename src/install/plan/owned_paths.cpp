#include "install/plan/owned_paths.h"

#include <algorithm>
#include <set>

#include "install/rules/product.h"
#include "install/rules/setup_copies.h"

namespace vantrel {
namespace {

class OwnedPathCollector {
public:
    explicit OwnedPathCollector(const InstallFolder& dir) : dir_(dir) {}
    void add(const RelativeName& name, bool tree) {
        if (!seen_.insert(name.key()).second) return;
        paths_.push_back({dir_.inside(name), tree, name});
    }
    // The product's own paths: "data/" is a tree.
    void add(std::string_view productPath) {
        const bool tree = productPath.back() == '/';
        add(*RelativeName::of(productPath), tree);
    }
    std::vector<OwnedPath> take() { return std::move(paths_); }

private:
    const InstallFolder& dir_;
    std::set<std::string> seen_;
    std::vector<OwnedPath> paths_;
};

}  // namespace

std::vector<OwnedPath> ownedEntries(const std::vector<RelativeName>& shipped, const InstallFolder& dir, bool keepData,
                                    const std::vector<std::string>& setupCopies) {
    OwnedPathCollector collector(dir);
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
    std::stable_sort(owned.begin(), owned.end(), [&](const OwnedPath& a, const OwnedPath& b) { return rank(a) < rank(b); });
    return owned;
}

}  // namespace vantrel
