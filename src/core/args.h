#pragma once
// The argument list: look-ups by switch name, and the standard Windows
// splitting and quoting of a command line.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

using Args = std::vector<std::string>;

// True when any element equals name ignoring case (Unicode simple case folding;
// switch names are ASCII).
bool flag(const Args& args, std::string_view name);
// The element after the first one equal to name (ignoring case, as flag does); the
// last element is never taken as a name. Empty when absent.
std::string value(const Args& args, std::string_view name);

// Splits a command line like CommandLineToArgvW: element 0 is the program.
Args splitCommandLine(std::string_view line);
// Quotes one element so that splitting gives it back unchanged.
std::string quoteArg(std::string_view arg);
// All elements, element 0 included, quoted and joined with one space.
std::string buildCommandLine(const Args& argv);

// A decimal integer with an optional sign; anything else gives 0.
long long parseDecimal(std::string_view text);

}  // namespace vantrel
