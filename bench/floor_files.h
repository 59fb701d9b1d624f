#pragma once
// The file operations the floors are made of, each exactly as the setup makes
// it (created new, truncating only a leftover; renamed through the handle
// that wrote it), so that a floor differs from the setup only in what it
// decides, never in how a single file is written.
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/zip_reader.h"

namespace bench {

// The archive entry's path under root, in the extended-length form the setup uses.
std::wstring entryPath(const std::string& root, const vantrel::ZipEntry& entry);
// Creates the folder and its missing parents, each once per run.
void makeFolderOnce(std::set<std::wstring>& made, const std::wstring& folder);
// As the setup creates a file: a new one first, truncating only one that is already there.
HANDLE createFile(const std::wstring& path, DWORD access);
// Writes size bytes from block, over and over.
bool writeAll(HANDLE h, uint64_t size, const std::vector<uint8_t>& block);
// NAME.new written with size bytes, then renamed over NAME through its handle.
bool writeWhole(const std::wstring& path, uint64_t size, const std::vector<uint8_t>& block);
// NAME created and written where it stands.
bool writeInPlace(const std::wstring& path, uint64_t size, const std::vector<uint8_t>& block);
// The size of a file; 0 when it cannot be read.
uint64_t fileSize(const std::wstring& path);

}  // namespace bench
