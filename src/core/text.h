#pragma once
// Text helpers: UTF-8 inside the program, UTF-16 only at the Windows boundary,
// Unicode case rules, and the few number formats the messages use.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantrel {

// UTF-8 -> UTF-16. Invalid sequences become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// UTF-16 -> UTF-8, stopping at the first NUL unit. Lone surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view utf16);
bool isValidUtf8(std::string_view bytes);

// Equality ignoring case by Unicode simple case folding, of any text with a
// name written in ASCII (a switch name, a drive): exactly what comparing the
// folded forms of both gives, without a folding table, since against ASCII
// only three kinds of character can match: the letter itself in either case,
// U+017F LATIN SMALL LETTER LONG S (folds to s) and U+212A KELVIN SIGN (folds
// to k). A byte of asciiName outside ASCII matches nothing.
bool equalFoldAscii(std::string_view text, std::string_view asciiName);
// A to Z only: for drive letters.
std::string toUpperAscii(std::string_view s);

bool isUnicodeSpace(char32_t c);

// A number with no decimal places: nearest whole number, exact halves to the even neighbour.
std::string formatWhole(double value);
// A 32-bit value as eight upper-case hexadecimal digits.
std::string formatHex8(uint32_t value);

// Fills the "%s", "%d" and "%.0f" markers of a message template with the values
// in order, in one pass: a value is never searched for markers, so a folder
// named "%d" stays as it is. Markers without a value stay; spare values are dropped.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);
inline std::string fillIn(std::string_view pattern, std::string_view value) { return fillIn(pattern, {value}); }

}  // namespace vantrel
