/*
 * Looks up two of the user's known folders and writes shortcut files through the shell's COM
 * objects. Saving is a chain of steps, each giving an HRESULT that failureOf turns into nothing or
 * a LinkFailure naming the step, and the first failure ends the chain. The shell32 and ole32
 * procedures are tested with present() before the call, so a missing one comes back as an ordinary
 * failure.
 */
#include "os/win32/win32_shell_links.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "core/winpath.h"
#include "os/win32/com.h"
#include "os/win32/dll/ole32.h"
#include "os/win32/dll/shell32.h"
#include "os/win32/wide.h"

namespace vantrel::win32 {

const GUID clsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID iidShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID iidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID folderIdPrograms = {0xA77F5D77, 0x2E2B, 0x44C3, {0xA6, 0xA2, 0xAB, 0xA6, 0x01, 0x05, 0x4A, 0x51}};
const GUID folderIdDesktop = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};

namespace {

// Serves as the result of a call that could not be made: 0x8007 marks a failed Win32 code and 0x7F
// is error 127.
constexpr HRESULT kMissingProcedure = HRESULT(0x8007007F);  // ERROR_PROC_NOT_FOUND

// Every success code counts as success, S_FALSE included. A failure keeps its bits as a signed
// number, so 0x8007007F is stored as -2147024769.
std::optional<LinkFailure> failureOf(LinkStep step, HRESULT hr) {
    if (SUCCEEDED(hr)) return std::nullopt;
    return LinkFailure{step, int32_t(hr)};
}

// The link's four properties, in this order; the first refusal ends it.
std::optional<LinkFailure> setProperties(IShellLinkW& shellLink, const Shortcut& link) {
    // The temporary from wide lives until the whole expression ends, so its c_str() stays valid
    // during the call.
    if (auto failure = failureOf(LinkStep::SetPath, shellLink.SetPath(wide(link.target).c_str()))) return failure;
    if (auto failure = failureOf(LinkStep::SetWorkingDirectory,
                                 shellLink.SetWorkingDirectory(wide(link.workingFolder).c_str())))
        return failure;
    if (auto failure = failureOf(LinkStep::SetDescription, shellLink.SetDescription(wide(link.description).c_str())))
        return failure;
    return failureOf(LinkStep::SetIconLocation,
                     shellLink.SetIconLocation(wide(link.iconPath).c_str(), link.iconIndex));
}

}  // namespace

// An id other than Programs gives the desktop folder.
std::optional<std::string> Win32ShellLinks::knownFolderPath(KnownFolder id) {
    if (!pSHGetKnownFolderPath.present()) return std::nullopt;
    CoTaskMem<PWSTR> path;
    HRESULT hr = pSHGetKnownFolderPath(id == KnownFolder::Programs ? folderIdPrograms : folderIdDesktop, 0,
                                       nullptr, path.put());
    if (hr != S_OK || !path) return std::nullopt;
    return narrow(std::wstring(path.get()));
}

// Owners are declared in the order things are set up, so they are undone in
// reverse on every way out: IPersistFile, then IShellLinkW, then the apartment.
std::optional<LinkFailure> Win32ShellLinks::save(const std::string& linkPath, const Shortcut& link) {
    ComApartment apartment;
    ComPtr<IShellLinkW> shellLink;
    HRESULT hr = pCoCreateInstance.present() ? pCoCreateInstance(clsidShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                                 iidShellLinkW, putVoid(shellLink))
                                             : kMissingProcedure;
    // A missing procedure leaves through here too, so shellLink holds an object wherever it is
    // dereferenced below.
    if (auto failure = failureOf(LinkStep::CreateObject, hr)) return failure;
    if (auto failure = setProperties(*shellLink.get(), link)) return failure;
    ComPtr<IPersistFile> file;
    if (auto failure = failureOf(LinkStep::QueryPersistFile,
                                 shellLink.get()->QueryInterface(iidPersistFile, putVoid(file))))
        return failure;
    // Save does not create folders, so the parent has to exist first.
    fs_.makeFolders(winpath::parent(linkPath));  // a failure here shows up as Save's
    return failureOf(LinkStep::Save, file.get()->Save(wide(linkPath).c_str(), TRUE));
}

}  // namespace vantrel::win32
