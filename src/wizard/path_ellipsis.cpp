/*
 * Tries ever shorter forms of a path and returns the first one the caller's fits accepts, so fits
 * alone defines the width.
 */
#include "wizard/path_ellipsis.h"

#include <string_view>
#include <vector>

#include "core/winpath.h"

namespace vantrel {
namespace {

constexpr std::string_view kEllipsis = "…";

std::vector<std::string_view> elements(std::string_view rest) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        // i runs one past the end to close the last element, and the size test comes first so that
        // rest is not read there. Doubled separators yield no empty element.
        if (i == rest.size() || winpath::isSeparator(rest[i])) {
            if (i > start) parts.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string pathEllipsis(const std::string& path, const std::function<bool(const std::string&)>& fits) {
    if (fits(path)) return path;
    std::string_view view(path);
    std::string volume(view.substr(0, winpath::volumeLength(view)));
    auto parts = elements(view.substr(volume.size()));
    // A path with no elements has nothing to drop and comes back whole, even though it did not
    // fit.
    if (parts.empty()) return path;
    std::string head = volume.empty() ? std::string(kEllipsis) : volume + "\\" + std::string(kEllipsis);
    // Drop elements from the front, keeping at least the last one.
    for (size_t first = 1; first < parts.size(); ++first) {
        std::string candidate = head;
        for (size_t i = first; i < parts.size(); ++i) (candidate += "\\") += parts[i];
        if (fits(candidate)) return candidate;
    }
    // Even the last element alone is too wide: keep its end.
    std::string_view last = parts.back();
    for (size_t cut = 1; cut < last.size(); ++cut) {
        // Cutting here would split a character.
        if (isContinuationByte(last[cut])) continue;
        std::string candidate = std::string(kEllipsis) + std::string(last.substr(cut));
        if (fits(candidate)) return candidate;
    }
    return std::string(kEllipsis);
}

}  // namespace vantrel
