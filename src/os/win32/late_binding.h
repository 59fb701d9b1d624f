#pragma once
// Procedures bound on first use from libraries in the system directory only.
// Each library and each procedure is looked up once, under its own one-time
// initialisation (the system's INIT_ONCE: std::call_once would bring MinGW's
// pthread library into the setup). Both are constant-initialised, so a
// function-local one needs no guard either.
#include <windows.h>

namespace vantrel::win32 {

class SystemLibrary {
public:
    constexpr explicit SystemLibrary(const wchar_t* name) : name_(name) {}
    // A copy taken while another thread binds would wait forever on its own
    // one-time state: every binding lives where it is defined.
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;
    HMODULE module();

private:
    static BOOL CALLBACK load(INIT_ONCE*, void* self, void**);

    const wchar_t* name_;
    INIT_ONCE once_ = INIT_ONCE_STATIC_INIT;
    HMODULE module_ = nullptr;
};

// The untyped part of a Procedure, shared by every signature.
class BoundAddress {
public:
    constexpr BoundAddress(SystemLibrary& library, const char* name) : library_(library), name_(name) {}
    BoundAddress(const BoundAddress&) = delete;
    BoundAddress& operator=(const BoundAddress&) = delete;
    void* get();
    void replace(void* address) {
        get();
        address_ = address;
    }

private:
    static BOOL CALLBACK bind(INIT_ONCE*, void* self, void**);

    SystemLibrary& library_;
    const char* name_;
    INIT_ONCE once_ = INIT_ONCE_STATIC_INIT;
    void* address_ = nullptr;
};

// A typed procedure pointer: bound on the first call or probe.
template <class Fn>
class Procedure {
public:
    constexpr Procedure(SystemLibrary& library, const char* name) : bound_(library, name) {}
    Fn* get() { return reinterpret_cast<Fn*>(bound_.get()); }
    bool present() { return get() != nullptr; }
    // Tests put a recording procedure in place of the system's.
    void replaceForTest(Fn* address) { bound_.replace(reinterpret_cast<void*>(address)); }
    template <class... A>
    auto operator()(A... args) {
        return get()(args...);
    }

private:
    BoundAddress bound_;
};

}  // namespace vantrel::win32
