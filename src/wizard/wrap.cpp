/*
 * Wraps text greedily in UTF-16, the form the measure takes, and returns it in UTF-8. The text is
 * first cut into words, so runs of spaces shrink to one.
 */
#include "wizard/wrap.h"

#include <vector>

#include "core/text.h"

namespace vantrel {
namespace {

std::vector<std::u16string> splitWords(const std::u16string& text) {
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        if (isUnicodeSpace(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no promised content; clearing makes it empty for the next
            // word.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

std::string wrapText(const std::string& text, int32_t limit, const TextMeasure& measure) {
    std::vector<std::u16string> lines;
    std::u16string current;
    for (auto& word : splitWords(toUtf16(text))) {
        if (current.empty()) {
            current = word;
            continue;
        }
        std::u16string candidate = current + u" " + word;
        // With one pixel a character and limit 5, "ab cd ef" gives "ab cd" and "ef".
        if (measure(candidate) > limit) {
            lines.push_back(std::move(current));
            current = word;
        } else {
            current = std::move(candidate);
        }
    }
    // Text without words leaves one empty line here, so the result is "".
    lines.push_back(current);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + fromUtf16(lines[i]);
    return out;
}

}  // namespace vantrel
