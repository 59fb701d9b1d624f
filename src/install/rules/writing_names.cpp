#include "install/rules/writing_names.h"

#include "core/text.h"

namespace vantrel {

std::string numberedName(std::string_view name, int n, std::string_view suffix) {
    std::string out(name);
    if (n > 0) out += "." + std::to_string(n);
    return out += suffix;
}

std::string_view withoutSuffix(std::string_view name, std::string_view suffix) {
    if (name.size() <= suffix.size() || toUpperAscii(name.substr(name.size() - suffix.size())) != toUpperAscii(suffix))
        return {};
    return name.substr(0, name.size() - suffix.size());
}

std::string_view withoutNumberedSuffix(std::string_view name, std::string_view suffix) {
    std::string_view rest = withoutSuffix(name, suffix);  // NAME.N
    size_t digits = 0;
    while (digits < rest.size() && rest[rest.size() - 1 - digits] >= '0' && rest[rest.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 4 || digits + 2 > rest.size() || rest[rest.size() - 1 - digits] != '.') return {};
    return rest.substr(0, rest.size() - 1 - digits);
}

}  // namespace vantrel
