#pragma once
// One owner template for every kind of Windows handle: how to close it and
// which value means "none" are part of the type, so every way out releases it.
#include <windows.h>

#include <utility>

namespace vantrel::win32 {

template <class Traits>
class UniqueHandle {
public:
    using Value = typename Traits::Value;

    UniqueHandle() = default;
    explicit UniqueHandle(Value value) : value_(value) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Value get() const { return value_; }
    Value* put() {
        reset();
        return &value_;
    }
    explicit operator bool() const { return value_ != Traits::none(); }
    Value release() { return std::exchange(value_, Traits::none()); }
    void reset() {
        if (value_ != Traits::none()) Traits::close(value_);
        value_ = Traits::none();
    }

private:
    Value value_ = Traits::none();
};

// Processes and other kernel objects that fail with null.
struct KernelTraits {
    using Value = HANDLE;
    static HANDLE none() { return nullptr; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};

// Files and snapshots, which fail with INVALID_HANDLE_VALUE.
struct FileTraits {
    using Value = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};

// Folder searches: closed with FindClose, never CloseHandle.
struct FindTraits {
    using Value = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::FindClose(h); }
};

struct KeyTraits {
    using Value = HKEY;
    static HKEY none() { return nullptr; }
    static void close(HKEY h) { ::RegCloseKey(h); }
};

// Buffers that the system allocates for its caller with LocalAlloc (FormatMessageW).
template <class Pointer>
struct LocalMemTraits {
    using Value = Pointer;
    static Pointer none() { return nullptr; }
    static void close(Pointer p) { ::LocalFree(p); }
};

// The attribute list handed to CreateProcessW, once initialised.
struct AttributeListTraits {
    using Value = LPPROC_THREAD_ATTRIBUTE_LIST;
    static LPPROC_THREAD_ATTRIBUTE_LIST none() { return nullptr; }
    static void close(LPPROC_THREAD_ATTRIBUTE_LIST list) { ::DeleteProcThreadAttributeList(list); }
};

using Handle = UniqueHandle<KernelTraits>;
using FileHandle = UniqueHandle<FileTraits>;
using FindHandle = UniqueHandle<FindTraits>;
using RegKey = UniqueHandle<KeyTraits>;
template <class Pointer>
using LocalMem = UniqueHandle<LocalMemTraits<Pointer>>;
using AttributeList = UniqueHandle<AttributeListTraits>;

}  // namespace vantrel::win32
