// Message boxes, window texts and the resources of the built VantrelSetup.exe.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "os/win32/wide.h"
#include "ui/bindings.h"
#include "ui/text_calls.h"
#include "ui/wizard_state.h"

namespace vantrel::ui {
namespace {

// What the last call received. The strings are copies, because the caller's pointers need not
// outlive the call, and a null text is stored as empty with nullText set, so it can be told from a
// real "".
struct Recorded {
    HWND owner;
    std::wstring text, caption;
    UINT type;
    bool nullText;
};
Recorded last;

// Opens no box and answers IDNO, an answer the test can recognise when msgBox hands it back.
int WINAPI recordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    last = {owner, text ? text : L"", caption ? caption : L"", type, text == nullptr};
    return IDNO;
}

TEST(MessageBoxes, StyleGetsForegroundFlagAndOwnerIsTheWizard) {
    pMessageBoxW.replaceForTest(recordMessageBox);
    // Each expected value is the style with MB_SETFOREGROUND, 0x10000, added: 36 is 0x24 and
    // becomes 0x10024, 291 is 0x123 and becomes 0x10123.
    struct Case {
        UINT style, expected;
    } cases[] = {{16, 0x10010}, {36, 0x10024}, {48, 0x10030}, {64, 0x10040}, {291, 0x10123}, {308, 0x10134}};
    for (auto& c : cases) {
        EXPECT_EQ(msgBox("Vantrel", "Текст", c.style), IDNO) << "the answer passes through";
        EXPECT_EQ(last.type, c.expected) << c.style;
        EXPECT_EQ(last.owner, nullptr) << "no wizard window: no owner";
    }
    EXPECT_EQ(last.caption, L"Vantrel");
    EXPECT_EQ(last.text, L"Текст");
    // No such window exists, but the recorder only stores the handle. It is set back to null
    // below, so that no later test meets it as an owner.
    wiz.hwnd = reinterpret_cast<HWND>(0x1234);
    msgBox("Vantrel", "x", 64);
    EXPECT_EQ(last.owner, reinterpret_cast<HWND>(0x1234));
    wiz.hwnd = nullptr;
    // The length is given because a string built from the bare literal would end at the NUL and
    // hold just "a".
    msgBox("Vantrel", std::string("a\0b", 3), 64);
    EXPECT_TRUE(last.nullText) << "text with a NUL becomes a null pointer";
}

TEST(WindowTexts, SetAndGetThroughARealControl) {
    // A popup without a parent and without WS_VISIBLE: a real edit control that needs no wizard
    // and does not show on the screen.
    HWND edit = pCreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(getText(edit), "") << "an empty control gives empty text";
    setText(edit, "D:\\Программы\\Vantrel");
    EXPECT_EQ(getText(edit), "D:\\Программы\\Vantrel");
    // Eight bytes: three, the NUL and four more. The control still holds the path from above, so
    // the empty answer proves that it was cleared and not merely left alone.
    setText(edit, std::string("bad\0text", 8));
    EXPECT_EQ(getText(edit), "") << "a null pointer sets no text";
    pDestroyWindow(edit);
    EXPECT_EQ(getText(edit), "") << "a destroyed window has no text";
}

class SetupResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped as data, so none of the setup's code runs and its resources can still be looked
        // up.
        module = ::LoadLibraryExW(VANTREL_SETUP_EXE_W, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << "cannot load the built setup";
    }
    void TearDown() override { ::FreeLibrary(module); }
    // Copies the bytes out, so the result does not depend on the module staying loaded. A resource
    // that is not found gives an empty string, which the callers' checks then catch.
    std::string resource(LPCWSTR type, int id) {
        HRSRC info = ::FindResourceExW(module, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!info) return "";
        HGLOBAL data = ::LoadResource(module, info);
        return std::string(static_cast<const char*>(::LockResource(data)), ::SizeofResource(module, info));
    }
    HMODULE module = nullptr;
};

TEST_F(SetupResources, ManifestRequestsNoElevationAndDeclaresDpiAndUtf8) {
    // Type 24 is RT_MANIFEST, and id 1 is where Windows looks for a program's own manifest.
    std::string manifest = resource(MAKEINTRESOURCEW(24), 1);
    ASSERT_FALSE(manifest.empty());
    for (const char* part :
         {"name=\"Kestrune.Setup\"", "version=\"1.0.0.0\"", "processorArchitecture=\"amd64\"",
          "<description>Setup</description>", "Microsoft.Windows.Common-Controls", "publicKeyToken=\"6595b64144ccf1df\"",
          "level=\"asInvoker\"", "uiAccess=\"false\"", ">true</dpiAware>", ">system</dpiAwareness>",
          ">UTF-8</activeCodePage>", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(SetupResources, IconGroupHasNinePngImages) {
    std::string group = resource(MAKEINTRESOURCEW(14), 1);  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // Little-endian: the bytes 09 00 give 9. Without the uint8_t casts a byte from 0x80 up would
    // be sign-extended and spoil the other half.
    auto u16at = [&](size_t at) { return uint16_t(uint8_t(group[at]) | uint8_t(group[at + 1]) << 8); };
    ASSERT_EQ(u16at(4), 9);
    std::vector<int> sizes;
    for (int i = 0; i < 9; ++i) {
        // Entries of 14 bytes follow a header of 6, so the third one starts at 34. Within an entry
        // the width is at 0, the bits per pixel at 6 and the id of the image's own resource at 12.
        size_t e = 6 + 14 * i;
        // The width has one byte, so 256 does not fit and is stored as 0.
        int size = uint8_t(group[e]) == 0 ? 256 : uint8_t(group[e]);
        sizes.push_back(size);
        EXPECT_EQ(u16at(e + 6), 32) << "bits per pixel";
        std::string image = resource(MAKEINTRESOURCEW(3), u16at(e + 12));  // RT_ICON
        EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

TEST_F(SetupResources, VersionBlockInRussian) {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(VANTREL_SETUP_EXE_W, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(VANTREL_SETUP_EXE_W, 0, size, block.data()));
    // This pointer and the ones queried below point into block, which has to outlive them.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // The major number is in the high half and the minor in the low one, so 1.0 is 0x10000.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x10000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x40004u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    struct Field {
        const wchar_t* name;
        const char* value;
    } fields[] = {{L"CompanyName", "Kestrune"}, {L"FileDescription", "Установка Vantrel"}, {L"FileVersion", "1.0.0"},
                  {L"InternalName", "Vantrel"}, {L"ProductName", "Vantrel"},             {L"ProductVersion", "1.0.0"}};
    for (auto& f : fields) {
        wchar_t* text = nullptr;
        // The table's name is the language 0x0419, Russian, followed by the code page 0x04B0,
        // which is 1200, UTF-16. The translation entry checked at the end must name the same pair,
        // since readers build this path from it.
        std::wstring path = std::wstring(L"\\StringFileInfo\\041904B0\\") + f.name;
        ASSERT_TRUE(::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &len)) << f.value;
        EXPECT_EQ(win32::narrow(text, wcslen(text)), f.value);
    }
    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len));
    EXPECT_EQ(translation[0], 0x0419);
    EXPECT_EQ(translation[1], 0x04B0);
}

}  // namespace
}  // namespace vantrel::ui
