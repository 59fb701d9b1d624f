// An install run by the installed uninstaller itself (its name spelt in
// another case, as a command line or Explorer may give it) leaves that file
// as it is: it is the running program, which Windows will not replace.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "install/apply/install.h"
#include "no_progress.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

TEST(RunningUninstaller, AnInstallRunByItNeverReplacesItself) {
    testing::FakeMachine m;
    m.fs.addFile("C:\\V\\uninstall.exe", "setup itself");
    m.fs.node("C:\\V\\uninstall.exe")->running = true;
    m.self.exe = "c:\\v\\UNINSTALL.EXE";
    auto payload = testing::ZipBuilder().add("Vantrel.exe", "exe").add("README.md", "readme").build();
    auto err = install(m.os, payload, m.folder("C:\\V"), false, testing::ignoreProgress);
    ASSERT_FALSE(err) << err->text;
    EXPECT_EQ(m.fs.read("C:\\V\\uninstall.exe"), "setup itself");
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), "exe");
}

}  // namespace
}  // namespace vantrel
