#pragma once
// File names as the file system compares them: each UTF-16 unit upper-cased
// alone through the NT upcase table (the one NTFS keeps as $UpCase), nothing
// else. That is not Unicode's case folding: KELVIN SIGN and "k", "ß" and "ẞ",
// dotless "ı" and "I" are different names on disk, and a rule that took them
// for one would skip, keep or remove the wrong file. Every comparison of file
// or folder names in the program goes through here.
#include <string>
#include <string_view>

namespace vantrel {

// One UTF-16 unit as the upcase table has it; surrogates stay as they are.
char16_t upcaseUnit(char16_t unit);
// The name (UTF-8) with every unit upper-cased: two names are one name on
// disk exactly when their keys are equal. Fit for sets and maps.
std::string fileNameKey(std::string_view utf8);
bool sameFileName(std::string_view a, std::string_view b);

}  // namespace vantrel
