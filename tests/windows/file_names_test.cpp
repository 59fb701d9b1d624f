// The program's comparison of file names, held to the running system's: the
// upcase table the setup carries must say "one name" exactly where the file
// system does, and "two names" where Unicode folding would say one.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/file_names.h"
#include "core/text.h"
#include "os/win32/wide.h"
#include "unicode_case.h"

namespace vantrel {
namespace {

bool systemSaysSame(wchar_t a, wchar_t b) { return ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

TEST(FileNames, TheUpcaseTableIsTheSystems) {
    int checked = 0;
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const wchar_t c = wchar_t(unit), upper = wchar_t(upcaseUnit(char16_t(unit)));
        EXPECT_TRUE(systemSaysSame(c, upper)) << std::hex << unit << " -> " << unsigned(upper);
        // Where Unicode's folding joins what the table keeps apart, the system keeps them apart too.
        const char32_t folded = foldChar(unit);
        if (folded <= 0xFFFF && folded != unit && upcaseUnit(char16_t(folded)) != upper) {
            EXPECT_FALSE(systemSaysSame(c, wchar_t(folded))) << std::hex << unit << " and " << unsigned(folded);
            ++checked;
        }
    }
    EXPECT_GT(checked, 10) << "the table and Unicode folding differ in places";
}

// On disk: KELVIN SIGN beside K, capital beside small sharp s.
TEST(FileNames, NamesTheTableKeepsApartAreTwoFiles) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring dir = std::wstring(temp) + L"vantrel-names-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(dir.c_str(), nullptr));
    const std::wstring names[] = {L"\u212Aelvin.txt", L"Kelvin.txt", L"\u1E9E.txt", L"\u00DF.txt"};
    for (const std::wstring& name : names) {
        HANDLE h = ::CreateFileW((dir + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << win32::narrow(name) << " is a name of its own";
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    for (size_t i = 0; i < 4; i += 2)
        EXPECT_FALSE(sameFileName(win32::narrow(names[i]), win32::narrow(names[i + 1])));
    HANDLE again = ::CreateFileW((dir + L"\\KELVIN.TXT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(again, INVALID_HANDLE_VALUE) << "but case alone makes no new name";
    if (again != INVALID_HANDLE_VALUE) ::CloseHandle(again);
    for (const std::wstring& name : names) ::DeleteFileW((dir + L"\\" + name).c_str());
    ::RemoveDirectoryW(dir.c_str());
}

}  // namespace
}  // namespace vantrel
