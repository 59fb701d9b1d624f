// Updates from one version to another: what the previous version shipped and
// this one does not goes, the user's files stay, read-only files are replaced.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "uninstall_archive.h"
#include "install/apply/install.h"
#include "install/apply/removal.h"
#include "install/plan/removal_list.h"
#include "setup_builds.h"
#include "setup_runs.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::Files;
using testing::registerSetup;
using Build = testing::SetupBuild;
using Paths = std::vector<std::string>;

const std::string kDir = "C:\\V";
const std::string& kManifest = testing::kSetupManifest;

std::string zip(const Files& files) { return testing::zipOf(files); }

using testing::runSetup;

// Chosen together with kV2 so that one update meets every kind of change: replaced and dropped
// files, a folder dropped whole, a name that changes only in case, a file that becomes a folder, a
// folder that becomes a file, and a user-owned settings file that the next release no longer
// ships.
const Build kV1{"setup-1.0", {{"Vantrel.exe", "v1"}, {"a.txt", "a1"}, {"lib\\old.dll", "old"},
                              {"plugins\\x\\y.py", "y"}, {"Readme.md", "r1"}, {"tools", "a file"},
                              {"docs\\guide\\index.html", "g"}, {"config\\settings.env", "defaults"}}};
const Build kV2{"setup-2.0", {{"Vantrel.exe", "v2"}, {"a.txt", "a2"}, {"lib\\new.dll", "new"},
                              {"README.md", "r2"}, {"tools\\run.py", "now a folder"}, {"docs", "now a file"}}};

// Every road ends in the files of the last setup, the user's files and nothing else.
TEST(Update, RemovesWhatThePreviousVersionShippedAndThisOneDoesNot) {
    struct Road {
        const char* name;
        std::vector<Build> setups;
        Paths expected;
    };
    const Paths v2 = {"C:\\V\\a.txt",          "C:\\V\\config",     "C:\\V\\config\\settings.env",
                      "C:\\V\\docs",           "C:\\V\\lib",        "C:\\V\\lib\\new.dll",
                      "C:\\V\\README.md",      "C:\\V\\tools",      "C:\\V\\tools\\run.py",
                      "C:\\V\\uninstall.exe",  "C:\\V\\Vantrel.exe"};
    const Paths v1 = {"C:\\V\\a.txt",       "C:\\V\\config",       "C:\\V\\config\\settings.env",
                      "C:\\V\\docs",        "C:\\V\\docs\\guide",  "C:\\V\\docs\\guide\\index.html",
                      "C:\\V\\lib",         "C:\\V\\lib\\old.dll", "C:\\V\\plugins",
                      "C:\\V\\plugins\\x",  "C:\\V\\plugins\\x\\y.py", "C:\\V\\Readme.md",
                      "C:\\V\\tools",       "C:\\V\\uninstall.exe", "C:\\V\\Vantrel.exe"};
    for (const Road& road : {Road{"v1 then v2", {kV1, kV2}, v2},
                             Road{"v1, v2, then v1 again (downgrade)", {kV1, kV2, kV1}, v1},
                             Road{"v2 twice", {kV1, kV2, kV2}, v2}}) {
        SCOPED_TRACE(road.name);
        FakeMachine m;
        for (const Build& s : road.setups) ASSERT_FALSE(runSetup(m, s));
        Paths tree = m.fs.tree(kDir);
        std::sort(tree.begin(), tree.end());
        Paths want = road.expected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(tree, want);
        EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), road.setups.back().name);
    }
}

