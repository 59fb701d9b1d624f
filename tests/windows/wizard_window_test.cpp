// The real wizard window of the built VantrelSetup.exe, read back control by
// control at the system DPI the prefix was started with.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "os/win32/wide.h"
#include "other_window.h"
#include "wizard/layout.h"

namespace vantrel {
namespace {

namespace layout = wizard_layout;
using testing::className;
using testing::windowText;

// Starts the built setup program afresh for each test, finds its main window from outside and
// hands that window to the test body, then closes it and checks how the process ended. One test
// walks the child controls beside the layout table and compares style, place and text. The other
// types folders into the edit field and measures the line that answers, using a font built like
// the wizard's. Both work on a live process, so text is read through window handles and changes
// are polled for.
class WizardWindow : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs with whatever has been set
    // so far.
    void SetUp() override {
        ::SetProcessDPIAware();  // read physical pixels, as the DPI-aware wizard lays them out
        STARTUPINFOW si{sizeof si};
        // CreateProcessW may write to its command line, so it gets a mutable string; the quotes
        // keep a path with spaces as one argument.
        std::wstring line = L"\"" VANTREL_SETUP_EXE_W L"\"";
        ASSERT_TRUE(::CreateProcessW(VANTREL_SETUP_EXE_W, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                     &si, &process));
        // The window is read once it is shown: its controls made and its free-space line filled.
        window = testing::awaitWindow(L"VantrelSetup");
        ASSERT_NE(window, nullptr) << "the wizard window did not appear";
        ASSERT_TRUE(testing::awaitShown(window)) << "the wizard window was not shown";
    }
    void TearDown() override {
        if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
        // A null handle means the process never started, so there is nothing to wait for or close.
        if (process.hProcess) {
            EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << "closing the idle wizard ends it";
            // Starts non-zero so that a failed exit code query cannot pass as a clean exit.
            DWORD code = 99;
            ::GetExitCodeProcess(process.hProcess, &code);
            EXPECT_EQ(code, 0u);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    }
    // Zeroed handles and a null window let TearDown tell how far SetUp got.
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

TEST_F(WizardWindow, LayoutMatchesTheTableAtTheSystemDpi) {
    const int32_t dpi = int32_t(::GetDpiForSystem());
    std::printf("system DPI %d\n", int(dpi));
    auto px = [dpi](int32_t v) { return layout::px(v, dpi); };
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    RECT client;
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, px(580)) << "dpi " << dpi;
    EXPECT_EQ(client.bottom, px(372)) << "dpi " << dpi;
    // The mask covers caption, system menu, sizing frame, minimize and maximize bits. 0xCA0000 is
    // caption, system menu and minimize box, so a resizable or maximizable window fails.
    EXPECT_EQ(uint32_t(::GetWindowLongW(window, GWL_STYLE)) & 0xCF0000u, 0xCA0000u);
    EXPECT_EQ(windowText(window), "Установка Vantrel");

    HWND child = ::GetWindow(window, GW_CHILD);
    // Table rows are paired with siblings in Z order, so reordering either the table or the
    // controls breaks the match.
    for (const auto& want : layout::controls()) {
        ASSERT_NE(child, nullptr);
        SCOPED_TRACE(std::string(want.className) + " at " + std::to_string(want.x) + "," + std::to_string(want.y));
        EXPECT_TRUE(_stricmp(className(child).c_str(), want.className) == 0) << className(child);
        EXPECT_EQ(::GetDlgCtrlID(child), want.id);
        uint32_t style = uint32_t(::GetWindowLongW(child, GWL_STYLE));
        uint32_t visible = want.field == layout::Field::Bar ? 0 : WS_VISIBLE;  // only the progress bar is hidden
        // The whole style word is compared, so an extra bit fails as surely as a missing one.
        EXPECT_EQ(style, want.style | WS_CHILD | visible) << std::hex << style;
        uint32_t exStyle = uint32_t(::GetWindowLongW(child, GWL_EXSTYLE));
        EXPECT_EQ(bool(exStyle & WS_EX_CLIENTEDGE), want.field == layout::Field::Edit);
        const RECT r = testing::placeInClient(window, child);
        EXPECT_EQ(r.left, px(want.x));
        EXPECT_EQ(r.top, px(want.y));
        // Size is scaled on its own, not as the difference of two scaled edges, which could round
        // to another pixel.
        EXPECT_EQ(r.right - r.left, px(want.cx));
        EXPECT_EQ(r.bottom - r.top, px(want.cy));
        std::string text = windowText(child);
        switch (want.text) {
            case layout::Text::Heading: EXPECT_EQ(text, "Vantrel 1.0.0"); break;
            case layout::Text::MainButton: EXPECT_EQ(text, "Установить"); break;
            case layout::Text::Description:
                EXPECT_TRUE(text.starts_with("Чат, который рисует")) << text;
                EXPECT_NE(text.find("\r\n"), std::string::npos) << "wrapped";
                break;
            case layout::Text::Folder: EXPECT_TRUE(text.ends_with("\\Vantrel")) << text; break;
            // Several rows may carry no table text; only the free-space line is checked, by its
            // opening, since the rest varies by machine.
            case layout::Text::Empty:
                if (want.field == layout::Field::Free) EXPECT_TRUE(text.starts_with("Будет установлено в ")) << text;
                break;
            default: EXPECT_EQ(text, layout::fixedText(want.text));
        }
        if (want.field == layout::Field::Desktop || want.field == layout::Field::Start)
            EXPECT_EQ(::SendMessageW(child, BM_GETCHECK, 0, 0), BST_CHECKED);
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    // The assertion in the loop catches too few controls; a sibling left over here means too many.
    EXPECT_EQ(child, nullptr) << "exactly twelve controls";

}

// Width of a text in the wizard's body font (9 pt Segoe UI at the system DPI).
int32_t bodyTextWidth(const std::string& text, int32_t dpi) {
    HFONT font = ::CreateFontW(layout::fontHeight(9, dpi), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    // The extent call counts UTF-16 units, so the UTF-8 text is converted before its length is
    // taken.
    std::wstring w = win32::wide(text);
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc, w.c_str(), int(w.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    return int32_t(size.cx);
}

TEST_F(WizardWindow, FreeSpaceLineStaysOneLineForAnyFolder) {
    const int32_t dpi = int32_t(::GetDpiForSystem());
    HWND edit = ::GetDlgItem(window, layout::kIdEdit);
    HWND free = nullptr;
    // The line is found by its opening words, so it must already be filled when the walk starts.
    for (HWND h = ::GetWindow(window, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (windowText(h).starts_with("Будет установлено в ")) free = h;
    ASSERT_NE(free, nullptr);
    RECT box;
    ::GetClientRect(free, &box);
    // Whether a folder must be shortened depends on the amount and the warning
    // the line shows, which depend on this machine's free space: what the line
    // must hold is measured from the amount it shows, never assumed.
    const std::string head = "Будет установлено в ", amountMark = " · свободно ";
    // The first folder holds percent sequences that would change if the text were ever used as a
    // format or expanded; the second is long and Cyrillic, to press on the width.
    for (const std::string folder : {"C:\\%dropbox%\\%d%s%.0f%%\\Vantrel",
                                     "C:\\Программы\\Нейросети\\Генерация изображений и видео\\Локальные "
                                     "модели\\Эксперименты\\Vantrel"}) {
        SCOPED_TRACE(folder);
        std::wstring w = win32::wide(folder);
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));  // EN_CHANGE refreshes the line
        // Read once it names this folder, whole or shortened around "…" (half a minute at most).
        auto namesFolder = [&](const std::string& text) {
            size_t end = text.find(amountMark);
            if (!text.starts_with(head) || end == std::string::npos) return false;
            const std::string shown = text.substr(head.size(), end - head.size());
            // For a shown "C:\Пр…\Vantrel", the part before the mark must begin the folder and the
            // part after it must end it. The mark takes several bytes in UTF-8, hence its size()
            // rather than 1.
            size_t cut = shown.find("…");
            return shown == folder || (cut != std::string::npos && folder.starts_with(shown.substr(0, cut)) &&
                                       folder.ends_with(shown.substr(cut + std::string("…").size())));
        };
        std::string line = windowText(free);
        // 600 tries of 50 ms make the half minute. Running out is no failure in itself; the checks
        // below then report the stale line.
        for (int i = 0; i < 600 && !namesFolder(line); ++i, line = windowText(free)) ::Sleep(50);
        EXPECT_LE(bodyTextWidth(line, dpi), box.right) << line;
        EXPECT_TRUE(line.starts_with(head)) << line;
        size_t amount = line.find(amountMark);
        // Must stop the test here, because substr below throws when given npos.
        ASSERT_NE(amount, std::string::npos) << line;
        EXPECT_NE(line.find(" ГБ"), std::string::npos) << line;
        // Rebuilds the unshortened line with the amount and any warning actually shown, so only
        // the folder differs.
        const std::string whole = head + folder + line.substr(amount);
        // With a box 400 wide, a full line of 399 must be shortened, while one of 398 must appear
        // whole.
        if (bodyTextWidth(whole, dpi) > box.right - 2) {  // the wizard keeps two pixels free
            // The backslash right after the mark shows that the kept tail begins at a path
            // separator, not inside a name.
            EXPECT_NE(line.find("…\\"), std::string::npos) << line;
            EXPECT_NE(line.find("\\Vantrel · свободно "), std::string::npos) << "the last element stays: " << line;
        } else {
            EXPECT_EQ(line, whole) << "a folder that fits is shown in full";
        }
    }
}

}  // namespace
}  // namespace vantrel
