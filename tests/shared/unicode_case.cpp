#include "unicode_case.h"

#include "core/text.h"

namespace vantrel {
namespace {

// Code points of UTF-8 text, through the product's own decoding (invalid
// sequences become U+FFFD there).
std::u32string codePoints(std::string_view utf8) {
    const std::u16string units = toUtf16(utf8);
    std::u32string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
        out += u;
    }
    return out;
}

std::string utf8Of(const std::u32string& points) {
    std::string out;
    for (char32_t c : points) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

template <class Map>
std::string mapChars(std::string_view utf8, Map map) {
    std::u32string points = codePoints(utf8);
    for (char32_t& c : points) c = map(c);
    return utf8Of(points);
}

}  // namespace

std::string toLower(std::string_view utf8) { return mapChars(utf8, lowerChar); }
std::string caseFold(std::string_view utf8) { return mapChars(utf8, foldChar); }

bool equalFold(std::string_view a, std::string_view b) {
    const std::u32string x = codePoints(a), y = codePoints(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (foldChar(x[i]) != foldChar(y[i])) return false;
    return true;
}

}  // namespace vantrel
