#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/silent_install.h"
#include "core/text.h"
#include "fake_platform.h"
#include "no_progress.h"
#include "uninstall_archive.h"
#include "install/apply/install.h"
#include "install/apply/removal.h"
#include "install/rules/product.h"
#include "unicode_case.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ZipBuilder;

// Both links serve as keys into m.shell.saved, so they must match the paths install builds for the
// fake user's folders.
const std::string kStartMenuLink = "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Vantrel.lnk";
const std::string kDesktopLink = "C:\\Users\\u\\Desktop\\Vantrel.lnk";

// The sizes matter: 4096 + 6 + 8 + 2048 bytes are what the EstimatedSize checks add up. Changing
// an entry here means changing those sums too.
std::vector<uint8_t> samplePayload() {
    return ZipBuilder()
        .add("Vantrel.exe", std::string(4096, 'V'))
        .add("README.md", "readme")
        .add("config\\settings.env", "defaults")
        .add("config\\catalog.json", std::string(2048, 'c'))
        .build();
}

// The subscript adds an empty key when there is none, so this cannot tell a missing key from an
// empty one; a test of whether the key exists asks registry.find instead.
std::map<std::string, testing::FakeValue>& uninstallKey(FakeMachine& m) {
    return m.registry.keys[caseFold(product::kUninstallKey)];
}

TEST(UninstallValues, TwelveValuesForAFolder) {
    // The size goes in as bytes and comes out in whole kilobytes, rounded down: 8728492 / 1024 is
    // 8523.9, recorded as 8523.
    auto v = uninstallValues(testing::installFolder("D:\\Apps\\Vantrel"), "20261215", 8728492);
    std::map<std::string, std::string> s(v.strings.begin(), v.strings.end());
    // Counted before the lookups below, because a map's subscript adds a name that is missing.
    // Nine strings and the three numbers make the twelve values.
    EXPECT_EQ(s.size(), 9u);
    EXPECT_EQ(s["DisplayName"], "Vantrel");
    EXPECT_EQ(s["Publisher"], "Kestrune");
    EXPECT_EQ(s["URLInfoAbout"], "");
    EXPECT_EQ(s["DisplayVersion"], "1.0.0");
    EXPECT_EQ(s["InstallLocation"], "D:\\Apps\\Vantrel");
    EXPECT_EQ(s["DisplayIcon"], "D:\\Apps\\Vantrel\\Vantrel.exe");
    EXPECT_EQ(s["InstallDate"], "20261215");
    // The quotes keep the program's path one argument when the folder has spaces in its name.
    EXPECT_EQ(s["UninstallString"], "\"D:\\Apps\\Vantrel\\uninstall.exe\" --uninstall");
    EXPECT_EQ(s["QuietUninstallString"], "\"D:\\Apps\\Vantrel\\uninstall.exe\" --uninstall --quiet");
    EXPECT_EQ(v.dwords, (std::vector<std::pair<std::string, uint32_t>>{
                            {"NoModify", 1}, {"NoRepair", 1}, {"EstimatedSize", 8523}}));

    // A folder reaches the values only resolved: a trailing separator is gone.
    auto trailing = uninstallValues(testing::installFolder("D:\\Apps\\Vantrel\\"), "20261215", 0);
    std::map<std::string, std::string> t(trailing.strings.begin(), trailing.strings.end());
    EXPECT_EQ(t["InstallLocation"], "D:\\Apps\\Vantrel");
    EXPECT_EQ(t["DisplayIcon"], "D:\\Apps\\Vantrel\\Vantrel.exe");
    EXPECT_EQ(t["UninstallString"], "\"D:\\Apps\\Vantrel\\uninstall.exe\" --uninstall");
}

