#pragma once
// The embedded payload archive, read in place from the executable image.
#include <cstdint>
#include <span>

namespace vantrel::win32 {

// Empty when the resource is missing.
std::span<const uint8_t> embeddedPayload();

}  // namespace vantrel::win32
