#pragma once
// ole32.dll, bound at run time from the system directory: the one table that
// the shortcut writer and the wizard both call.
#include <windows.h>
#include <objbase.h>

#include "os/win32/late_binding.h"

namespace vantrel::win32 {

extern SystemLibrary ole32;

extern Procedure<HRESULT WINAPI(LPVOID, DWORD)> pCoInitializeEx;
extern Procedure<void WINAPI()> pCoUninitialize;
extern Procedure<HRESULT WINAPI(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*)> pCoCreateInstance;
extern Procedure<void WINAPI(LPVOID)> pCoTaskMemFree;

}  // namespace vantrel::win32
