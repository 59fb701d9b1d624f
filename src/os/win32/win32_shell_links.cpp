#include "os/win32/win32_shell_links.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "os/win32/late_binding.h"
#include "os/win32/wide.h"

namespace vantrel::win32 {

const GUID clsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID iidShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID iidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID folderIdPrograms = {0xA77F5D77, 0x2E2B, 0x44C3, {0xA6, 0xA2, 0xAB, 0xA6, 0x01, 0x05, 0x4A, 0x51}};
const GUID folderIdDesktop = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};

namespace {

SystemLibrary shell32Library(L"shell32.dll");
SystemLibrary ole32Library(L"ole32.dll");

Procedure<HRESULT WINAPI(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*)> pSHGetKnownFolderPath(shell32Library,
                                                                                         "SHGetKnownFolderPath");
Procedure<void WINAPI(LPVOID)> pCoTaskMemFreeShell(ole32Library, "CoTaskMemFree");
Procedure<HRESULT WINAPI(LPVOID, DWORD)> pCoInitializeEx(ole32Library, "CoInitializeEx");
Procedure<void WINAPI()> pCoUninitialize(ole32Library, "CoUninitialize");
Procedure<HRESULT WINAPI(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*)> pCoCreateInstance(ole32Library,
                                                                                          "CoCreateInstance");

constexpr HRESULT kMissingProcedure = HRESULT(0x8007007F);  // ERROR_PROC_NOT_FOUND

}  // namespace

std::optional<std::string> Win32ShellLinks::knownFolderPath(KnownFolder id) {
    if (!pSHGetKnownFolderPath.present()) return std::nullopt;
    PWSTR path = nullptr;
    HRESULT hr = pSHGetKnownFolderPath(id == KnownFolder::Programs ? folderIdPrograms : folderIdDesktop, 0,
                                       nullptr, &path);
    std::optional<std::string> result;
    if (hr == S_OK && path) result = narrow(std::wstring(path));
    if (path && pCoTaskMemFreeShell.present()) pCoTaskMemFreeShell(path);
    return result;
}

void Win32ShellLinks::comInitialize() {
    if (pCoInitializeEx.present()) pCoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void Win32ShellLinks::comUninitialize() {
    if (pCoUninitialize.present()) pCoUninitialize();
}

int32_t Win32ShellLinks::createShellLink() {
    if (!pCoCreateInstance.present()) return kMissingProcedure;
    return pCoCreateInstance(clsidShellLink, nullptr, CLSCTX_INPROC_SERVER, iidShellLinkW,
                             reinterpret_cast<void**>(&link_));
}

int32_t Win32ShellLinks::setPath(const std::string& path) { return link_->SetPath(wide(path).c_str()); }

int32_t Win32ShellLinks::setWorkingDirectory(const std::string& folder) {
    return link_->SetWorkingDirectory(wide(folder).c_str());
}

int32_t Win32ShellLinks::setDescription(const std::string& text) {
    return link_->SetDescription(wide(text).c_str());
}

int32_t Win32ShellLinks::setIconLocation(const std::string& path, int index) {
    return link_->SetIconLocation(wide(path).c_str(), index);
}

int32_t Win32ShellLinks::queryPersistFile() {
    persist_ = nullptr;
    return link_->QueryInterface(iidPersistFile, reinterpret_cast<void**>(&persist_));
}

int32_t Win32ShellLinks::save(const std::string& path, bool remember) {
    return persist_->Save(wide(path).c_str(), remember ? TRUE : FALSE);
}

void Win32ShellLinks::releasePersistFile() {
    if (persist_) persist_->Release();
    persist_ = nullptr;
}

void Win32ShellLinks::releaseShellLink() {
    if (link_) link_->Release();
    link_ = nullptr;
}

}  // namespace vantrel::win32