TEST(Update, LeavesTheUsersFilesWhereverTheyAre) {
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, kV1));
    m.fs.addFile(kDir + "\\plugins\\x\\mine.txt", "my plugin");   // inside a folder v2 drops
    m.fs.addFile(kDir + "\\config\\settings.env", "my settings");  // shipped by v1 only, the user's
    m.fs.addFile(kDir + "\\data\\seed.db", "shipped once, now the user's");
    m.fs.removeAll(kDir + "\\docs");
    m.fs.addLink(kDir + "\\docs", "D:\\shared\\docs");  // v2 drops docs\guide\index.html: not through this
    m.fs.addFile("D:\\shared\\docs\\guide\\index.html", "elsewhere");
    m.fs.addFile(kDir + "\\config\\custom_models.json", "my models");
    m.fs.addAlias(kDir + "\\config\\CUSTOM~1.JSO", kDir + "\\config\\custom_models.json");
    Build v1 = kV1;
    v1.files.push_back({"config\\CUSTOM~1.JSO", "alias"});
    v1.files.push_back({"data\\seed.db", "seed"});
    registerSetup(m, v1);
    m.fs.addFile(kDir + "\\uninstall.exe", v1.name);
    // A folder of the user's where v1 shipped a file.
    m.fs.removeOne(kDir + "\\a.txt");
    Build v2 = kV2;
    v2.files.erase(v2.files.begin() + 1);  // v2 no longer ships a.txt
    v2.files.pop_back();                   // nor a file docs where the user's link stands
    m.fs.addFile(kDir + "\\a.txt\\notes.txt", "my notes");

    auto err = runSetup(m, v2);
    ASSERT_FALSE(err) << err->text;
    EXPECT_EQ(m.fs.read(kDir + "\\plugins\\x\\mine.txt"), "my plugin");
    EXPECT_FALSE(m.fs.exists(kDir + "\\plugins\\x\\y.py"));
    EXPECT_EQ(m.fs.read(kDir + "\\config\\settings.env"), "my settings");
    EXPECT_EQ(m.fs.read(kDir + "\\data\\seed.db"), "shipped once, now the user's");
    EXPECT_EQ(m.fs.read("D:\\shared\\docs\\guide\\index.html"), "elsewhere");
    EXPECT_EQ(m.fs.read(kDir + "\\config\\custom_models.json"), "my models");
    EXPECT_EQ(m.fs.read(kDir + "\\a.txt\\notes.txt"), "my notes");
}

TEST(Update, RemovesNothingExtraWithoutAnInstalledSetupOfThisProduct) {
    struct Case {
        const char* name;
        std::function<void(FakeMachine&)> arrange;
    };
    const Case cases[] = {
        {"no uninstall.exe", [](FakeMachine& m) { m.fs.removeOne(kDir + "\\uninstall.exe"); }},
        {"a damaged uninstall.exe", [](FakeMachine& m) { m.fs.addFile(kDir + "\\uninstall.exe", "MZ garbage"); }},
        {"another product's setup",
         [](FakeMachine& m) {
             registerSetup(m, kV1, R"(<assemblyIdentity type="win32" name="Other.Setup" version="1.0.0.0"/>)");
         }},
        {"a payload that is not an installation",
         [](FakeMachine& m) {
             registerSetup(m, Build{kV1.name, {{"lib\\old.dll", "old"}, {"a.txt", "a"}}});
         }},
        {"a payload that cannot be read",
         [](FakeMachine& m) {
             m.images.programs[kV1.name] = {{{kResourceRcData, "PAYLOAD"}, "PK not really"},
                                            {{kResourceManifest, "#1"}, kManifest}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        ASSERT_FALSE(runSetup(m, kV1));
        c.arrange(m);
        // Without shape changes, which need the previous list to go through.
        Build v2{"setup-2.0-unregistered", {{"Vantrel.exe", "v2"}, {"a.txt", "a2"}, {"lib\\new.dll", "new"}}};
        m.fs.addFile(m.self.exe, v2.name);
        std::string payload = zip(v2.files);
        ASSERT_FALSE(install(m.os, {reinterpret_cast<const uint8_t*>(payload.data()), payload.size()}, m.folder(kDir), false,
                             testing::ignoreProgress));
        EXPECT_EQ(m.fs.read(kDir + "\\lib\\old.dll"), "old");
        EXPECT_EQ(m.fs.read(kDir + "\\plugins\\x\\y.py"), "y");
        EXPECT_EQ(m.fs.read(kDir + "\\lib\\new.dll"), "new");
    }
}

TEST(Update, ARerunAfterAFailedUpdateFinishesTheRemoval) {
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, kV1));
    m.fs.node(kDir + "\\lib\\old.dll")->locked = true;  // held open: stays this time
    m.fs.node(kDir + "\\a.txt")->locked = true;         // the update fails on it
    EXPECT_TRUE(runSetup(m, kV2));
    EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kV1.name) << "still tells what v1 shipped";
    EXPECT_TRUE(m.fs.exists(kDir + "\\lib\\old.dll"));
    EXPECT_EQ(m.fs.read(kDir + "\\Readme.md"), "r1") << "a case-only rename is not a dropped file";
    m.fs.node(kDir + "\\lib\\old.dll")->locked = false;
    m.fs.node(kDir + "\\a.txt")->locked = false;
    ASSERT_FALSE(runSetup(m, kV2));
    EXPECT_FALSE(m.fs.exists(kDir + "\\lib\\old.dll"));
    EXPECT_FALSE(m.fs.exists(kDir + "\\plugins"));
    EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kV2.name);
}