// uninstall.exe of the installation may be running (a removal's starter
// waiting for this install, or asking its question): it is renamed aside,
// which Windows allows, and the new one takes its name; a file set aside
// earlier goes once its program has ended, and one still running keeps its
// name while the next takes another. When uninstall.exe can be neither
// replaced nor renamed, the install fails and says so, its own copy left
// whole beside it: the next removal reads both lists.
TEST(Install, ARunningUninstallerIsSetAsideForTheNewOne) {
    const std::string uninstaller = "C:\\V\\uninstall.exe", aside = "C:\\V\\uninstall.exe.old",
                      secondAside = "C:\\V\\uninstall.exe.1.old", incoming = "C:\\V\\uninstall.exe.new";
    struct Case {
        const char* name;
        bool running, held, earlierAside, earlierRuns;
        bool ok;
        std::string uninstallerData;
        std::map<std::string, std::string> copies;  // what else stands beside it
    } cases[] = {
        {"running", true, false, false, false, true, "setup", {{aside, "old setup"}}},
        {"running, an earlier one set aside", true, false, true, false, true, "setup", {{aside, "old setup"}}},
        {"running, an earlier one set aside still runs", true, false, true, true, true, "setup",
         {{aside, "an earlier one"}, {secondAside, "old setup"}}},
        {"not running, an earlier one set aside", false, false, true, false, true, "setup", {}},
        {"held: neither replaced nor renamed", false, true, false, false, false, "old setup", {{incoming, "setup"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        m.fs.addFile(m.self.exe, "setup");
        m.fs.addFile(uninstaller, "old setup");
        m.fs.node(uninstaller)->running = c.running;
        m.fs.node(uninstaller)->locked = c.held;
        if (c.earlierAside) {
            m.fs.addFile(aside, "an earlier one");
            m.fs.node(aside)->running = c.earlierRuns;
        }
        auto err = install(m.os, samplePayload(), m.folder("C:\\V"), false, testing::ignoreProgress);
        EXPECT_EQ(!err, c.ok) << (err ? err->text : "");
        EXPECT_EQ(m.fs.read(uninstaller), c.uninstallerData);
        std::map<std::string, std::string> copies;
        for (const std::string& path : m.fs.tree("C:\\V"))
            if (path.starts_with(uninstaller + ".")) copies[path] = m.fs.read(path);
        EXPECT_EQ(copies, c.copies);
    }
}

// The incoming copy that cannot be written whole (the disk fills part-way)
// goes again, so that no partial setup is left for a list; and a new
// uninstall.exe that cannot be moved in after the running one was set aside
// puts that one back: the installation always keeps an uninstaller.
TEST(Install, AFailedCopyOrMoveLeavesTheInstallationItsUninstaller) {
    const std::string uninstaller = "C:\\V\\uninstall.exe";
    struct Case {
        const char* name;
        std::function<void(FakeMachine&)> arrange;
        std::string errorStart;
    } cases[] = {
        {"the copy's write fails part-way",
         [](FakeMachine& m) { m.fs.capacity = m.fs.usedBytes() + m.fs.read(m.self.exe).size() / 2; },
         "uninstall.exe: "},
        {"the new one cannot be moved in after the running one was set aside",
         [&](FakeMachine& m) {
             m.fs.node(uninstaller)->running = true;
             m.fs.failMoveTo.insert(m.fs.key(uninstaller));
         },
         "uninstall.exe: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        m.fs.addFile("C:\\V\\Vantrel.exe", "old");
        m.fs.addFile(uninstaller, "old setup");
        m.fs.addFile(m.self.exe, std::string(4096, 'S'));
        c.arrange(m);
        auto err = install(m.os, ZipBuilder().add("Vantrel.exe", "exe").build(), m.folder("C:\\V"), false, testing::ignoreProgress);
        ASSERT_TRUE(err);
        EXPECT_TRUE(err->text.starts_with(c.errorStart)) << err->text;
        EXPECT_EQ(m.fs.read(uninstaller), "old setup");
        for (const std::string& path : m.fs.tree("C:\\V"))
            if (path.starts_with(uninstaller + ".")) EXPECT_EQ(m.fs.read(path).size(), 4096u) << "only whole copies stay: " << path;
    }
}

TEST(Install, FreshInstallWritesFilesUninstallerKeyAndStartMenuLink) {
    FakeMachine m;
    auto payload = samplePayload();
    ASSERT_FALSE(install(m.os, payload, m.folder("C:\\Apps\\Vantrel"), false, testing::ignoreProgress));
    EXPECT_EQ(m.fs.read("C:\\Apps\\Vantrel\\uninstall.exe"), "setup-binary");
    EXPECT_EQ(m.fs.read("C:\\Apps\\Vantrel\\config\\settings.env"), "defaults");
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel\\.write-test"));
    auto& key = uninstallKey(m);
    EXPECT_EQ(key.size(), 12u);
    EXPECT_EQ(key["EstimatedSize"].number, (4096u + 6 + 8 + 2048) / 1024);
    EXPECT_EQ(key["InstallDate"].text, "20261215");
    EXPECT_EQ(m.shell.saved[kStartMenuLink], (Shortcut{"C:\\Apps\\Vantrel\\Vantrel.exe", "C:\\Apps\\Vantrel", "Vantrel",
                                                       "C:\\Apps\\Vantrel\\Vantrel.exe", 0}));
    EXPECT_EQ(m.shell.saved.count(kDesktopLink), 0u);
}

TEST(Install, UpdateKeepsUserFilesAndUnknownValuesAndCountsOnlyWrittenBytes) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\config\\settings.env", "my settings");
    m.fs.addFile("C:\\V\\data\\chats.db", "chats");
    m.fs.addFile("C:\\V\\Vantrel.exe", "old exe");
    uninstallKey(m)["Comments"] = {true, "kept"};
    uninstallKey(m)["InstallDate"] = {true, "20200101"};
    m.clock.date = "20261216";
    ASSERT_FALSE(install(m.os, samplePayload(), m.folder("C:\\V"), true, testing::ignoreProgress));
    EXPECT_EQ(m.fs.read("C:\\V\\config\\settings.env"), "my settings");
    EXPECT_EQ(m.fs.read("C:\\V\\data\\chats.db"), "chats");
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), std::string(4096, 'V'));
    EXPECT_EQ(uninstallKey(m)["Comments"].text, "kept");
    EXPECT_EQ(uninstallKey(m)["InstallDate"].text, "20261216");
    EXPECT_EQ(uninstallKey(m)["EstimatedSize"].number, (4096u + 6 + 2048) / 1024);
    EXPECT_EQ(m.shell.saved.count(kDesktopLink), 1u) << "desktop link on request";
}

TEST(Install, RunningAsTheInstalledUninstallerSkipsTheCopy) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\uninstall.exe", "setup itself");
    m.self.exe = "c:\\v\\UNINSTALL.EXE";
    ASSERT_FALSE(install(m.os, samplePayload(), m.folder("C:\\V"), false, testing::ignoreProgress));
    EXPECT_EQ(m.fs.read("C:\\V\\uninstall.exe"), "setup itself");
}

