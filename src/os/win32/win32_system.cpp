#include "os/win32/win32_system.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "core/winpath.h"
#include "os/win32/dll/kernel32.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide.h"

namespace vantrel::win32 {

// Bit 0 stands for A:, so a machine with only C: and D: gives 4 + 8 = 12; zero means the call
// failed.
uint32_t Win32Drives::logicalDrives() { return ::GetLogicalDrives(); }

unsigned Win32Drives::driveType(const std::string& root) { return ::GetDriveTypeW(wide(root).c_str()); }

// This is the space open to the calling user, which a quota can make smaller than the disk's free
// space.
std::optional<uint64_t> Win32Drives::availableBytes(const std::string& path) {
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExW(wide(path).c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

namespace {

// Owns the key that createKey opened for writing, for as long as the caller keeps the object.
class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(RegKey key) : key_(std::move(key)) {}
    void setString(const std::string& name, const std::string& value) override {
        // The size is in bytes and includes the terminating null: "abc" is written as (3 + 1) * 2
        // = 8 bytes.
        std::wstring data = wide(value);
        ::RegSetValueExW(key_.get(), wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         DWORD((data.size() + 1) * sizeof(wchar_t)));
    }
    void setDword(const std::string& name, uint32_t value) override {
        DWORD data = value;
        ::RegSetValueExW(key_.get(), wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                         sizeof data);
    }

private:
    RegKey key_;
};

}  // namespace

std::optional<std::string> Win32Registry::readString(const std::string& key, const std::string& name) {
    RegKey h;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, KEY_QUERY_VALUE, h.put()) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring valueName = wide(name);
    DWORD type = 0, bytes = 0;
    if (::RegQueryValueExW(h.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // An expandable string is accepted but returned as stored, with its %variables% unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // Stored strings need not end in a null, so one zeroed element is added: 8 bytes give 8 / 2 +
    // 1 = 5 elements. The rounding also leaves room for an odd byte count.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(h.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                           &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return narrow(buffer.data(), buffer.size());
}

// Opens the key if it exists already, and otherwise creates it along with any missing parents.
Result<std::unique_ptr<RegistryKey>> Win32Registry::createKey(const std::string& key) {
    RegKey h;
    LSTATUS rc = ::RegCreateKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE, nullptr, h.put(), nullptr);
    // Registry calls return their error code directly, so GetLastError is not consulted.
    if (rc != ERROR_SUCCESS) return failure(systemError(DWORD(rc)));
    return std::make_unique<Win32RegistryKey>(std::move(h));
}

// Windows refuses to delete a key that still has subkeys, so children have to go first.
void Win32Registry::deleteKey(const std::string& key) { ::RegDeleteKeyW(HKEY_CURRENT_USER, wide(key).c_str()); }

// An unset variable and an empty one both give "".
std::string Win32Environment::variable(const std::string& name) {
    std::wstring w = wide(name);
    // The sizing call counts the terminating null and the filling call does not: for "C:\T" n is
    // 5, the buffer 6 and got 4. A got that reaches the buffer's size means the value grew between
    // the calls.
    DWORD n = ::GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) return "";
    std::vector<wchar_t> buffer(n + 1);
    DWORD got = ::GetEnvironmentVariableW(w.c_str(), buffer.data(), DWORD(buffer.size()));
    if (got == 0 || got >= buffer.size()) return "";
    return narrow(buffer.data(), got);
}

void Win32Clock::sleepMs(uint32_t ms) { ::Sleep(ms); }

std::string Win32Clock::localDate() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // YYYYMMDD by hand: printf would bring its whole formatting engine along.
    uint32_t value = t.wYear * 10000u + t.wMonth * 100u + t.wDay;
    std::string digits(8, '0');
    // Fills from the right, last digit first. Month 3 and day 7 add 307 to the year's part, and
    // the zero before each stays in place.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, value /= 10) *it = char('0' + value % 10);
    return digits;
}

std::vector<uint32_t> Win32Processes::list() {
    std::vector<uint32_t> ids;
    // A failed snapshot is INVALID_HANDLE_VALUE rather than null, as with CreateFileW, hence
    // FileHandle and not Handle.
    FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL ok = ::Process32FirstW(snapshot.get(), &entry); ok; ok = ::Process32NextW(snapshot.get(), &entry))
        ids.push_back(entry.th32ProcessID);
    return ids;
}

std::string Win32Processes::imagePath(uint32_t pid) {
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return "";
    std::vector<wchar_t> buffer(32768, L'\0');
    // Goes in as the buffer's capacity and comes back as the path's length without the null.
    DWORD size = DWORD(buffer.size());
    if (!::QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size)) return "";
    return narrow(buffer.data(), size);
}

void Win32Processes::terminate(uint32_t pid, uint32_t waitMs) {
    // SYNCHRONIZE is needed for the wait: TerminateProcess only begins the ending, and the process
    // may still hold its files when it returns.
    Handle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), waitMs);
}

void Win32Processes::waitForExit(uint32_t pid, uint32_t waitMs) {
    Handle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    // A process that cannot be opened, such as one already gone, is not waited for.
    if (process) ::WaitForSingleObject(process.get(), waitMs);
}

