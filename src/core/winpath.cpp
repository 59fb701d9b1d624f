#include "core/winpath.h"

#include <vector>

#include "core/file_names.h"

namespace vantrel::winpath {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The elements "." and ".." match too, so windowsForm cleans the path before asking.
bool hasElementEndingInDotOrSpace(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i)
        if ((path[i] == '.' || path[i] == ' ') && (i + 1 == path.size() || isSeparator(path[i + 1]))) return true;
    return false;
}

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDeviceName(std::string_view element) {
    // The name before the first dot, spaces before that dot ignored ("CON .txt").
    std::string_view base = element.substr(0, element.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    auto upper = [](std::string_view t) {
        std::string u(t);
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return u;
    };
    const std::string name = upper(base);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL") return true;
    if (name.size() < 4 || (name.substr(0, 3) != "COM" && name.substr(0, 3) != "LPT")) return false;
    const std::string_view digit = std::string_view(name).substr(3);
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";  // ¹ ² ³ in UTF-8
}

std::string toBackslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A drive's volume is exactly two characters, so a longer one is a share or a device.
bool isShare(std::string_view path) {
    size_t v = volumeLength(path);
    return v > 2;
}

}  // namespace

bool hasDeviceNameElement(std::string_view path) {
    for (size_t start = 0; start <= path.size();) {
        size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (end > start && isDeviceName(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

bool hasStreamColon(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == ':' && !(i == 1 && isLetter(path[0]))) return true;
    return false;
}

// Length of a device prefix \\?\ or \\.\ (either separator), else 0.
size_t devicePrefixLength(std::string_view p) {
    if (p.size() >= 4 && isSeparator(p[0]) && isSeparator(p[1]) && (p[2] == '?' || p[2] == '.') && isSeparator(p[3]))
        return 4;
    return 0;
}

namespace {

// End of the element that starts at i.
size_t elementEnd(std::string_view p, size_t i) {
    while (i < p.size() && !isSeparator(p[i])) ++i;
    return i;
}

// Setting bit 0x20 lower-cases an ASCII letter, so "unc" and "UNC" both match.
bool isUncElement(std::string_view e) {
    return e.size() == 3 && (e[0] | 0x20) == 'u' && (e[1] | 0x20) == 'n' && (e[2] | 0x20) == 'c';
}

}  // namespace

size_t volumeLength(std::string_view p) {
    if (size_t prefix = devicePrefixLength(p)) {
        // The device prefix and the device it names are the volume: \\?\C:,
        // \\?\UNC\host\share, \\?\unix, \\.\PhysicalDrive0. Nothing after it is
        // ever cleaned away, so such a path stays absolute.
        size_t end = elementEnd(p, prefix);
        // With UNC the volume runs on through host and share; for \\?\C:\x it ends after the
        // colon, at 6.
        if (isUncElement(p.substr(prefix, end - prefix)) && end < p.size()) {
            end = elementEnd(p, end + 1);               // host
            if (end < p.size()) end = elementEnd(p, end + 1);  // share
        }
        return end;
    }
    if (p.size() >= 2 && p[1] == ':' && isLetter(p[0])) return 2;
    // \\host\share: two separators, a host, one separator, a share name.
    size_t n = p.size();
    // The shortest share is \\a\b, five characters. \\host\share\x gives 12, the end of the share
    // name.
    if (n >= 5 && isSeparator(p[0]) && isSeparator(p[1]) && !isSeparator(p[2]) && p[2] != '.') {
        for (size_t i = 3; i + 1 < n; ++i) {
            if (!isSeparator(p[i])) continue;
            ++i;
            // An empty share name or one that starts with a dot makes this no share, and the path
            // counts as merely rooted.
            if (isSeparator(p[i]) || p[i] == '.') return 0;
            while (i < n && !isSeparator(p[i])) ++i;
            return i;
        }
    }
    return 0;
}

// Rebuilds the part behind the volume element by element: r reads, out grows, and dotdot marks the
// length below which ".." may not cut. For C:\a\.\b\..\c, out goes "\a", "\a\b", back to "\a",
// then "\a\c", and the volume is put in front again.
std::string clean(std::string_view original) {
    size_t volLen = volumeLength(original);
    std::string_view path = original.substr(volLen);
    if (path.empty()) {
        if (volLen > 2) return toBackslashes(std::string(original));  // a bare share
        // "D:" alone means the current folder of that drive, so it becomes "D:." and not the root;
        // an empty path becomes ".".
        return std::string(original) + ".";
    }
    const bool rooted = isSeparator(path[0]);
    const size_t n = path.size();
    std::string out;
    size_t r = 0, dotdot = 0;
    if (rooted) {
        out += '\\';
        r = dotdot = 1;
    }
    while (r < n) {
        if (isSeparator(path[r])) {
            ++r;
        } else if (path[r] == '.' && (r + 1 == n || isSeparator(path[r + 1]))) {
            // A dot at the very end is taken by this branch, so the next one can read path[r + 1]
            // without a check.
            ++r;
        } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || isSeparator(path[r + 2]))) {
            r += 2;
            // Cuts the last element together with its separator. At a root there is nothing to cut
            // and ".." is dropped.
            if (out.size() > dotdot) {
                size_t w = out.size() - 1;
                while (w > dotdot && out[w] != '\\') --w;
                out.resize(w);
            } else if (!rooted) {
                // A relative path keeps a ".." that leads above its start, and moving dotdot
                // behind it stops a later ".." from removing it: "..\..\a" stays whole.
                if (!out.empty()) out += '\\';
                out += "..";
                dotdot = out.size();
            }
        } else {
            if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out += '\\';
            for (; r < n && !isSeparator(path[r]); ++r) out += path[r];
        }
    }
    if (out.empty()) out = ".";
    return toBackslashes(std::string(original.substr(0, volLen))) + out;
}

std::string join(std::initializer_list<std::string_view> parts) {
    std::vector<std::string_view> elems;
    for (auto p : parts)
        if (!p.empty()) elems.push_back(p);
    if (elems.empty()) return "";
    std::string joined(elems[0]);
    bool bareDrive = elems[0].size() == 2 && elems[0][1] == ':';
    for (size_t i = 1; i < elems.size(); ++i) {
        // A separator after a bare drive would change the meaning: "D:" and "x" join to the
        // drive-relative "D:x", not to "D:\x".
        if (!(i == 1 && bareDrive)) joined += '\\';
        joined += elems[i];
    }
    std::string result = clean(joined);
    // Two relative parts must never add up to a share path.
    if (isShare(result) && !isShare(clean(elems[0]))) {
        std::string head = clean(elems[0]);
        std::string tail(elems.size() > 1 ? joined.substr(elems[0].size()) : "");
        tail = clean(tail);
        while (!tail.empty() && tail[0] == '\\') tail.erase(0, 1);
        return head.back() == '\\' ? head + tail : head + "\\" + tail;
    }
    return result;
}

// Cuts behind the last separator and cleans what remains, so "C:\a\b" gives "C:\a". With a
// trailing separator the cut falls at the end, and "C:\a\b\" gives "C:\a\b"; clean the path first
// to climb a level.
std::string parent(std::string_view path) {
    size_t vol = volumeLength(path);
    size_t i = path.size();
    while (i > vol && !isSeparator(path[i - 1])) --i;
    std::string dir = clean(path.substr(vol, i - vol));
    // For a bare share the rest is empty and clean makes it "."; the share is returned without
    // that dot, and so is its own parent.
    if (dir == "." && vol > 2) return toBackslashes(std::string(path.substr(0, vol)));
    return toBackslashes(std::string(path.substr(0, vol))) + dir;
}

std::string lastElement(std::string_view path) {
    if (path.empty()) return ".";
    while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
    path.remove_prefix(volumeLength(path));
    size_t i = path.size();
    while (i > 0 && !isSeparator(path[i - 1])) --i;
    path.remove_prefix(i);
    if (path.empty()) return "\\";
    return std::string(path);
}

// Compares text, so the path should be cleaned: "D:/" has the parent "D:\" and does not match.
bool isRoot(std::string_view path) { return parent(path) == path; }

std::string extendedLengthPath(std::string_view path) {
    if (devicePrefixLength(path)) return toBackslashes(std::string(path));
    if (!isAbsolute(path)) return std::string(path);
    std::string cleaned = clean(path);
    if (volumeLength(cleaned) == 2) return "\\\\?\\" + cleaned;
    // An absolute path that is not on a drive is a share here; substr(2) drops its two leading
    // backslashes.
    return "\\\\?\\UNC\\" + cleaned.substr(2);
}

std::string ordinaryPath(std::string_view path) {
    size_t prefix = devicePrefixLength(path);
    if (!prefix || path[2] != '?') return std::string(path);
    std::string rest = toBackslashes(std::string(path.substr(prefix)));
    if (rest.size() >= 3 && isLetter(rest[0]) && rest[1] == ':' && rest[2] == '\\') return rest;
    // A bare "C:" would mean the drive's current folder, so the root's separator is added.
    if (rest.size() == 2 && isLetter(rest[0]) && rest[1] == ':') return rest + "\\";
    size_t end = elementEnd(rest, 0);
    // rest is "UNC\host\share"; from end on it is "\host\share", and one more backslash makes the
    // share path.
    if (isUncElement(std::string_view(rest).substr(0, end)) && end < rest.size()) return "\\" + rest.substr(end);
    return std::string(path);
}

namespace {

std::string withoutTrailingDotsAndSpaces(std::string_view path) {
    size_t volume = volumeLength(path);
    std::string out = toBackslashes(std::string(path.substr(0, volume)));
    std::string element;
    auto flush = [&] {
        while (!element.empty() && (element.back() == '.' || element.back() == ' ')) element.pop_back();
        // Puts a separator before the element, even the first; the erasures at the end take back
        // the one a relative or drive-relative path did not have.
        if (!element.empty()) (out += '\\') += element;
        element.clear();
    };
    const bool rooted = volume < path.size() && isSeparator(path[volume]);
    for (size_t i = volume; i < path.size(); ++i) {
        if (isSeparator(path[i]))
            flush();
        else
            element += path[i];
    }
    flush();
    if (out.size() == volume) return clean(rooted || volume ? out + "\\" : ".");
    // A relative path keeps no leading separator it never had.
    if (!rooted && volume == 0) out.erase(0, 1);
    // "D:x" was built as "D:\x"; dropping the character at 2 keeps it drive-relative.
    if (!rooted && volume == 2) out.erase(2, 1);
    return clean(out);
}

}  // namespace

std::string windowsForm(std::string_view path) {
    std::string cleaned = clean(path);
    std::string ordinary = ordinaryPath(cleaned);
    // Dropping the prefix would let Windows strip the dot: \\?\C:\data. must not turn into
    // C:\data.
    if (ordinary != cleaned && hasElementEndingInDotOrSpace(ordinary)) return cleaned;
    return withoutTrailingDotsAndSpaces(ordinary);
}

std::optional<std::string> relativeInside(std::string_view folder, std::string_view path) {
    std::string base = clean(folder), full = clean(path);
    if (!base.empty() && base.back() == '\\') base.pop_back();  // a root: C:\\ is C: plus its separator
    // The separator must follow the base directly: C:\Appsx is not inside C:\Apps, and C:\Apps
    // itself is too short.
    if (full.size() <= base.size() + 1 || full[base.size()] != '\\') return std::nullopt;
    if (!sameFileName(std::string_view(full).substr(0, base.size()), base)) return std::nullopt;
    return full.substr(base.size() + 1);
}

bool isInside(std::string_view folder, std::string_view path) { return relativeInside(folder, path).has_value(); }

std::string nearestExisting(std::string_view path, const std::function<bool(const std::string&)>& exists) {
    std::string p(path);
    while (!p.empty() && !exists(p)) {
        std::string up = parent(p);
        // A root is its own parent, so without this stop the loop would not end when even the root
        // does not exist.
        if (up == p) break;
        p = std::move(up);
    }
    return p;
}

bool isAbsoluteOnDrive(std::string_view path) {
    std::string ordinary = ordinaryPath(path);
    return volumeLength(ordinary) == 2 && isAbsolute(ordinary);
}

bool isAbsolute(std::string_view path) {
    size_t vol = volumeLength(path);
    if (vol == 0) return false;
    if (vol > 2) return true;
    // "D:x" has a volume but depends on the drive's current folder; the separator makes the path
    // absolute.
    return path.size() > 2 && isSeparator(path[2]);
}

}  // namespace vantrel::winpath
