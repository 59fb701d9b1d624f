#pragma once
// The kernel32.dll procedures that are looked up rather than imported: those
// that older systems lack (GetTempPath2W) and those the wizard binds with the
// rest of its calls.
#include <windows.h>

#include "os/win32/late_binding.h"

namespace vantrel::win32 {

extern SystemLibrary kernel32;

extern Procedure<HMODULE WINAPI(LPCWSTR)> pGetModuleHandleW;
extern Procedure<DWORD WINAPI(DWORD, LPWSTR)> pGetTempPath2W;

}  // namespace vantrel::win32