TEST(Install, FailuresCarryTheMessageOfTheirStep) {
    struct Case {
        const char* what;
        std::function<void(FakeMachine&)> breakIt;
        std::string message;
        bool keyWritten;
    } cases[] = {
        {"folder", [](FakeMachine& m) { m.fs.failMakeFolders.insert(testing::FakeFileSystem::key("C:\\V")); },
         "не удалось создать папку C:\\V: Отказано в доступе", false},
        {"probe", [](FakeMachine& m) { m.fs.failCreate.insert(testing::FakeFileSystem::key("C:\\V\\.write-test")); },
         "нет прав на запись в C:\\V. Выберите папку вне Program Files, например на диске D:", false},
        {"extraction",
         [](FakeMachine& m) {
             m.fs.addFile("C:\\V\\README.md", "x");
             m.fs.node("C:\\V\\README.md")->locked = true;
         },
         "README.md: Процесс не может получить доступ к файлу, так как этот файл занят другим процессом", false},
        {"uninstaller", [](FakeMachine& m) { m.self.exe = "C:\\gone.exe"; },
         "uninstall.exe: Не удаётся найти указанный файл", false},
        {"registry", [](FakeMachine& m) { m.registry.failCreate = true; }, "запись в реестр: Отказано в доступе",
         false},
        {"start menu", [](FakeMachine& m) { m.shell.results[LinkStep::Save] = int32_t(0x80070005); },
         "ярлык в меню «Пуск»: HRESULT 0x80070005", true},
    };
    for (auto& c : cases) {
        FakeMachine m;
        c.breakIt(m);
        auto err = install(m.os, samplePayload(), m.folder("C:\\V"), true, testing::ignoreProgress);
        ASSERT_TRUE(err) << c.what;
        EXPECT_EQ(err->text, c.message) << c.what;
        EXPECT_EQ(m.registry.find(product::kUninstallKey) != nullptr, c.keyWritten) << c.what;
        EXPECT_EQ(m.shell.saved.count(kDesktopLink), 0u) << c.what << ": nothing after the failing step";
    }
}

