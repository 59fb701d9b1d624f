/*
 * Defines the kernel32.dll library object and its two procedures; defining them loads nothing.
 */
#include "os/win32/dll/kernel32.h"

namespace vantrel::win32 {

SystemLibrary kernel32(L"kernel32.dll");

decltype(pGetModuleHandleW) pGetModuleHandleW(kernel32, "GetModuleHandleW");
decltype(pGetTempPath2W) pGetTempPath2W(kernel32, "GetTempPath2W");

}  // namespace vantrel::win32
