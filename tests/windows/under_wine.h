#pragma once
// Whether the tests run under Wine rather than Windows: where Wine is known
// to differ, a test says so instead of failing.
#include <windows.h>

namespace vantrel::testing {

inline bool underWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace vantrel::testing
