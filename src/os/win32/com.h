#pragma once
// Owners for what COM hands out: interface pointers (released once), buffers
// from the task allocator (freed with CoTaskMemFree) and the calling thread's
// apartment. ole32 is bound at run time, so each owner calls through its table.
#include <windows.h>
#include <objbase.h>

#include "os/win32/dll/ole32.h"
#include "os/win32/unique_handle.h"

namespace vantrel::win32 {

template <class Interface>
struct ComTraits {
    using Value = Interface*;
    static Interface* none() { return nullptr; }
    static void close(Interface* p) { p->Release(); }
};

// An interface pointer; get()-> calls its methods.
template <class Interface>
using ComPtr = UniqueHandle<ComTraits<Interface>>;

// The out parameter of CoCreateInstance and QueryInterface.
template <class Interface>
void** putVoid(ComPtr<Interface>& owner) {
    return reinterpret_cast<void**>(owner.put());
}

template <class Pointer>
struct CoTaskMemTraits {
    using Value = Pointer;
    static Pointer none() { return nullptr; }
    static void close(Pointer p) {
        if (pCoTaskMemFree.present()) pCoTaskMemFree(p);
    }
};

// A buffer the shell allocated for its caller: a known-folder path, an item list.
template <class Pointer>
using CoTaskMem = UniqueHandle<CoTaskMemTraits<Pointer>>;

// A single-threaded apartment for the calling thread, for the scope's length.
// Whatever CoInitializeEx answers, CoUninitialize follows on the way out: a
// failure to enter shows up as the failure of the first object made in it.
class ComApartment {
public:
    ComApartment() {
        if (pCoInitializeEx.present()) pCoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    ~ComApartment() {
        if (pCoUninitialize.present()) pCoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

}  // namespace vantrel::win32