TEST(Install, DesktopLinkFailureComesAfterACompleteInstallation) {
    FakeMachine m;
    m.shell.failSaveOf = kDesktopLink;
    auto err = install(m.os, samplePayload(), m.folder("C:\\V"), true, testing::ignoreProgress);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "ярлык на рабочем столе: HRESULT 0x80070005");
    EXPECT_EQ(m.shell.saved.count(kStartMenuLink), 1u);
    EXPECT_EQ(uninstallKey(m).size(), 12u);
}

TEST(Install, BrokenPayloadIsReportedAsADamagedInstaller) {
    FakeMachine m;
    std::vector<uint8_t> junk(64, 'x');
    auto err = install(m.os, junk, m.folder("C:\\V"), false, testing::ignoreProgress);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err->text.starts_with("установщик повреждён: ")) << err->text;
}

struct SilentRun {
    int status;
    std::vector<std::string> lines;
};

// Reported lines are collected in order, so a test can check both that a success says nothing and
// that a failure says one thing.
SilentRun runSilent(FakeMachine& m, const Args& args) {
    SilentRun r;
    r.status = silentInstall(m.os, samplePayload(), args, [&](const std::string& l) { r.lines.push_back(l); });
    return r;
}

TEST(SilentInstall, ResolvesTheFolder) {
    struct Case {
        Args args;
        const char* installedTo;
    } cases[] = {
        {{"/S", "--dir", "C:\\Apps"}, "C:\\Apps"},
        {{"--DIR", "D:\\Tools", "/s"}, "D:\\Tools\\Vantrel"},
        {{"--silent", "--dir"}, "D:\\Vantrel"},
        {{"--dir", "", "--silent"}, "D:\\Vantrel"},
        {{"--dir", "Apps", "--silent"}, "C:\\Users\\u\\Apps"},
        {{"--dir", "--silent"}, "C:\\Users\\u\\--silent"},
        // The folder in the form Windows itself uses for it.
        {{"--dir", " C:\\Pad ", "/S"}, "C:\\Pad"},
        {{"--dir", " ", "/S"}, "C:\\Users\\u\\Vantrel"},
        {{"--dir", ".", "/S"}, "C:\\Users\\u\\Vantrel"},
        {{"--dir", "C:\\t\\run\\Vantrel.", "/S"}, "C:\\t\\run\\Vantrel"},
        {{"--dir", "C:\\t. \\run \\Vantrel", "/S"}, "C:\\t\\run\\Vantrel"},
        {{"--dir", "\\\\?\\C:\\Apps", "/S"}, "C:\\Apps"},
        {{"--dir", "C:\\PROGRA~1\\Vantrel", "/S"}, "C:\\Program Files\\Vantrel"},
        // A root gets the product folder even when it holds a marker.
        {{"--dir", "C:\\", "/S"}, "C:\\Vantrel"},
    };
    for (auto& c : cases) {
        FakeMachine m;
        m.drives.add('D', 3, uint64_t(500) << 30);
        m.fs.addFile("C:\\config\\settings.env", "left on the drive's root");
        m.fs.addFolder("C:\\Program Files");
        m.fs.addAlias("C:\\PROGRA~1", "C:\\Program Files");
        m.fs.addFile("D:\\Tools\\other.txt", "x");
        auto r = runSilent(m, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.lines.empty());
        // The recorded folder and the one holding the program are checked separately, since the
        // later removal works from the record. The failure text prints two arguments, so a row
        // needs at least two.
        EXPECT_EQ(uninstallKey(m)["InstallLocation"].text, c.installedTo) << c.args[0] << " " << c.args[1];
        EXPECT_TRUE(m.fs.exists(std::string(c.installedTo) + "\\Vantrel.exe"));
        EXPECT_EQ(m.shell.saved.count(kDesktopLink), 0u) << "never a desktop link when silent";
    }
}

