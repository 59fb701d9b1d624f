#pragma once
// Unicode simple lower-casing and simple case folding of every character, from
// tables generated from the Unicode Character Database (tools/gen_case_tables.py).
// The setup compares only against ASCII names (core/text.h: equalFoldAscii);
// the tests use the whole rules as the reference it is held to, and for the
// in-memory registry's case-blind keys.
#include <string>
#include <string_view>

namespace vantrel {

char32_t lowerChar(char32_t c);
char32_t foldChar(char32_t c);

// Unicode simple lower-case mapping of every character.
std::string toLower(std::string_view utf8);
// Unicode simple case folding of every character.
std::string caseFold(std::string_view utf8);
// Equality ignoring case by simple case folding.
bool equalFold(std::string_view a, std::string_view b);

}  // namespace vantrel
