#include <gtest/gtest.h>

#include "fake_platform.h"
#include "install/shortcuts.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using Calls = std::vector<std::string>;

TEST(KnownFolders, FallBackToTheEnvironment) {
    FakeMachine m;
    m.shell.folders.clear();
    m.env.vars["APPDATA"] = "C:\\Users\\u\\AppData\\Roaming";
    EXPECT_EQ(startMenuDir(m.os), "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    m.env.vars.clear();
    EXPECT_EQ(desktopDir(m.os), "\\Desktop") << "an unset variable expands to nothing";
    m.env.vars["USERPROFILE"] = "C:\\Users\\Иван";
    EXPECT_EQ(desktopDir(m.os), "C:\\Users\\Иван\\Desktop");
    m.shell.folders[KnownFolder::Desktop] = "D:\\Рабочий стол";
    EXPECT_EQ(desktopDir(m.os), "D:\\Рабочий стол") << "the known folder wins";
}

TEST(KnownFolders, ExpansionForms) {
    FakeMachine m;
    m.env.vars = {{"A", "1"}, {"B_2", "2"}};
    EXPECT_EQ(expandVariables(m.env, "${A}\\$B_2\\%A%\\$\\${MISSING}x"), "1\\2\\%A%\\$\\x");
    EXPECT_EQ(expandVariables(m.env, "${A"), "${A");
}

TEST(Shortcut, MakesTheCallsInOrderAndCleansUp) {
    FakeMachine m;
    std::string lnk = "C:\\Users\\u\\Desktop\\New\\Vantrel.lnk";
    EXPECT_FALSE(shortcut(m.os, lnk, "D:\\Apps\\Vantrel\\Vantrel.exe", "D:\\Apps\\Vantrel"));
    EXPECT_EQ(m.shell.calls, (Calls{"CoInitializeEx", "CoCreateInstance", "SetPath D:\\Apps\\Vantrel\\Vantrel.exe",
                                    "SetWorkingDirectory D:\\Apps\\Vantrel", "SetDescription Vantrel",
                                    "SetIconLocation D:\\Apps\\Vantrel\\Vantrel.exe,0", "QueryInterface IPersistFile",
                                    "Save " + lnk + " remember", "Release IPersistFile", "Release IShellLinkW",
                                    "CoUninitialize"}));
    EXPECT_TRUE(m.fs.stat("C:\\Users\\u\\Desktop\\New")->isFolder) << "the missing parent is made before saving";
}

TEST(Shortcut, FailuresStopAtTheFirstFailingCall) {
    struct Case {
        const char* failing;
        int32_t hr;
        const char* text;
        Calls tail;  // the calls after the failing one
    } cases[] = {
        {"CoCreateInstance", int32_t(0x80040154), "CoCreateInstance(ShellLink): HRESULT 0x80040154",
         {"CoUninitialize"}},
        {"SetPath", int32_t(0x80070057), "HRESULT 0x80070057", {"Release IShellLinkW", "CoUninitialize"}},
        {"SetIconLocation", int32_t(0x80004005), "HRESULT 0x80004005", {"Release IShellLinkW", "CoUninitialize"}},
        {"QueryInterface", int32_t(0x80004002), "HRESULT 0x80004002", {"Release IShellLinkW", "CoUninitialize"}},
        {"Save", int32_t(0x80070005), "HRESULT 0x80070005",
         {"Release IPersistFile", "Release IShellLinkW", "CoUninitialize"}},
    };
    for (auto& c : cases) {
        FakeMachine m;
        m.shell.results[c.failing] = c.hr;
        auto err = shortcut(m.os, "C:\\x\\Vantrel.lnk", "D:\\V\\Vantrel.exe", "D:\\V");
        ASSERT_TRUE(err) << c.failing;
        EXPECT_EQ(err->text, c.text);
        auto at = std::find_if(m.shell.calls.begin(), m.shell.calls.end(),
                               [&](auto& s) { return s.starts_with(c.failing); });
        ASSERT_NE(at, m.shell.calls.end());
        EXPECT_EQ(Calls(at + 1, m.shell.calls.end()), c.tail) << c.failing;
    }
}

TEST(Shortcut, SFalseCountsAsSuccess) {
    FakeMachine m;
    m.shell.results["SetDescription"] = 1;
    EXPECT_FALSE(shortcut(m.os, "C:\\x\\Vantrel.lnk", "D:\\V\\Vantrel.exe", "D:\\V"));
}

}  // namespace
}  // namespace vantrel
