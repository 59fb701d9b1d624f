/*
 * Opens an archive as a chain of file handle, section, view and ZipArchive, each step needing the
 * one before. A failed step or an empty file returns early and leaves archive_ empty, and the
 * destructor releases whatever was acquired.
 */
#include "mapped_archive.h"

namespace bench {

MappedArchive::MappedArchive(const wchar_t* path) {
    file_ = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file_, &size) || size.QuadPart == 0) return;
    mapping_ = ::CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_) view_ = static_cast<const uint8_t*>(::MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (!view_) return;
    auto opened = vantrel::ZipArchive::open({view_, size_t(size.QuadPart)});
    if (opened) archive_ = std::move(*opened);
}

MappedArchive::~MappedArchive() {
    // The archive reads from the view, so it must go before the unmapping.
    archive_.reset();
    if (view_) ::UnmapViewOfFile(view_);
    if (mapping_) ::CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
}

}  // namespace bench