// An update that cannot remove a dropped file (held open) still ends well,
// but the list of the release that shipped it stays (v1's setup set aside):
// whatever runs once the file is free (the uninstall, the same update again)
// reads it and takes the file; a list goes only once nothing it alone names
// is left.
TEST(Update, ADroppedFileThatStaysKeepsItsReleasesList) {
    const std::string held = kDir + "\\lib\\old.dll", aside = kDir + "\\uninstall.exe.old";
    struct Road {
        const char* name;
        bool stillHeld;  // the file is still held when the next step runs
        std::function<Status(FakeMachine&)> next;
    } roads[] = {
        {"the uninstall", false,
         [](FakeMachine& m) {
             std::string own = zip(kV2.files);
             return uninstall(m.os, filesToRemove(m.os, testing::bytesOf(own), m.folder(kDir)),
                              m.folder(kDir), true);
         }},
        {"the same update again", false, [](FakeMachine& m) { return runSetup(m, kV2); }},
        {"the same update again, the file still held", true, [](FakeMachine& m) { return runSetup(m, kV2); }},
    };
    for (int step = 0; step < 2 * int(std::size(roads)); ++step) {
        const Road& road = roads[step / 2];
        const bool lies = step % 2;  // each road with the file held open, then with a lying delete
        SCOPED_TRACE(std::string(road.name) + (lies ? ", the delete reporting success" : ", held open"));
        FakeMachine m;
        ASSERT_FALSE(runSetup(m, kV1));
        (lies ? m.fs.node(held)->deleteLies : m.fs.node(held)->locked) = true;
        Status err = runSetup(m, kV2);
        ASSERT_FALSE(err) << err->text;
        EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kV2.name);
        EXPECT_EQ(m.fs.read(aside), kV1.name) << "the only list naming the file that stayed";
        m.fs.node(held)->locked = m.fs.node(held)->deleteLies = false;
        (lies ? m.fs.node(held)->deleteLies : m.fs.node(held)->locked) = road.stillHeld;
        err = road.next(m);
        EXPECT_FALSE(err) << err->text;
        EXPECT_EQ(m.fs.exists(held), road.stillHeld);
        EXPECT_EQ(m.fs.exists(aside), road.stillHeld);
        if (road.name == std::string("the uninstall"))
            EXPECT_EQ(m.fs.tree(kDir), (Paths{"C:\\V\\config", "C:\\V\\config\\settings.env"}));
    }
}

// An update stopped by a full disk leaves its whole copy of the setup as
// uninstall.exe.new. Once room for one release is free again, the same setup
// run again (twice, as a user would) completes: it takes that copy as its own
// instead of writing a second one beside it.
TEST(Update, RerunningTheSameSetupAfterAFullDiskCompletes) {
    const std::string bulk(20000, 'S');  // a setup is far larger than the files one update changes
    const Build v1{"setup-1.0" + bulk, {{"Vantrel.exe", "v1"}, {"a.bin", std::string(2000, 'a')}}};
    const Build v2{"setup-2.0" + bulk, {{"Vantrel.exe", "v2"}, {"a.bin", std::string(2000, 'b')},
                                        {"b.bin", std::string(3000, 'c')}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.addFile(m.self.exe, v2.name);
    m.fs.capacity = m.fs.usedBytes() + v2.name.size() + 2500;  // the copy and half the files
    Status err = runSetup(m, v2);
    ASSERT_TRUE(err);
    EXPECT_NE(err->text.find("Недостаточно места"), std::string::npos) << err->text;
    EXPECT_TRUE(m.fs.read(kDir + "\\uninstall.exe.new") == v2.name) << "the update's whole copy, its list";
    m.fs.capacity = m.fs.usedBytes() + 5100 + 2000;  // room for the release, not for a second copy of the setup
    for (int rerun = 1; rerun <= 2; ++rerun) {
        SCOPED_TRACE(rerun);
        err = runSetup(m, v2);
        EXPECT_FALSE(err) << err->text;
        // Complete now, with little room beside it: the next run has its list in place already.
        m.fs.capacity = m.fs.usedBytes() + 2000;
    }
    EXPECT_TRUE(m.fs.read(kDir + "\\uninstall.exe") == v2.name);
    Paths tree = m.fs.tree(kDir);
    EXPECT_EQ(tree, (Paths{"C:\\V\\Vantrel.exe", "C:\\V\\a.bin", "C:\\V\\b.bin", "C:\\V\\uninstall.exe"}));
    EXPECT_EQ(m.fs.read(kDir + "\\b.bin"), std::string(3000, 'c'));
}

// A dropped file the user replaced with a symbolic link to a document of
// theirs: the link is theirs and stays, and so does the document (under Wine
// a delete of the link would take it).
TEST(Update, ALinkAtADroppedFilesNameStays) {
    const std::string doc = "C:\\Users\\u\\Documents\\old.dll", link = kDir + "\\lib\\old.dll";
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, kV1));
    m.fs.addFile(doc, "the user's");
    ASSERT_FALSE(m.fs.removeFile(link));
    m.fs.addFileLink(link, doc);
    ASSERT_FALSE(runSetup(m, kV2));
    ASSERT_TRUE(m.fs.stat(link));
    EXPECT_TRUE(m.fs.stat(link)->isLink);
    EXPECT_EQ(m.fs.read(doc), "the user's");
    EXPECT_FALSE(m.fs.exists(kDir + "\\plugins")) << "the other dropped files go";
}

