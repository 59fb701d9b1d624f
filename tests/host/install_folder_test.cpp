// The install folder is made in one place, by one resolution: every spelling
// the three roads accept comes out in one form, and every refusal is the
// road's to word.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_platform.h"
#include "install/rules/folder_refusals.h"
#include "install/detect/location.h"
#include "install/rules/install_folder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;

std::string lengthOf(size_t units) {  // C:\aaa…\aaa… of exactly that many characters
    std::string folder = "C:";
    while (folder.size() < units) {
        folder += "\\";
        folder += std::string(std::min<size_t>(100, units - folder.size()), 'a');
    }
    return folder;
}

struct Case {
    std::string typed;
    FolderUse use;
    std::optional<std::string> folder;      // the one form, when made
    std::optional<FolderRefusal> refusal;  // else why not
};

TEST(InstallFolder, EachSpellingComesOutInOneFormOrIsRefused) {
    const Case cases[] = {
        {"C:\\Apps\\Vantrel", FolderUse::Install, "C:\\Apps\\Vantrel", std::nullopt},
        {"c:/apps/Vantrel/", FolderUse::Install, "c:\\apps\\Vantrel", std::nullopt},  // letter case as typed
        {"C:\\Apps\\Vantrel.", FolderUse::Install, "C:\\Apps\\Vantrel", std::nullopt},  // as Windows reads it
        {"C:\\Apps\\.\\New\\..\\Vantrel", FolderUse::Install, "C:\\Apps\\Vantrel", std::nullopt},
        {"C:\\APPS~1\\Vantrel", FolderUse::Install, "C:\\Apps\\Vantrel", std::nullopt},  // an 8.3 alias
        {"\\\\?\\C:\\Apps\\Vantrel", FolderUse::Install, "C:\\Apps\\Vantrel", std::nullopt},
        {"Vantrel", FolderUse::Install, "C:\\Users\\u\\Vantrel", std::nullopt},  // the current folder's
        {"\\\\?\\C:\\Apps\\Vantrel.", FolderUse::Install, std::nullopt, FolderRefusal::ExtendedFormOnly},
        {lengthOf(245), FolderUse::Install, lengthOf(245), std::nullopt},
        {lengthOf(246), FolderUse::Install, std::nullopt, FolderRefusal::TooLong},
        // A removal takes what stands, however long; never a root or a spelling that names none.
        {lengthOf(246), FolderUse::Removal, lengthOf(246), std::nullopt},
        {"C:\\Apps\\Vantrel.", FolderUse::Removal, "C:\\Apps\\Vantrel", std::nullopt},
        {"\\\\?\\C:\\Apps\\Vantrel.", FolderUse::Removal, std::nullopt, FolderRefusal::ExtendedFormOnly},
        {"", FolderUse::Removal, std::nullopt, FolderRefusal::Unremovable},
        {"Vantrel", FolderUse::Removal, std::nullopt, FolderRefusal::Unremovable},
        {"C:\\", FolderUse::Removal, std::nullopt, FolderRefusal::Unremovable},
        {"C:\\ .", FolderUse::Removal, std::nullopt, FolderRefusal::Unremovable},  // the root once resolved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FakeMachine m;
        m.fs.addFile("C:\\Apps\\other.txt", "x");
        m.fs.addAlias("C:\\APPS~1", "C:\\Apps");
        FolderResolution r = resolveInstallFolder(m.os, c.typed, c.use);
        EXPECT_EQ(testing::folderText(r.folder), c.folder);
        EXPECT_EQ(r.refusal, c.refusal);
        if (r.folder) EXPECT_EQ(r.canonical, r.folder->text());
    }
}

// A folder named after a device, or spelled as a stream, is no folder an
// ordinary path names: Windows opens the device or the stream instead, and
// the application started from its shortcut would work elsewhere. Every road
// refuses it as it refuses a trailing dot or space.
TEST(InstallFolder, DeviceNamesAndStreamsAreRefusedOnEveryRoad) {
    const char* refused[] = {"C:\\Apps\\CON",       "C:\\Apps\\con",        "C:\\Apps\\Nul",
                             "C:\\Apps\\PRN\\Vantrel", "C:\\AUX\\Vantrel",     "C:\\Apps\\COM1",
                             "C:\\Apps\\com9",       "C:\\Apps\\LPT1",       "C:\\Apps\\aux.txt",
                             "C:\\Apps\\CON.Vantrel\\x", "C:\\Apps\\COM\xC2\xB9",  "C:\\Apps\\VT::$DATA",
                             "C:\\Apps\\VT:stream",  "C:\\Apps:x\\Vantrel",  "\\\\host\\share\\VT:s"};
    const char* accepted[] = {"C:\\Apps\\CONSOLE", "C:\\Apps\\COM10",  "C:\\Apps\\COM0x",
                              "C:\\Apps\\LPT",     "C:\\Apps\\my.con", "C:\\Apps\\NULL\\Vantrel",
                              "C:\\Apps\\xAUX"};
    for (FolderUse use : {FolderUse::Install, FolderUse::Removal}) {
        for (const char* typed : refused) {
            SCOPED_TRACE(typed);
            FakeMachine m;
            FolderResolution r = resolveInstallFolder(m.os, typed, use);
            EXPECT_FALSE(r.folder);
            EXPECT_EQ(r.refusal, FolderRefusal::ExtendedFormOnly);
            EXPECT_NE(extendedFormRefusal(r.canonical).find("только с префиксом"), std::string::npos);
        }
        for (const char* typed : accepted) {
            SCOPED_TRACE(typed);
            FakeMachine m;
            EXPECT_EQ(testing::folderText(resolveInstallFolder(m.os, typed, use).folder), std::string(typed));
        }
    }
    EXPECT_NE(extendedFormRefusal("C:\\Apps\\CON").find("имя устройства"), std::string::npos);
    EXPECT_NE(extendedFormRefusal("C:\\Apps\\VT:s").find("поток"), std::string::npos);
}

TEST(InstallFolder, APathInsideIsTheFolderAndTheNameJoinedOnce) {
    const InstallFolder dir = testing::installFolder("D:\\Apps\\Vantrel");
    EXPECT_EQ(dir.inside(*RelativeName::of("data/chats\\1.json")), "D:\\Apps\\Vantrel\\data\\chats\\1.json");
    EXPECT_EQ(dir.inside("uninstall.exe.1.old"), "D:\\Apps\\Vantrel\\uninstall.exe.1.old");
    EXPECT_EQ(dir.inside(""), "D:\\Apps\\Vantrel");
}

}  // namespace
}  // namespace vantrel
