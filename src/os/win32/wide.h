#pragma once
// UTF-8 <-> UTF-16 at the Windows boundary, and system error texts.
#include <windows.h>

#include <string>

#include "core/error.h"
#include "core/text.h"

namespace vantrel::win32 {

inline std::wstring wide(const std::string& s) {
    std::u16string w = toUtf16(s);
    return std::wstring(w.begin(), w.end());
}

inline std::string narrow(const wchar_t* s, size_t n) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s), n));
}

inline std::string narrow(const std::wstring& s) { return narrow(s.data(), s.size()); }

// The system's own message for an error code, on one line.
std::string systemMessage(DWORD code);
inline Error systemError(DWORD code) { return Error{systemMessage(code)}; }
inline Error lastError() { return systemError(::GetLastError()); }

}  // namespace vantrel::win32
