// The shared file-system cases against the Win32 layer, under Wine or Windows.
#include <windows.h>

#include "file_system_cases.h"
#include "core/winpath.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide.h"
#include "os/win32/win32_file_system.h"
#include "os/win32/win32_system.h"
#include "under_wine.h"

namespace vantrel {
namespace {

using win32::narrow;
using win32::wide;
using testing::underWine;

// Wine names the Windows user after the Unix one.
bool runAsRoot() {
    wchar_t name[256];
    DWORD size = 256;
    return ::GetUserNameW(name, &size) && std::wstring(name) == L"root";
}

bool isLink(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Wine's own export: the Unix path of a Windows one, on the process heap.
std::string unixPath(const std::string& path) {
    using UnixName = char* (*)(const wchar_t*);
    auto get = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = get ? get(wide(path).c_str()) : nullptr;
    if (!name) return "";
    std::string out = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

// Under Wine a Windows program may start a Unix one by its \\?\unix path;
// Wine cannot wait for it, so its work is awaited by its result.
template <class Done>
bool runOnHost(const std::wstring& program, std::wstring line, Done done) {
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    win32::Handle process(pi.hProcess), thread(pi.hThread);
    for (int i = 0; i < 100 && !done(); ++i) ::Sleep(50);
    return done();
}

bool hostLink(const std::string& path, const std::string& target) {
    const std::string from = unixPath(target), to = unixPath(path);
    if (from.empty() || to.empty()) return false;
    return runOnHost(L"\\\\?\\unix\\bin\\ln", L"ln -s \"" + wide(from) + L"\" \"" + wide(to) + L"\"",
                     [&] { return isLink(path); });
}

// Whether anything stands at path, a link whose target is away included: an
// exclusive create meets it under Wine as on Windows (made here, not by the
// layer under test, so that a fault there fails the case instead of skipping it).
bool somethingStands(const std::string& path) {
    win32::FileHandle probe(::CreateFileW(wide(path).c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                          FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    const DWORD code = probe ? ERROR_SUCCESS : ::GetLastError();
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

// A symbolic link to a file, there or not, made by the host's ln.
bool hostFileLink(const std::string& path, const std::string& target) {
    // Wine names no missing file: the target's folder is named, and the name added.
    const std::string folder = unixPath(winpath::parent(target)), to = unixPath(path);
    if (folder.empty() || to.empty()) return false;
    const std::string from = folder + "/" + winpath::lastElement(target);
    return runOnHost(L"\\\\?\\unix\\bin\\ln", L"ln -s \"" + wide(from) + L"\" \"" + wide(to) + L"\"",
                     [&] { return somethingStands(path); });
}

// What Windows calls cannot remove under Wine: a host link.
void removeOnHost(const std::string& path) {
    const std::string where = unixPath(path);
    if (where.empty()) return;
    runOnHost(L"\\\\?\\unix\\bin\\rm", L"rm -rf \"" + wide(where) + L"\"",
              [&] { return ::GetFileAttributesW(wide(path).c_str()) == INVALID_FILE_ATTRIBUTES; });
}

class Win32Side {
public:
    Win32Side() {
        // In its long form, so that a case can compare the names longName gives.
        std::string temp = win32::Win32Self().tempFolder();
        root_ = winpath::join({fs_.longName(temp).value_or(temp),
                               std::string("vantrel-cases-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()});
        fs_.removeAll(root_);
    }
    ~Win32Side() {
        if (fs_.removeAll(root_) && wine_) removeOnHost(root_);
    }
    FileSystem& fs() { return fs_; }
    std::string root() {
        fs_.makeFolders(root_);
        return root_;
    }

    class Held : public cases::HeldFile {
    public:
        explicit Held(win32::FileHandle h) : h_(std::move(h)) {}

    private:
        win32::FileHandle h_;
    };
    // Open as a running program holds its image: no sharing at all.
    std::unique_ptr<cases::HeldFile> hold(const std::string& file) {
        win32::FileHandle h(::CreateFileW(wide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!h) return nullptr;
        return std::make_unique<Held>(std::move(h));
    }

    std::optional<std::string> shortAlias(const std::string& path, std::string& whyNot) {
        wchar_t alias[MAX_PATH] = {};
        DWORD n = ::GetShortPathNameW(wide(path).c_str(), alias, MAX_PATH);
        if (n == 0 || n >= MAX_PATH || narrow(alias, n) == path) {
            whyNot = "the file system made no 8.3 alias for " + path;
            return std::nullopt;
        }
        return narrow(alias, n);
    }

    // A symbolic link to a folder where the system lets a program make one
    // (Windows in developer mode). Wine 8 makes none from a Windows program
    // (CreateSymbolicLinkW reports success and leaves nothing); there the
    // host's ln makes a Unix link, which Wine shows as a reparse point, as
    // the end-to-end tests' links are.
    bool link(const std::string& path, const std::string& target, std::string& whyNot) {
        if (wine_) {
            if (hostLink(path, target)) return true;
            whyNot = "Wine 8 makes no link from a Windows program and the host's /bin/ln could not be run";
            return false;
        }
        ::CreateSymbolicLinkW(wide(path).c_str(), wide(target).c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        if (isLink(path)) return true;
        whyNot = "this system lets no unprivileged program make a symbolic link (developer mode is off)";
        return false;
    }

    bool fileLink(const std::string& path, const std::string& target, std::string& whyNot) {
        if (wine_) {
            if (hostFileLink(path, target)) return true;
            whyNot = "the host's /bin/ln could not be run";
            return false;
        }
        ::CreateSymbolicLinkW(wide(path).c_str(), wide(target).c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        if (isLink(path)) return true;
        whyNot = "this system lets no unprivileged program make a symbolic link (developer mode is off)";
        return false;
    }

    // Any program may make one, on Windows as under Wine.
    bool hardLink(const std::string& path, const std::string& existing, std::string& whyNot) {
        if (::CreateHardLinkW(wide(path).c_str(), wide(existing).c_str(), nullptr)) return true;
        whyNot = "the file system makes no hard link here";
        return false;
    }

    bool differs(cases::WineDifference d) const {
        if (d == cases::WineDifference::CreateOverReadOnlyFileAsRoot) return wine_ && runAsRoot();
        return wine_;
    }

private:
    win32::Win32FileSystem fs_;
    std::string root_;
    bool wine_ = underWine();
};

}  // namespace

namespace cases {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FileSystemCases, Win32Side);
}  // namespace cases
}  // namespace vantrel
