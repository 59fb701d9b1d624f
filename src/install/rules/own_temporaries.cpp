/*
 * Decides by key alone whether a name is a writing temporary: the suffix is stripped and what
 * remains is looked up among the installation's names.
 */
#include "install/rules/own_temporaries.h"

#include "core/text.h"
#include "install/rules/writing_names.h"

namespace vantrel {

// Keys are upper case, so the suffix must be too: A.TXT gives A.TXT.NEW.
std::string writingKeyOf(std::string_view key) { return std::string(key) + toUpperAscii(kWritingSuffix); }

std::array<std::string_view, 2> possibleOwners(std::string_view key) {
    if (!endsInWritingSuffix(key)) return {};
    // For A.TXT.1.NEW these are A.TXT.1, then A.TXT.
    return {withoutWritingSuffix(key), withoutNumberedWritingSuffix(key)};
}

// The result points into key, not into names, so key must outlive it.
std::string_view temporaryOwner(std::string_view key, const NameKeys& names) {
    for (std::string_view of : possibleOwners(key))
        if (!of.empty() && names.count(std::string(of))) return of;
    return {};
}

bool isTemporaryOf(const std::string& key, const NameKeys& names, const NameKeys& shipped) {
    return !shipped.count(key) && !temporaryOwner(key, names).empty();
}

NameKeys shippedWritingNames(const std::vector<std::optional<RelativeName>>& names) {
    NameKeys out;
    for (const auto& name : names)
        // A look at each name's last characters settles it for the usual payload: no key is made.
        if (name && endsInWritingSuffix(name->text())) out.insert(name->key());
    return out;
}

bool isStaleTemporary(const RelativeName& name, const NameKeys& shippedWriting) {
    // The empty test comes first, so the usual payload builds no writing key here.
    return !isUserOwned(name) && (shippedWriting.empty() || !shippedWriting.count(writingKeyOf(name.key())));
}

}  // namespace vantrel
