#include "core/text.h"

#include <cmath>
#include <charconv>

namespace vantrel {
namespace {

// Decodes one code point at s[i], advancing i. Invalid input yields U+FFFD and one byte.
char32_t decodeUtf8(std::string_view s, size_t& i, bool* valid = nullptr) {
    auto bad = [&]() -> char32_t {
        if (valid) *valid = false;
        ++i;
        return 0xFFFD;
    };
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return bad();
    }
    // A sequence cut off by the end of the text is bad byte by byte: a final E2 82 gives two
    // U+FFFD, since i moves by one and 82 cannot start a character.
    if (i + len > s.size()) return bad();
    for (int k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return bad();
        cp = (cp << 6) | (d & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong; so are surrogates and values above U+10FFFF.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad();
    i += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr int kFoldsOutsideAscii = -1;

// The ASCII character that c folds to under Unicode simple case folding, if any.
int asciiFold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return int(c + 32);
    if (c < 0x80) return int(c);
    if (c == 0x017F) return 's';
    if (c == 0x212A) return 'k';
    return kFoldsOutsideAscii;
}

}  // namespace

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = decodeUtf8(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits give D83D, the lower ten DE00.
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        if (u == 0) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    bool valid = true;
    for (size_t i = 0; i < s.size() && valid;) decodeUtf8(s, i, &valid);
    return valid;
}

bool equalFoldAscii(std::string_view text, std::string_view asciiName) {
    size_t i = 0;
    for (char n : asciiName) {
        if (i == text.size()) return false;
        const unsigned char name = static_cast<unsigned char>(n);
        if (name >= 0x80 || asciiFold(decodeUtf8(text, i)) != asciiFold(name)) return false;
    }
    return i == text.size();
}

std::string toUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

bool isUnicodeSpace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string formatWhole(double value) {
    double r = std::nearbyint(value);  // default rounding mode: ties to even
    // Negative zero compares equal to 0, so this assignment drops its sign.
    if (r == 0) r = 0;                 // no "-0"
    // A long long needs at most 20 characters, so to_chars has room. The rounded value must fit
    // long long, because the cast is undefined beyond it.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r)).ptr;
    return std::string(buf, end);
}

std::string formatHex8(uint32_t value) {
    std::string out(8, '0');
    // Fills from the last digit with the lowest four bits first: 0x1F gives "0000001F".
    for (auto it = out.rbegin(); it != out.rend(); ++it, value >>= 4) *it = "0123456789ABCDEF"[value & 0xF];
    return out;
}

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    size_t from = 0;
    while (next != values.end()) {
        size_t best = std::string_view::npos, bestLen = 0;
        for (std::string_view marker : {"%s", "%d", "%.0f"}) {
            size_t at = pattern.find(marker, from);
            // npos is the largest size_t, so a marker that is not found cannot win; among those
            // found the leftmost does.
            if (at < best) {
                best = at;
                bestLen = marker.size();
            }
        }
        if (best == std::string_view::npos) break;
        out += pattern.substr(from, best - from);
        out += *next++;
        // The search resumes in the pattern behind the marker: "%s: %d" with "%d" and "5" gives
        // "%d: 5".
        from = best + bestLen;
    }
    out += pattern.substr(from);
    return out;
}

}  // namespace vantrel
