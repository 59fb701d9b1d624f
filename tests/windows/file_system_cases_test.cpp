// The shared file-system cases against the Win32 layer, under Wine or Windows.
#include <windows.h>

#include "file_system_cases.h"
#include "core/winpath.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide.h"
#include "os/win32/win32_file_system.h"
#include "os/win32/win32_system.h"

namespace vantrel {
namespace {

using win32::narrow;
using win32::wide;

bool underWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Wine names the Windows user after the Unix one.
bool runAsRoot() {
    wchar_t name[256];
    DWORD size = 256;
    return ::GetUserNameW(name, &size) && std::wstring(name) == L"root";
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
    ~Win32Side() { fs_.removeAll(root_); }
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

    // A symbolic link to a folder, where the system lets a program make one
    // (Windows in developer mode). Wine 8 makes none from a Windows program:
    // CreateSymbolicLinkW reports success and leaves nothing.
    bool link(const std::string& path, const std::string& target, std::string& whyNot) {
        ::CreateSymbolicLinkW(wide(path).c_str(), wide(target).c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        whyNot = underWine() ? "Wine 8 makes no link from a Windows program (CreateSymbolicLinkW reports success and "
                               "makes nothing); the end-to-end tests check with links made from the host that nothing behind them goes"
                             : "this system lets no unprivileged program make a symbolic link (developer mode is off)";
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
