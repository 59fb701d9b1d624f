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

namespace {
// What a procedure that is not there is kept as: a distinct address no
// library gives.
char missingProcedure;
void* const kMissing = &missingProcedure;
}  // namespace

void* BoundAddress::get() {
    void* address = address_.load(std::memory_order_acquire);
    if (!address) {
        HMODULE m = library_.module();
        FARPROC found = m ? ::GetProcAddress(m, name_) : nullptr;
        address = found ? reinterpret_cast<void*>(found) : kMissing;
        address_.store(address, std::memory_order_release);
    }
    return address == kMissing ? nullptr : address;
}

void BoundAddress::replace(void* address) { address_.store(address ? address : kMissing, std::memory_order_release); }

}  // namespace vantrel::win32
