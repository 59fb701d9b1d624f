#pragma once
// Procedures bound on first use from libraries in the system directory only.
// Each library is loaded once, under its own one-time initialisation (the
// system's INIT_ONCE: std::call_once would bring MinGW's pthread library into
// the setup). A procedure's address is looked up on first use and kept: two
// threads that ask at once may both look it up, and both store the one answer
// the loaded library gives, so it needs no one-time state of its own (there
// are some forty of them). Both are constant-initialised, so a function-local
// one needs no guard either.
#include <windows.h>

#include <atomic>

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
    void replace(void* address);

private:
    SystemLibrary& library_;
    const char* name_;
    // Null until looked up; then the address, or a marker of its own when the
    // library or the procedure is not there.
    std::atomic<void*> address_ = nullptr;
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
