#pragma once
// shell32.dll, bound at run time from the system directory: known folders for
// the shortcuts, the folder dialog for the wizard.
#include <windows.h>
#include <shlobj.h>

#include "os/win32/late_binding.h"

namespace vantrel::win32 {

extern SystemLibrary shell32;

extern Procedure<HRESULT WINAPI(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*)> pSHGetKnownFolderPath;
extern Procedure<PIDLIST_ABSOLUTE WINAPI(LPBROWSEINFOW)> pSHBrowseForFolderW;
extern Procedure<BOOL WINAPI(PCIDLIST_ABSOLUTE, LPWSTR)> pSHGetPathFromIDListW;

}  // namespace vantrel::win32
