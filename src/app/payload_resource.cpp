/*
 * Finds the PAYLOAD resource in the running module and returns a span over the mapped image
 * itself, so nothing is copied and the caller frees nothing.
 */
#include "app/payload_resource.h"

#include <windows.h>

namespace vantrel::win32 {

std::span<const uint8_t> embeddedPayload() {
    HRSRC info = ::FindResourceW(nullptr, L"PAYLOAD", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return {};
    HGLOBAL loaded = ::LoadResource(nullptr, info);
    DWORD size = ::SizeofResource(nullptr, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return {static_cast<const uint8_t*>(data), size};
}

}  // namespace vantrel::win32
