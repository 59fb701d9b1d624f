/*
 * Resolves libraries and procedures on demand in two nested one-time steps: get() runs bind, which
 * calls module(), which runs load. Later calls return the stored pointer, null included.
 */
#include "os/win32/late_binding.h"

#include <string>

namespace vantrel::win32 {

BOOL CALLBACK SystemLibrary::load(INIT_ONCE*, void* self, void**) {
    auto& library = *static_cast<SystemLibrary*>(self);
    library.module_ = ::LoadLibraryExW(library.name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library.module_) {
        // Systems without the search flag: the full path in the system directory.
        wchar_t dir[MAX_PATH];
        UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
        // A result of MAX_PATH or more is the size needed, with no path written, so it counts as
        // failure.
        if (n > 0 && n < MAX_PATH) library.module_ = ::LoadLibraryW((std::wstring(dir) + L"\\" + library.name_).c_str());
    }
    // TRUE even on failure: the step is then complete, and a missing library is not tried again.
    return TRUE;
}

HMODULE SystemLibrary::module() {
    ::InitOnceExecuteOnce(&once_, load, this, nullptr);
    return module_;
}

BOOL CALLBACK BoundAddress::bind(INIT_ONCE*, void* self, void**) {
    auto& bound = *static_cast<BoundAddress*>(self);
    if (HMODULE m = bound.library_.module())
        bound.address_ = reinterpret_cast<void*>(::GetProcAddress(m, bound.name_));
    return TRUE;
}

void* BoundAddress::get() {
    ::InitOnceExecuteOnce(&once_, bind, this, nullptr);
    return address_;
}

}  // namespace vantrel::win32
