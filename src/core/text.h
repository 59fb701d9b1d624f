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

// Unicode simple lower-case mapping of every character.
std::string toLower(std::string_view utf8);
// Unicode simple case folding of every character.
std::string caseFold(std::string_view utf8);
// Equality ignoring case by simple case folding.
bool equalFold(std::string_view a, std::string_view b);
// A to Z only: for drive letters.
std::string toUpperAscii(std::string_view s);

char32_t lowerChar(char32_t c);
char32_t foldChar(char32_t c);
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
