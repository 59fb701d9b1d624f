#pragma once
// Shortening a folder for a one-line display, as Explorer's path ellipsis does.
#include <functional>
#include <string>

namespace vantrel {

// The longest form of path that fits: the whole path, else its volume, "…" and
// as many of its last elements as fit, else "…" and the end of the last element.
// The last element is the most telling, so it is the last thing to be cut.
std::string pathEllipsis(const std::string& path, const std::function<bool(const std::string&)>& fits);

}  // namespace vantrel
