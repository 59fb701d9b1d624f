/*
 * Turns a name into a key by upper-casing it, so that two names can be compared as plain strings.
 * Names outside ASCII go to UTF-16, through the table unit by unit, and back to UTF-8.
 */
#include "core/file_names.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"

namespace vantrel {
namespace {

struct UpcasePair {
    char16_t unit, upper;
};

constexpr UpcasePair kUpcase[] = {
#include "core/upcase_table.inc"
};

}  // namespace

char16_t upcaseUnit(char16_t unit) {
    if (unit < 0x80) return (unit >= 'a' && unit <= 'z') ? char16_t(unit - 32) : unit;
    // The binary search needs kUpcase sorted by unit, ascending. lower_bound may stop at a larger
    // unit, hence the equality check; a unit without an entry comes back unchanged.
    auto it = std::lower_bound(std::begin(kUpcase), std::end(kUpcase), unit,
                               [](const UpcasePair& p, char16_t u) { return p.unit < u; });
    return (it != std::end(kUpcase) && it->unit == unit) ? it->upper : unit;
}

std::string fileNameKey(std::string_view utf8) {
    // Plain ASCII, by far the most common name, needs no conversion.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string key(utf8);
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return key;
    }
    std::u16string units = toUtf16(utf8);
    for (char16_t& u : units) u = upcaseUnit(u);
    return fromUtf16(units);
}

bool sameFileName(std::string_view a, std::string_view b) { return fileNameKey(a) == fileNameKey(b); }

}  // namespace vantrel
