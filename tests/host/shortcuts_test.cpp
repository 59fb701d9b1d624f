/*
 * Checks how shortcut folders are resolved and how a link file is written, using the in-memory
 * FakeMachine in place of Windows. The folder tests set the fake shell's known folders and the
 * environment, then compare the returned path. The link tests call shortcut and look for its
 * effects in both the links the fake shell recorded and the fake file system. A result that tests
 * false means success; otherwise it carries the error text.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "install/registration/shortcuts.h"

namespace vantrel {
namespace {

using testing::FakeMachine;

TEST(KnownFolders, FallBackToTheEnvironment) {
    FakeMachine m;
    m.shell.folders.clear();
    m.env.vars["APPDATA"] = "C:\\Users\\u\\AppData\\Roaming";
    EXPECT_EQ(startMenuDir(m.os), "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    m.env.vars.clear();
    EXPECT_EQ(desktopDir(m.os), "\\Desktop") << "an unset variable expands to nothing";
    m.env.vars["USERPROFILE"] = "C:\\Users\\Иван";
    EXPECT_EQ(desktopDir(m.os), "C:\\Users\\Иван\\Desktop");
    // USERPROFILE is still set here, so this shows precedence and not just another fallback.
    m.shell.folders[KnownFolder::Desktop] = "D:\\Рабочий стол";
    EXPECT_EQ(desktopDir(m.os), "D:\\Рабочий стол") << "the known folder wins";
}

TEST(KnownFolders, ExpansionForms) {
    FakeMachine m;
    m.env.vars = {{"A", "1"}, {"B_2", "2"}};
    // ${A} gives 1, and $B_2 gives 2 because the name ends at the backslash. %A% and a lone $ stay
    // as written, while ${MISSING} vanishes and leaves the x.
    EXPECT_EQ(expandVariables(m.env, "${A}\\$B_2\\%A%\\$\\${MISSING}x"), "1\\2\\%A%\\$\\x");
    EXPECT_EQ(expandVariables(m.env, "${A"), "${A");
}

TEST(Shortcut, SavesTheLinkThatStartsTheTargetInItsFolder) {
    FakeMachine m;
    std::string lnk = "C:\\Users\\u\\Desktop\\New\\Vantrel.lnk";
    m.fs.addFile(lnk, "an older link");
    EXPECT_FALSE(shortcut(m.os, lnk, "D:\\Apps\\Vantrel\\Vantrel.exe", "D:\\Apps\\Vantrel"));
    // Comparing the whole map also fails the test if a second link was saved.
    EXPECT_EQ(m.shell.saved, (std::map<std::string, Shortcut>{
                                 {lnk, {"D:\\Apps\\Vantrel\\Vantrel.exe", "D:\\Apps\\Vantrel", "Vantrel",
                                        "D:\\Apps\\Vantrel\\Vantrel.exe", 0}}}));
    EXPECT_EQ(m.fs.read(lnk), "lnk") << "an existing link is replaced";
    EXPECT_TRUE(m.fs.stat("C:\\Users\\u\\Desktop\\New")->isFolder);
}

TEST(Shortcut, EachFailingStepGivesItsTextAndWritesNothing) {
    struct Case {
        LinkStep step;
        // These codes exceed INT32_MAX, so the cast makes them negative, which is what marks an
        // HRESULT as a failure: 0x80004005 becomes -2147467259.
        int32_t hr;
        const char* text;
        bool folderMade;  // the link's folder is made only right before the file is written
    } cases[] = {
        {LinkStep::CreateObject, int32_t(0x80040154), "CoCreateInstance(ShellLink): HRESULT 0x80040154", false},
        {LinkStep::SetPath, int32_t(0x80070057), "HRESULT 0x80070057", false},
        {LinkStep::SetWorkingDirectory, int32_t(0x80070057), "HRESULT 0x80070057", false},
        {LinkStep::SetDescription, int32_t(0x8007000E), "HRESULT 0x8007000E", false},
        {LinkStep::SetIconLocation, int32_t(0x80004005), "HRESULT 0x80004005", false},
        {LinkStep::QueryPersistFile, int32_t(0x80004002), "HRESULT 0x80004002", false},
        {LinkStep::Save, int32_t(0x80070005), "HRESULT 0x80070005", true},
    };
    for (auto& c : cases) {
        FakeMachine m;
        m.shell.results[c.step] = c.hr;
        auto err = shortcut(m.os, "C:\\x\\Vantrel.lnk", "D:\\V\\Vantrel.exe", "D:\\V");
        ASSERT_TRUE(err) << c.text;
        EXPECT_EQ(err->text, c.text);
        EXPECT_TRUE(m.shell.saved.empty()) << c.text;
        EXPECT_FALSE(m.fs.exists("C:\\x\\Vantrel.lnk")) << c.text;
        EXPECT_EQ(m.fs.exists("C:\\x"), c.folderMade) << c.text;
    }
}

TEST(Shortcut, AFolderThatCannotBeMadeFailsTheSave) {
    FakeMachine m;
    // No link step is scripted to fail; the file at the parent's path is the obstacle. 0x80070003
    // is Win32 error 3, path not found, as an HRESULT.
    m.fs.addFile("C:\\x", "a file where the folder would be");
    auto err = shortcut(m.os, "C:\\x\\Vantrel.lnk", "D:\\V\\Vantrel.exe", "D:\\V");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "HRESULT 0x80070003");
    EXPECT_TRUE(m.shell.saved.empty());
}

TEST(Shortcut, SFalseCountsAsSuccess) {
    FakeMachine m;
    // S_FALSE is 1, so success has to mean "not negative"; a test for zero would reject this link.
    m.shell.results[LinkStep::SetDescription] = 1;
    EXPECT_FALSE(shortcut(m.os, "C:\\x\\Vantrel.lnk", "D:\\V\\Vantrel.exe", "D:\\V"));
    EXPECT_EQ(m.shell.saved.count("C:\\x\\Vantrel.lnk"), 1u);
}

}  // namespace
}  // namespace vantrel
