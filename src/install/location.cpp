#include "install/location.h"

#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "install/product.h"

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

std::string extendedFormRefusal(const std::string& canonical) {
    if (winpath::devicePrefixLength(canonical) == 0 && !winpath::hasElementEndingInDotOrSpace(canonical)) {
        if (winpath::hasStreamColon(canonical))
            return fillIn("папку %s можно назвать только с префиксом \\\\?\\ (двоеточие в имени Windows читает "
                          "как поток файла), а из такой папки Windows не запустит Vantrel: укажите папку без "
                          "двоеточия в имени",
                          canonical);
        if (winpath::hasDeviceNameElement(canonical))
            return fillIn("папку %s можно назвать только с префиксом \\\\?\\ (имя устройства: CON, PRN, AUX, NUL, "
                          "COM1–COM9, LPT1–LPT9, также с расширением), а из такой папки Windows не запустит Vantrel: "
                          "укажите папку с другим именем",
                          canonical);
    }
    return fillIn("папку %s можно назвать только с префиксом \\\\?\\ (имя оканчивается точкой или пробелом), "
                  "а из такой папки Windows не запустит Vantrel: укажите папку без точки и пробела в конце имени",
                  canonical);
}

bool fileExists(FileSystem& fs, const std::string& path) { return fs.stat(path).has_value(); }

namespace {

// The recorded folder when it holds one of names; else empty.
std::string recordedHolding(Platform& os, std::initializer_list<const char*> names) {
    auto location = os.registry.readString(product::kUninstallKey, "InstallLocation");
    if (!location || location->empty()) return "";
    // Asked about as Windows reads the recorded text ("C:\\Apps." is C:\\Apps),
    // and returned as stored: every caller brings it to that form itself.
    for (const char* name : names)
        if (fileExists(os.fs, winpath::join({winpath::windowsForm(*location), name}))) return *location;
    return "";
}

}  // namespace

std::string installed(Platform& os) { return recordedHolding(os, {product::kMainExe}); }

std::string recordedInstallation(Platform& os) {
    return recordedHolding(os, {product::kMainExe, product::kUninstallerName});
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
        if (equalFoldAscii(sys, drive)) continue;
        uint64_t free = freeBytes(os, root);
        if (free > bestFree) {
            bestFree = free;
            best = drive;
        }
    }
    return best + "\\" + product::kFolderName;
}

uint64_t freeBytes(Platform& os, const std::string& path) {
    std::string p = winpath::nearestExisting(path, [&](const std::string& q) { return fileExists(os.fs, q); });
    return os.drives.availableBytes(p).value_or(0);
}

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