namespace {

// CreateProcessW for start and startAndHear: the new process's handle, or
// the error. With nullStdio its standard streams are the null device, its
// standard error errorStream where one is given; only those handles are
// handed down, nothing else the installer holds.
Result<Handle> launchDetached(const std::string& program, const std::string& commandLine,
                              const std::string& workFolder, bool nullStdio, HANDLE errorStream = nullptr) {
    std::wstring app = wide(program), line = wide(commandLine), folder = wide(workFolder);
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    FileHandle nullDevice;
    std::vector<char> attributeStorage;
    AttributeList attributes;  // deleted before its storage goes
    HANDLE handed[2] = {};
    DWORD flags = DETACHED_PROCESS;
    BOOL inherit = FALSE;
    if (nullStdio) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        nullDevice = FileHandle(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              &sa, OPEN_EXISTING, 0, nullptr));
        // Without a null device a program still starts, with no streams at
        // all; one that must report through its standard error cannot.
        if (!nullDevice && errorStream) return failure(systemError(::GetLastError()));
    }
    if (nullDevice) {
        info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = info.StartupInfo.hStdOutput = nullDevice.get();
        info.StartupInfo.hStdError = errorStream ? errorStream : nullDevice.get();
        handed[0] = nullDevice.get();
        handed[1] = errorStream;
        const DWORD count = errorStream ? 2 : 1;
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributeStorage.resize(size);
        auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.data());
        if (::InitializeProcThreadAttributeList(list, 1, 0, &size)) attributes = AttributeList(list);
        if (!attributes || !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed,
                                                        count * sizeof(HANDLE), nullptr, nullptr))
            return failure(systemError(::GetLastError()));
        info.lpAttributeList = list;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
        inherit = TRUE;
    }
    PROCESS_INFORMATION pi{};
    BOOL ok = ::CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, inherit, flags, nullptr,
                               folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &pi);
    DWORD code = ::GetLastError();
    Handle thread(pi.hThread);  // nothing here needs the thread
    if (!ok) return failure(systemError(code));
    return Handle(pi.hProcess);
}

// All a channel's writers have closed it once a read finds it broken.
std::string readToEnd(HANDLE channel) {
    // A report is one line; a channel that goes on and on is not one.
    constexpr size_t kLimit = 64 * 1024;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (text.size() < kLimit && ::ReadFile(channel, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

}  // namespace

Status Win32Processes::start(const std::string& program, const std::string& commandLine,
                             const std::string& workFolder, bool nullStdio) {
    // The handle closes on return, which does not end the new process.
    auto process = launchDetached(program, commandLine, workFolder, nullStdio);
    if (!process) return process.error();
    return std::nullopt;
}

Result<std::string> Win32Processes::startAndHear(const std::string& program, const std::string& commandLine,
                                                 const std::string& workFolder) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return failure(systemError(::GetLastError()));
    FileHandle reader(readEnd), writer(writeEnd);
    ::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
    auto process = launchDetached(program, commandLine, workFolder, true, writer.get());
    // Our own writer goes at once: the channel then ends when the program closes it or ends.
    writer.reset();
    if (!process) return failure(process.error());
    return readToEnd(reader.get());
}

uint32_t Win32Processes::currentId() { return ::GetCurrentProcessId(); }

namespace {

std::string moduleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return "";
        // A truncated name fills the buffer exactly, so only a smaller count proves it complete.
        // Doubling goes from 260 up to 33280, the last size tried.
        if (n < buffer.size()) return narrow(buffer.data(), n);
        if (buffer.size() >= 32768) return "";
        buffer.resize(buffer.size() * 2);
    }
}

std::string processImageName() {
    std::vector<wchar_t> buffer(32768);
    DWORD n = DWORD(buffer.size());
    if (!::QueryFullProcessImageNameW(::GetCurrentProcess(), 0, buffer.data(), &n)) return "";
    return narrow(buffer.data(), n);
}

}  // namespace

std::string Win32Self::executablePath() {
    std::string path = moduleFileName();
    // A program started from outside every drive: Wine's module name then
    // loses its \\?\ prefix and reads as a relative path, while the process's
    // image name keeps the extended form (\\?\unix\...), as on Windows.
    if (!path.empty() && !winpath::isAbsolute(path)) {
        std::string image = processImageName();
        if (winpath::isAbsolute(image)) return image;
    }
    return path;
}

std::string Win32Self::tempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    // GetTempPath2W exists only on newer Windows, so the older call is the fallback. A result
    // above the limit passed in is the size needed, not a length.
    DWORD n = pGetTempPath2W.present() ? pGetTempPath2W(MAX_PATH + 1, buffer) : ::GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH + 1) return "";
    // Cleaning drops the trailing backslash except at a drive root.
    return winpath::clean(narrow(buffer, n));
}

// Resolves against the current folder without checking that the path exists.
std::string Win32Self::absolutePath(const std::string& path) {
    std::wstring w = wide(path);
    DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> buffer(n + 1);
    DWORD got = ::GetFullPathNameW(w.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    if (got == 0 || got >= buffer.size()) return path;
    return narrow(buffer.data(), got);
}

void Win32Self::enterFolder(const std::string& folder) { ::SetCurrentDirectoryW(wide(folder).c_str()); }

void Win32Self::answerAndClose(const std::string& text) {
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(err, text.data(), DWORD(text.size()), &written, nullptr);
    ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
    ::CloseHandle(err);
}

}  // namespace vantrel::win32
