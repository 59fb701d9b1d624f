#include "install/location.h"

#include "core/text.h"
#include "core/winpath.h"
#include "install/product.h"

namespace vantrel {
namespace {

const char* const kMarkers[] = {"Vantrel.exe", "config\\settings.env", "data\\logs\\launcher.log",
                                "runtime\\state.json"};

std::string trimSpace(const std::string& s) {
    // Trims Unicode white space at both ends, working on whole UTF-8 characters.
    std::u16string w = toUtf16(s);
    size_t b = 0, e = w.size();
    while (b < e && isUnicodeSpace(w[b])) ++b;
    while (e > b && isUnicodeSpace(w[e - 1])) --e;
    return fromUtf16(w.substr(b, e - b));
}

// Elements that end in dots or spaces lose them, as Windows drops them when it
// opens an ordinary path; elements that are nothing else vanish.
std::string withoutTrailingDotsAndSpaces(const std::string& path) {
    size_t volume = winpath::volumeLength(path);
    std::string out = path.substr(0, volume);
    std::string element;
    auto flush = [&] {
        while (!element.empty() && (element.back() == '.' || element.back() == ' ')) element.pop_back();
        if (!element.empty()) (out += '\\') += element;
        element.clear();
    };
    for (size_t i = volume; i < path.size(); ++i) {
        if (winpath::isSeparator(path[i]))
            flush();
        else
            element += path[i];
    }
    flush();
    return winpath::clean(out.size() == volume ? out + "\\" : out);
}

}  // namespace

std::string canonicalFolder(Platform& os, const std::string& folder) {
    std::string d = winpath::isAbsolute(folder) ? folder : os.self.absolutePath(folder);
    std::string ordinary = winpath::ordinaryPath(d);
    // \\?\C:\x. names a folder that really ends in a dot: only its own form reaches it.
    if (ordinary != d && winpath::hasElementEndingInDotOrSpace(ordinary)) return winpath::clean(d);
    d = withoutTrailingDotsAndSpaces(ordinary);
    // Long names for the part that exists, the rest as typed.
    std::string existing = d, rest;
    while (!fileExists(os.fs, existing)) {
        std::string up = winpath::parent(existing);
        if (up == existing) return d;
        rest = rest.empty() ? winpath::lastElement(existing) : winpath::lastElement(existing) + "\\" + rest;
        existing = up;
    }
    auto longName = os.fs.longName(existing);
    return longName ? winpath::join({*longName, rest}) : d;
}

bool fileExists(FileSystem& fs, const std::string& path) { return fs.stat(path).has_value(); }

std::string installed(Platform& os) {
    auto location = os.registry.readString(product::kUninstallKey, "InstallLocation");
    if (!location || location->empty()) return "";
    if (!fileExists(os.fs, winpath::join({*location, product::kMainExe}))) return "";
    return *location;
}

std::string defaultDir(Platform& os) {
    if (std::string dir = installed(os); !dir.empty()) return dir;
    std::string sys = toUpperAscii(os.env.variable("SystemDrive"));
    if (sys.empty()) sys = "C:";
    uint32_t mask = os.drives.logicalDrives();
    std::string best = sys;
    uint64_t bestFree = 0;
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        std::string drive = std::string(1, char('A' + i)) + ":";
        std::string root = drive + "\\";
        if (os.drives.driveType(root) != kDriveFixed) continue;
        if (equalFold(drive, sys)) continue;
        uint64_t free = freeBytes(os, root);
        if (free > bestFree) {
            bestFree = free;
            best = drive;
        }
    }
    return best + "\\" + product::kFolderName;
}

uint64_t freeBytes(Platform& os, const std::string& path) {
    std::string p = path;
    while (!p.empty() && !fileExists(os.fs, p)) {
        std::string up = winpath::parent(p);
        if (up == p) break;
        p = up;
    }
    return os.drives.availableBytes(p).value_or(0);
}

std::string targetDir(Platform& os, const std::string& folder) {
    std::string d = winpath::clean(trimSpace(folder));
    // A root always gets the product folder, whatever it holds: an
    // installation spread over a drive's root could never be removed.
    if (winpath::isRoot(d)) return winpath::join({d, product::kFolderName});
    for (const char* marker : kMarkers)
        if (fileExists(os.fs, winpath::join({d, marker}))) return d;
    auto entries = os.fs.list(d);
    bool empty = !entries || entries->empty();
    if (empty) return d;
    if (equalFold(winpath::lastElement(d), product::kFolderName)) return d;
    return winpath::join({d, product::kFolderName});
}

}  // namespace vantrel
