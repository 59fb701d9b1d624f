// The removal's window of the built VantrelSetup.exe, read back at the system
// DPI the prefix was started with. The setup runs as a removal's temporary
// copy whose starter is this test: it shows its window while it waits for
// the test to end, and removes nothing before the test ends it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "os/win32/wide.h"
#include "other_window.h"
#include "under_wine.h"
#include "wizard/removal_layout.h"

namespace vantrel {
namespace {

namespace layout = removal_layout;
using testing::className;
using testing::underWine;
using testing::windowText;

class RemovalWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetProcessDPIAware();
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // A folder that does not exist: should the copy ever get that far, it finds nothing to remove.
        std::wstring dir = std::wstring(temp) + L"RemovalWindowTest\\Vantrel";
        std::wstring line = L"\"" VANTREL_SETUP_EXE_W L"\" --uninstall-run --dir \"" + dir +
                            L"\" --keep true --wait " + std::to_wstring(::GetCurrentProcessId()) + L" \"\"";
        STARTUPINFOW si{sizeof si};
        ASSERT_TRUE(::CreateProcessW(VANTREL_SETUP_EXE_W, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                     &si, &process));
        // The window is read once it is shown: its controls made and its first status set.
        window = testing::awaitWindow(L"VantrelRemoval");
        ASSERT_NE(window, nullptr) << "the removal's window did not appear";
        ASSERT_TRUE(testing::awaitShown(window)) << "the removal's window was not shown";
    }
    void TearDown() override {
        if (process.hProcess) {
            ::TerminateProcess(process.hProcess, 0);  // it cannot be closed, by design
            ::WaitForSingleObject(process.hProcess, 10000);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    }
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

TEST_F(RemovalWindow, LayoutFontAndTextsAtTheSystemDpi) {
    const int32_t dpi = int32_t(::GetDpiForSystem());
    std::printf("system DPI %d\n", int(dpi));
    auto px = [dpi](int32_t v) { return wizard_layout::px(v, dpi); };
    RECT client, outer;
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, px(layout::kClientWidth)) << "dpi " << dpi;
    EXPECT_EQ(client.bottom, px(layout::kClientHeight)) << "dpi " << dpi;
    EXPECT_EQ(uint32_t(::GetWindowLongW(window, GWL_STYLE)) & 0xCF0000u, 0xCA0000u);
    EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) << "on top while it runs";
    EXPECT_EQ(windowText(window), "Удаление программы Vantrel");
    // Wine 8 answers neither the class's icon nor WM_GETFONT for another
    // process's window (0 for the wizard's too); Windows does.
    const bool readsAcross = ::GetClassLongPtrW(window, GCLP_HICON) != 0;
    if (!readsAcross && underWine())
        std::printf("Wine: the icon and the fonts of another process's window are not read back\n");
    else
        EXPECT_TRUE(readsAcross) << "the product's icon";
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, wizard_layout::centred(::GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left));
    EXPECT_EQ(outer.top, wizard_layout::centred(::GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top));

    HWND child = ::GetWindow(window, GW_CHILD);
    for (const auto& want : layout::controls()) {
        ASSERT_NE(child, nullptr);
        SCOPED_TRACE(std::string(want.className) + " at " + std::to_string(want.x) + "," + std::to_string(want.y));
        EXPECT_TRUE(_stricmp(className(child).c_str(), want.className) == 0) << className(child);
        EXPECT_EQ(uint32_t(::GetWindowLongW(child, GWL_STYLE)), want.style | WS_CHILD | WS_VISIBLE);
        const RECT r = testing::placeInClient(window, child);
        EXPECT_EQ(r.left, px(want.x));
        EXPECT_EQ(r.top, px(want.y));
        EXPECT_EQ(r.right - r.left, px(want.cx));
        EXPECT_EQ(r.bottom - r.top, px(want.cy));
        // The wizard's body font: Segoe UI, 9 points at the system DPI.
        if (readsAcross) {
            LOGFONTW font{};
            HFONT handle = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
            ASSERT_NE(handle, nullptr);
            ASSERT_NE(::GetObjectW(handle, sizeof font, &font), 0);
            EXPECT_EQ(font.lfHeight, wizard_layout::fontHeight(9, dpi));
            EXPECT_EQ(font.lfWeight, 400);
            EXPECT_EQ(win32::narrow(font.lfFaceName, wcslen(font.lfFaceName)), "Segoe UI");
            EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
        }
        // Waiting for its starter (this test), it says so and has removed nothing.
        switch (want.field) {
            case layout::Field::State: EXPECT_EQ(windowText(child), "Готовлюсь к удалению…"); break;
            case layout::Field::Bar: EXPECT_EQ(::SendMessageW(child, PBM_GETPOS, 0, 0), 0); break;
            case layout::Field::Folder: EXPECT_EQ(windowText(child), ""); break;
        }
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "exactly three controls";
}

TEST_F(RemovalWindow, NeitherClosingNorEscapeEndsIt) {
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4, the system menu's Close
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    ::Sleep(500);
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 0), DWORD(WAIT_TIMEOUT)) << "the removal still runs";
}

}  // namespace
}  // namespace vantrel
