#include "install/rules/folder_spelling.h"

#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/product.h"

namespace vantrel {
namespace {

std::string trimSpace(const std::string& s) {
    // Trims Unicode white space at both ends, working on whole UTF-8 characters.
    std::u16string w = toUtf16(s);
    size_t b = 0, e = w.size();
    while (b < e && isUnicodeSpace(w[b])) ++b;
    while (e > b && isUnicodeSpace(w[e - 1])) --e;
    return fromUtf16(w.substr(b, e - b));
}

}  // namespace

std::string canonicalFolder(Platform& os, const std::string& folder) {
    std::string d = winpath::windowsForm(winpath::isAbsolute(folder) ? folder : os.self.absolutePath(folder));
    // Long names for the part that exists, the rest as typed.
    auto exists = [&](const std::string& p) { return fileExists(os.fs, p); };
    std::string existing = winpath::nearestExisting(d, exists);
    if (!exists(existing)) return d;
    auto longName = os.fs.longName(existing);
    return longName ? winpath::join({*longName, winpath::relativeInside(existing, d).value_or("")}) : d;
}

bool isNamedOnlyInExtendedForm(const std::string& canonical) {
    // Either still in the device form, or turned into an ordinary-looking
    // spelling whose element keeps its dot or space (the long name of the
    // part that exists, joined to the rest as typed): Windows reads that as
    // another folder.
    // A device's name (C:\\Apps\\CON, aux.txt) or a stream's spelling
    // (C:\\Apps\\VT:stream) is the same: in an ordinary path Windows opens the
    // device or the stream, so the application started from such a folder
    // would work in another one.
    return winpath::devicePrefixLength(canonical) > 0 || winpath::hasElementEndingInDotOrSpace(canonical) ||
           winpath::hasDeviceNameElement(canonical) || winpath::hasStreamColon(canonical);
}

bool fileExists(FileSystem& fs, const std::string& path) { return fs.stat(path).has_value(); }

std::string targetDir(Platform& os, const std::string& folder) {
    // Every rule below looks at the disk: it must see the folder Windows will
    // use, not the typed spelling ("D:\\Games." is D:\\Games, which may hold
    // the user's own files).
    std::string d = winpath::windowsForm(winpath::clean(trimSpace(folder)));
    // A root always gets the product folder, whatever it holds: an
    // installation spread over a drive's root could never be removed.
    if (winpath::isRoot(d)) return winpath::join({d, product::kFolderName});
    for (const char* marker : product::kInstallationMarkers)
        if (fileExists(os.fs, winpath::join({d, marker}))) return d;
    auto entries = os.fs.list(d);
    bool empty = !entries || entries->empty();
    if (empty) return d;
    if (sameFileName(winpath::lastElement(d), product::kFolderName)) return d;
    return winpath::join({d, product::kFolderName});
}

}  // namespace vantrel
