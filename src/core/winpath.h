#pragma once
// Lexical Windows path rules: both \ and / separate, a path may start with a
// drive (D:) or a share (\\host\share). Nothing is resolved on disk.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantrel::winpath {

bool isSeparator(char c);
// Length of the leading volume: 2 for "D:", the whole \\host\share for a share, else 0.
size_t volumeLength(std::string_view path);

std::string clean(std::string_view path);
std::string join(std::initializer_list<std::string_view> parts);
std::string parent(std::string_view path);
std::string lastElement(std::string_view path);
// A root is its own parent: D:\, \\host\share, and ".".
bool isRoot(std::string_view path);
// True for D:\... and \\host\share\... paths.
bool isAbsolute(std::string_view path);

}  // namespace vantrel::winpath