TEST(Update, ReplacesReadOnlyShippedFilesAndLeavesTheUsersAttributes) {
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, kV1));
    m.fs.setReadOnly(kDir + "\\a.txt", true);
    m.fs.setReadOnly(kDir + "\\uninstall.exe", true);
    m.fs.setReadOnly(kDir + "\\config\\settings.env", true);
    m.fs.setReadOnly(kDir + "\\lib\\old.dll", true);  // dropped by v2
    m.fs.addFile(kDir + "\\lib\\mine.txt", "mine");
    m.fs.setReadOnly(kDir + "\\lib", true);           // a folder with a custom icon
    ASSERT_FALSE(runSetup(m, kV2));
    EXPECT_EQ(m.fs.read(kDir + "\\a.txt"), "a2");
    EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kV2.name);
    EXPECT_FALSE(m.fs.exists(kDir + "\\lib\\old.dll"));
    EXPECT_TRUE(m.fs.node(kDir + "\\config\\settings.env")->readOnly) << "the user's file is never touched";
    EXPECT_TRUE(m.fs.node(kDir + "\\lib")->readOnly) << "a folder that stays keeps its attribute";
}

// The user-owned rule and the write see one name, however the archive spells it.
TEST(Update, KeepsTheUsersFilesWhateverSpellingTheArchiveUses) {
    const Build spelled{"setup-spelled", {{"Vantrel.exe", "v"}, {"config//settings.env", "default settings"},
                                          {"\\\\data\\chats\\1.json", "default chat"},
                                          {"/runtime//state.json", "default state"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, spelled));
    EXPECT_EQ(m.fs.read(kDir + "\\config\\settings.env"), "default settings") << "written where nothing stood";
    m.fs.addFile(kDir + "\\config\\settings.env", "mine");
    m.fs.addFile(kDir + "\\data\\chats\\1.json", "my chat");
    m.fs.addFile(kDir + "\\runtime\\state.json", "my state");
    ASSERT_FALSE(runSetup(m, spelled));
    EXPECT_EQ(m.fs.read(kDir + "\\config\\settings.env"), "mine");
    EXPECT_EQ(m.fs.read(kDir + "\\data\\chats\\1.json"), "my chat");
    EXPECT_EQ(m.fs.read(kDir + "\\runtime\\state.json"), "my state");
}

// KELVIN SIGN is not K and capital sharp s is not small sharp s on disk:
// release 2's names are new files, and release 1's go as dropped ones.
TEST(Update, NamesTheFileSystemKeepsApartAreDifferentFiles) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}, {"\u212Aelvin.txt", "kelvin sign"}, {"\u1E9E.txt", "capital"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"Kelvin.txt", "latin k"}, {"\u00DF.txt", "small"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    ASSERT_FALSE(runSetup(m, v2));
    EXPECT_EQ(m.fs.tree(kDir), (Paths{"C:\\V\\Kelvin.txt", "C:\\V\\Vantrel.exe", "C:\\V\\uninstall.exe",
                                      "C:\\V\\\u00DF.txt"}));
    std::string payload = zip(v2.files);
    EXPECT_FALSE(uninstall(m.os, {reinterpret_cast<const uint8_t*>(payload.data()), payload.size()}, m.folder(kDir), false));
    EXPECT_FALSE(m.fs.exists(kDir));
}