// A folder typed with a trailing dot or space is the folder Windows drops them
// from: the user's own folder, which gets the product folder like any other
// non-empty one. Taken as typed it would look missing and the payload would land
// among the user's files, which a data-removing uninstall then deletes.
TEST(SilentInstall, ATrailingDotOrSpaceNeverInstallsAmongTheUsersFiles) {
    for (const char* typed : {"C:\\Games4", "C:\\Games4.", "C:\\Games4 ", "C:\\Games4.\\", "C:\\Games4\\.",
                              "C:\\Games4. . ", "c:/games4./"}) {
        FakeMachine m;
        m.fs.addFile("C:\\Games4\\data\\saves\\slot1.sav", "the user's save");
        m.fs.addFile("C:\\Games4\\other.txt", "the user's notes");
        auto r = runSilent(m, {"/S", "--dir", typed});
        ASSERT_EQ(r.status, 0) << typed;
        // A copy, not a reference into the key: the uninstall below may remove the key, and the
        // path is still needed.
        const std::string recorded = uninstallKey(m)["InstallLocation"].text;
        // Compared without letter case because the spelling is kept as typed: c:/games4./ is
        // recorded with a small c and g.
        EXPECT_TRUE(equalFold(recorded, "C:\\Games4\\Vantrel")) << typed << " recorded " << recorded;
        EXPECT_FALSE(m.fs.exists("C:\\Games4\\Vantrel.exe")) << typed;

        // Removes from the recorded folder, as the registered uninstaller would, so a wrong record
        // would show up as lost user files in the checks that follow.
        EXPECT_FALSE(uninstall(m.os, samplePayload(), m.folder(recorded), false)) << typed;
        EXPECT_EQ(m.fs.read("C:\\Games4\\data\\saves\\slot1.sav"), "the user's save") << typed;
        EXPECT_EQ(m.fs.read("C:\\Games4\\other.txt"), "the user's notes") << typed;
        EXPECT_FALSE(m.fs.exists("C:\\Games4\\Vantrel")) << typed;
    }
}

// Only the \\?\ form names a folder whose name ends in a dot or a space;
// recorded, Windows would read it as another folder and the registered
// uninstaller could never start. Refused before anything is written.
TEST(SilentInstall, AFolderOnlyTheExtendedFormNamesIsRefused) {
    for (const char* typed : {"\\\\?\\C:\\X\\Vantrel.", "\\\\?\\C:\\X. \\Vantrel", "\\\\?\\C:\\X \\Vantrel",
                              "C:\\X\\CON", "C:\\X\\aux.txt", "C:\\X\\COM1", "C:\\X\\VT::$DATA", "C:\\X\\VT:stream"}) {
        SCOPED_TRACE(typed);
        FakeMachine m;
        auto r = runSilent(m, {"/S", "--dir", typed});
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NE(r.lines[0].find("только с префиксом \\\\?\\"), std::string::npos) << r.lines[0];
        EXPECT_FALSE(m.fs.exists("C:\\X")) << "nothing written";
        EXPECT_TRUE(uninstallKey(m).empty());
    }
}

TEST(SilentInstall, StopsTheApplicationBeforeInstalling) {
    FakeMachine m;
    // The program already there makes C:\V an installation to update, so no product folder is
    // added although the folder is not empty.
    m.fs.addFile("C:\\V\\Vantrel.exe", "old");
    m.processes.running = {{40, "C:\\V\\Vantrel.exe"}};
    m.fs.node("C:\\V\\Vantrel.exe")->locked = true;
    // The lock outlives the process until the code next sleeps, much as Windows may free a
    // program's file a little after its end. Were the file replaced without any wait, it would
    // still be locked and the install would fail.
    m.clock.onSleep = [&] {
        if (!m.processes.exists(40) && m.fs.node("C:\\V\\Vantrel.exe")) m.fs.node("C:\\V\\Vantrel.exe")->locked = false;
    };
    auto r = runSilent(m, {"/S", "--dir", "C:\\V"});
    EXPECT_EQ(r.status, 0);
    // The first entry in the log must be the termination: the application is stopped before
    // anything else is done to processes.
    EXPECT_EQ(m.processes.log.front(), "terminate 40 wait 15000");
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), std::string(4096, 'V'));
}

TEST(SilentInstall, FailureIsOneLineAndStatusOne) {
    FakeMachine m;
    // The fake machine has no drive Q:, so making the folder is the step that fails.
    auto r = runSilent(m, {"/S", "--dir", "Q:\\Apps"});
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "не удалось создать папку Q:\\Apps: Не удаётся найти указанный путь");
    // Each control character becomes one space and none are merged: \n gives a single space, \r\t
    // gives two.
    auto multi = runSilent(m, {"/S", "--dir", "Q:\\Line\nBreak\r\tTab"});
    ASSERT_EQ(multi.lines.size(), 1u);
    EXPECT_EQ(multi.lines[0], "не удалось создать папку Q:\\Line Break  Tab: Не удаётся найти указанный путь")
        << "control characters of any name become spaces: still one line";
}

}  // namespace
}  // namespace vantrel
