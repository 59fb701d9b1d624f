#include "os/win32/late_binding.h"

#include <string>

namespace vantrel::win32 {

HMODULE SystemLibrary::module() {
    std::call_once(once_, [this] {
        module_ = ::LoadLibraryExW(name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module_) {
            // Systems without the search flag: the full path in the system directory.
            wchar_t dir[MAX_PATH];
            UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
            if (n > 0 && n < MAX_PATH) module_ = ::LoadLibraryW((std::wstring(dir) + L"\\" + name_).c_str());
        }
    });
    return module_;
}

}  // namespace vantrel::win32
