#pragma once
// A ZIP file mapped read-only into memory, for the reference programs.
#include <windows.h>

#include <cstdint>
#include <span>

namespace bench {

class MappedFile {
public:
    explicit MappedFile(const wchar_t* path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const uint8_t> bytes() const { return {view_, size_}; }
    bool ok() const { return view_ != nullptr || size_ == 0; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const uint8_t* view_ = nullptr;
    size_t size_ = 0;
};

}  // namespace bench
