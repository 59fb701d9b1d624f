#include "core/file_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/text.h"

namespace vantrel {
namespace {

// The NT upcase table's changes as runs of units at one spacing with one
// offset: 154 runs of 6 bytes instead of 1,163 pairs of 4 (a fifth of the
// bytes), and a shorter search. A unit inside a run's span but off its
// spacing is unchanged.
struct UpcaseRun {
    char16_t first;
    uint8_t count, step;
    char16_t offset;
};

constexpr UpcaseRun kUpcase[] = {
#include "core/upcase_runs.inc"
};

}  // namespace

char16_t upcaseUnit(char16_t unit) {
    if (unit < 0x80) return (unit >= 'a' && unit <= 'z') ? char16_t(unit - 32) : unit;
    // The last run that starts at or before the unit.
    auto after = std::upper_bound(std::begin(kUpcase), std::end(kUpcase), unit,
                                  [](char16_t u, const UpcaseRun& r) { return u < r.first; });
    if (after == std::begin(kUpcase)) return unit;
    const UpcaseRun& run = *(after - 1);
    const unsigned from = unit - run.first;
    if (from % run.step != 0 || from / run.step >= run.count) return unit;
    return char16_t(unit + run.offset);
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
