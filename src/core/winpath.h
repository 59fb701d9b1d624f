#pragma once
// Lexical Windows path rules: both \ and / separate, a path may start with a
// drive (D:) or a share (\\host\share). Nothing is resolved on disk.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::winpath {

bool isSeparator(char c);
// Whether an element ends in a dot or a space: Windows drops those from an
// ordinary path, so "data." and "data " name "data".
bool hasElementEndingInDotOrSpace(std::string_view path);
// Whether an element is a device's name (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, the digits also as ¹ ² ³), in any case, with or without an
// extension ("aux.txt"): Windows opens the device for such a name in an
// ordinary path, never a file or folder.
bool hasDeviceNameElement(std::string_view path);
// Whether a colon stands anywhere but right after a leading drive letter:
// Windows reads "C:\\x:stream" and "C:\\x::$DATA" as a file's stream.
bool hasStreamColon(std::string_view path);
// Length of the leading volume: 2 for "D:", the whole \\host\share for a share,
// the device prefix with its device for \\?\C:, \\?\UNC\host\share, \\.\X; else 0.
size_t volumeLength(std::string_view path);
size_t devicePrefixLength(std::string_view path);

std::string clean(std::string_view path);
std::string join(std::initializer_list<std::string_view> parts);
std::string parent(std::string_view path);
std::string lastElement(std::string_view path);
// A root is its own parent: D:\, \\host\share, and ".".
bool isRoot(std::string_view path);
// True for D:\..., \\host\share\... and device (\\?\..., \\.\...) paths.
bool isAbsolute(std::string_view path);
// What lies below folder on the way to path ("C:\\Apps", "c:\\APPS\\x\\y.txt" gives
// "x\\y.txt"), names compared as the file system compares them, both
// cleaned first; nullopt when path is the folder itself or outside it. Only
// the text is compared: an alias or a link on the way is the caller's to resolve.
std::optional<std::string> relativeInside(std::string_view folder, std::string_view path);
bool isInside(std::string_view folder, std::string_view path);
// The path itself or its nearest ancestor for which exists is true; the root
// (which may not exist either) when none is.
std::string nearestExisting(std::string_view path, const std::function<bool(const std::string&)>& exists);
// True for a full path on a drive letter: D:\\... (or \\?\\D:\\...). Not for a
// share, a drive-relative D:x or a relative path.
bool isAbsoluteOnDrive(std::string_view path);
// The extended-length form that file calls take beyond 260 characters:
// C:\x -> \\?\C:\x, \\host\share\x -> \\?\UNC\host\share\x, cleaned; device paths
// and relative ones stay as they are.
std::string extendedLengthPath(std::string_view path);
// The ordinary form of an extended-length path that has one (\\?\C:\x -> C:\x,
// \\?\UNC\host\share -> \\host\share); anything else unchanged.
std::string ordinaryPath(std::string_view path);
// The path as Windows reads an ordinary (not \\?\) path: the extended-length
// prefix dropped where the ordinary form names the same thing, and elements
// without their trailing dots and spaces ("C:\\Games." is C:\\Games; an
// element of nothing else vanishes). A \\?\ path that names an element ending
// in a dot or a space reaches only that literal name, so it stays (cleaned).
// Every rule that looks at the disk for a folder a person typed starts here:
// the disk must be asked about the folder Windows will really use.
std::string windowsForm(std::string_view path);

}  // namespace vantrel::winpath
