/*
 * Defines the shell32.dll library and its procedures, each looked up on first use.
 */
#include "os/win32/dll/shell32.h"

namespace vantrel::win32 {

SystemLibrary shell32(L"shell32.dll");

// The path it returns is freed with pCoTaskMemFree.
decltype(pSHGetKnownFolderPath) pSHGetKnownFolderPath(shell32, "SHGetKnownFolderPath");
decltype(pSHBrowseForFolderW) pSHBrowseForFolderW(shell32, "SHBrowseForFolderW");
decltype(pSHGetPathFromIDListW) pSHGetPathFromIDListW(shell32, "SHGetPathFromIDListW");

}  // namespace vantrel::win32
