#pragma once
// Word wrapping for the description: greedy, words never break.
#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

// Width in pixels of a text in the current font.
using TextMeasure = std::function<int32_t(const std::u16string&)>;

// Lines joined by CR LF; a line may be as wide as limit, a lone word wider.
std::string wrapText(const std::string& text, int32_t limit, const TextMeasure& measure);

}  // namespace vantrel
