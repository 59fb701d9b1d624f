#pragma once
// A ZIP file mapped read-only into memory and opened, for the reference programs.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "core/zip_reader.h"

namespace bench {

class MappedArchive {
public:
    explicit MappedArchive(const wchar_t* path);
    ~MappedArchive();
    MappedArchive(const MappedArchive&) = delete;
    MappedArchive& operator=(const MappedArchive&) = delete;

    // Empty when the file cannot be mapped or is not a ZIP archive.
    const std::optional<vantrel::ZipArchive>& archive() const { return archive_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const uint8_t* view_ = nullptr;
    std::optional<vantrel::ZipArchive> archive_;  // points into the view
};

}  // namespace bench