// A folder that becomes a file, or a file that becomes a folder, with
// something of the user's in the way: found before anything is written.
TEST(Update, AShapeChangeThatCannotBeMadeChangesNothing) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}, {"plugins\\p.py", "p"}, {"tools\\t.txt", "t"}, {"lib", "a file"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"plugins", "now a file"}, {"tools", "now a file"},
                               {"lib\\x.dll", "now a folder"}, {"bin\\b.dll", "b"}}};
    struct Case {
        const char* name;
        std::function<void(FakeMachine&)> obstacle, clear;
        const char* named;
    };
    const Case cases[] = {
        {"a user's file in a folder that becomes a file",
         [](FakeMachine& m) { m.fs.addFile(kDir + "\\tools\\mine.txt", "mine"); },
         [](FakeMachine& m) { m.fs.removeOne(kDir + "\\tools\\mine.txt"); }, "tools\\mine.txt"},
        {"a user's link in a folder that becomes a file",
         [](FakeMachine& m) { m.fs.addLink(kDir + "\\plugins\\linked", "D:\\mine"); },
         [](FakeMachine& m) { m.fs.removeAll(kDir + "\\plugins\\linked"); }, "plugins\\linked"},
        {"a user's file where a folder is to be",
         [](FakeMachine& m) { m.fs.addFile(kDir + "\\bin", "mine"); },
         [](FakeMachine& m) { m.fs.removeOne(kDir + "\\bin"); }, "bin:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        ASSERT_FALSE(runSetup(m, v1));
        c.obstacle(m);
        const Paths before = m.fs.tree(kDir);
        auto err = runSetup(m, v2);
        ASSERT_TRUE(err);
        EXPECT_NE(err->text.find(c.named), std::string::npos) << err->text;
        EXPECT_NE(err->text.find("Перенесите"), std::string::npos) << err->text;
        EXPECT_EQ(m.fs.tree(kDir), before) << "nothing written, nothing removed";
        EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), v1.name);
        EXPECT_FALSE(runSetup(m, v1)) << "the previous release still installs";
        c.clear(m);
        ASSERT_FALSE(runSetup(m, v2)) << "and this one once the obstacle is gone";
        EXPECT_EQ(m.fs.read(kDir + "\\tools"), "now a file");
        EXPECT_EQ(m.fs.read(kDir + "\\plugins"), "now a file");
        EXPECT_EQ(m.fs.read(kDir + "\\lib\\x.dll"), "now a folder");
    }
}

// A user's path is written only where nothing stands, so whatever stands
// there is no obstacle: the user's data folder stays a folder.
TEST(Update, AUsersPathNeverChangesShape) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"data", "a file named like the data folder"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.addFile(kDir + "\\data\\chats\\1.json", "my chat");
    auto err = runSetup(m, v2);
    ASSERT_FALSE(err) << err->text;
    EXPECT_EQ(m.fs.read(kDir + "\\data\\chats\\1.json"), "my chat");
    EXPECT_EQ(m.fs.read(kDir + "\\Vantrel.exe"), "v2");
}

// The user's files are never among what the update removes: a release that
// makes a folder holding them a file is refused before anything changes.
TEST(Update, AFolderHoldingTheUsersSettingsNeverBecomesAFile) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}, {"config\\settings.env", "defaults"}, {"a.txt", "a1"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"config", "now a file"}, {"a.txt", "a2"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.addFile(kDir + "\\config\\settings.env", "my settings");
    const Paths before = m.fs.tree(kDir);
    auto err = runSetup(m, v2);
    ASSERT_TRUE(err);
    EXPECT_NE(err->text.find("config\\settings.env"), std::string::npos) << err->text;
    EXPECT_EQ(m.fs.tree(kDir), before) << "nothing written, nothing removed";
    EXPECT_EQ(m.fs.read(kDir + "\\config\\settings.env"), "my settings");
    EXPECT_EQ(m.fs.read(kDir + "\\a.txt"), "a1");
}

// A folder that becomes a file goes whole once the previous release's files
// in it are gone, empty folders inside it included.
TEST(Update, AFolderBecomingAFileGoesWithTheEmptyFoldersInside) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}, {"docs\\a.txt", "a"}, {"docs\\guide\\index.html", "g"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"docs", "now a file"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.addFolder(kDir + "\\docs\\cache\\empty");
    auto err = runSetup(m, v2);
    ASSERT_FALSE(err) << err->text;
    EXPECT_EQ(m.fs.read(kDir + "\\docs"), "now a file");
    EXPECT_EQ(m.fs.read(kDir + "\\Vantrel.exe"), "v2");
}

