#pragma once
// Procedures bound on first use from libraries in the system directory only.
// Each library and each procedure is looked up once, under its own lock.
#include <windows.h>

#include <mutex>

namespace vantrel::win32 {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* name) : name_(name) {}
    HMODULE module();

private:
    const wchar_t* name_;
    std::once_flag once_;
    HMODULE module_ = nullptr;
};

// A typed procedure pointer: bound on the first call or probe.
template <class Fn>
class Procedure {
public:
    Procedure(SystemLibrary& library, const char* name) : library_(library), name_(name) {}
    Fn* get() {
        std::call_once(once_, [this] {
            if (HMODULE m = library_.module())
                address_ = reinterpret_cast<Fn*>(reinterpret_cast<void*>(::GetProcAddress(m, name_)));
        });
        return address_;
    }
    bool present() { return get() != nullptr; }
    // Tests put a recording procedure in place of the system's.
    void replaceForTest(Fn* address) {
        get();
        address_ = address;
    }
    template <class... A>
    auto operator()(A... args) {
        return get()(args...);
    }

private:
    SystemLibrary& library_;
    const char* name_;
    std::once_flag once_;
    Fn* address_ = nullptr;
};

}  // namespace vantrel::win32