// Entries that name a path outside the folder are nobody's: neither
// release's list holds them, so nothing outside is cleared or removed.
TEST(Update, NamesOutsideTheFolderAreNeverTouched) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}, {"..\\evil.txt", "e"}, {"a\\..\\..\\evil.txt", "e"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"..\\evil.txt", "e2"}}};
    FakeMachine m;
    m.fs.addFile("C:\\evil.txt", "not ours");
    m.fs.setReadOnly("C:\\evil.txt", true);
    ASSERT_FALSE(runSetup(m, v1));
    ASSERT_FALSE(runSetup(m, v2));
    EXPECT_EQ(m.fs.read("C:\\evil.txt"), "not ours");
    EXPECT_TRUE(m.fs.node("C:\\evil.txt")->readOnly) << "its attribute too";
}

// A shipped folder the user has made a link (moved to another drive) is
// theirs: the update writes nothing behind it, clears nothing, removes nothing.
TEST(Update, WritesNothingBehindALinkTheUserMade) {
    const Build v1{"setup-1", {{"Vantrel.exe", "v1"}, {"openwebui\\tools\\t.py", "t1"}, {"openwebui\\old.py", "o"}}};
    const Build v2{"setup-2", {{"Vantrel.exe", "v2"}, {"openwebui\\tools\\t.py", "t2"}, {"openwebui\\new.py", "n"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.removeAll(kDir + "\\openwebui");
    m.fs.addLink(kDir + "\\openwebui", "D:\\moved");
    m.fs.addFile("D:\\moved\\tools\\t.py", "t1");
    m.fs.addFile("D:\\moved\\old.py", "o");
    m.fs.setReadOnly("D:\\moved\\tools\\t.py", true);
    ASSERT_FALSE(runSetup(m, v2));
    EXPECT_EQ(m.fs.tree("D:\\moved"),
              (Paths{"D:\\moved\\old.py", "D:\\moved\\tools", "D:\\moved\\tools\\t.py"}));
    EXPECT_EQ(m.fs.read("D:\\moved\\tools\\t.py"), "t1");
    EXPECT_TRUE(m.fs.node("D:\\moved\\tools\\t.py")->readOnly);
    EXPECT_EQ(m.fs.read(kDir + "\\Vantrel.exe"), "v2") << "the rest is updated";
}

TEST(Uninstall, RemovesReadOnlyFilesAndFoldersOfTheInstallation) {
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, kV1));
    m.fs.addFile(kDir + "\\data\\chats\\c.db", "chats");
    for (const char* rel : {"a.txt", "docs\\guide", "docs\\guide\\index.html", "plugins", "data\\chats"})
        m.fs.setReadOnly(kDir + "\\" + rel, true);
    std::string payload = zip(kV1.files);
    std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(payload.data()), payload.size()};
    FakeMachine keep;
    ASSERT_FALSE(runSetup(keep, kV1));
    keep.fs.addFile(kDir + "\\data\\chats\\c.db", "chats");
    keep.fs.setReadOnly(kDir + "\\data\\chats", true);
    keep.fs.setReadOnly(kDir + "\\data\\chats\\c.db", true);

    EXPECT_FALSE(uninstall(m.os, bytes, m.folder(kDir), false));
    EXPECT_FALSE(m.fs.exists(kDir));
    EXPECT_FALSE(uninstall(keep.os, bytes, keep.folder(kDir), true));
    EXPECT_EQ(keep.fs.tree(kDir), (Paths{"C:\\V\\config", "C:\\V\\config\\settings.env", "C:\\V\\data",
                                         "C:\\V\\data\\chats", "C:\\V\\data\\chats\\c.db"}));
    EXPECT_TRUE(keep.fs.node(kDir + "\\data\\chats")->readOnly) << "the user's folder keeps its attribute";
    EXPECT_TRUE(keep.fs.node(kDir + "\\data\\chats\\c.db")->readOnly);
}

TEST(Uninstall, AFileEntryNeverRemovesAFolder) {
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, kV1));
    m.fs.removeOne(kDir + "\\a.txt");
    m.fs.addFile(kDir + "\\a.txt\\mine.txt", "mine");
    std::string payload = zip(kV1.files);
    EXPECT_FALSE(uninstall(m.os, {reinterpret_cast<const uint8_t*>(payload.data()), payload.size()}, m.folder(kDir), false));
    EXPECT_EQ(m.fs.tree(kDir), (Paths{"C:\\V\\a.txt", "C:\\V\\a.txt\\mine.txt"}));
}

}  // namespace
}  // namespace vantrel
