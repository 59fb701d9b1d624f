// An update stopped half-way (killed, a full disk, a file it could not
// write) leaves files of two releases in the folder. Its own setup copy went
// in before its first file, so whatever runs next sees both lists: the
// uninstall takes everything, the same setup run again leaves exactly its
// release, and the older setup run again leaves exactly the older release.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/text.h"
#include "fake_platform.h"
#include "install/apply/install.h"
#include "install/apply/removal.h"
#include "install/detect/release_lists.h"
#include "install/plan/removal_list.h"
#include "install/rules/product.h"
#include "install/rules/setup_copies.h"
#include "setup_builds.h"
#include "unicode_case.h"
#include "setup_runs.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::Files;
using Build = testing::SetupBuild;
using Contents = std::map<std::string, std::string>;
using testing::runSetup;

const std::string kDir = "C:\\V";

const Build kR1{"setup-1", {{"Vantrel.exe", "v1"}, {"a.txt", "a1"}, {"lib\\old.dll", "old"}, {"same.txt", "s"}}};
const Build kR2{"setup-2", {{"Vantrel.exe", "v2"}, {"a.txt", "a2"}, {"lib\\new-1.dll", "n1"}, {"lib\\new-2.dll", "n2"},
                            {"same.txt", "s"}, {"models\\catalog.json", "{}"}, {"zz\\last.bin", "last"}}};

// Every file in the folder and its content.
Contents contents(FakeMachine& m) {
    Contents out;
    for (const std::string& path : m.fs.tree(kDir))
        if (!m.fs.node(path)->folder) out[path.substr(kDir.size() + 1)] = m.fs.read(path);
    return out;
}

// Exactly a release's files, its setup as uninstall.exe, and the user's file.
Contents release(const Build& b) {
    Contents out = {{"uninstall.exe", b.name}, {"config\\settings.env", "PORT=1"}};
    for (const auto& [name, data] : b.files) out[name] = data;
    return out;
}

// Release 1 installed with a user's file, then release 2 stopped at its last
// file: some of its files are in, its copy beside release 1's uninstall.exe.
FakeMachine& interrupted(FakeMachine& m) {
    EXPECT_FALSE(runSetup(m, kR1));
    m.fs.addFile(kDir + "\\config\\settings.env", "PORT=1");
    m.fs.failCreate.insert(m.fs.key(kDir + "\\zz\\last.bin"));
    EXPECT_TRUE(runSetup(m, kR2));
    m.fs.failCreate.clear();
    EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kR1.name);
    EXPECT_EQ(m.fs.read(kDir + "\\lib\\new-1.dll"), "n1") << "the update had written files of its own";
    return m;
}

TEST(InterruptedUpdate, EveryRoadAfterwardsEndsComplete) {
    struct Case {
        const char* road;
        std::function<Status(FakeMachine&)> next;
        Contents expected;
    } cases[] = {
        {"the same setup again", [](FakeMachine& m) { return runSetup(m, kR2); }, release(kR2)},
        {"the older setup again", [](FakeMachine& m) { return runSetup(m, kR1); }, release(kR1)},
        {"the uninstall, data kept",
         [](FakeMachine& m) {
             std::string own = testing::zipOf(kR1.files);  // the removal's copy was made from release 1
             return uninstall(m.os, filesToRemove(m.os, testing::bytesOf(own), m.folder(kDir)), m.folder(kDir), true);
         },
         {{"config\\settings.env", "PORT=1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        FakeMachine m;
        interrupted(m);
        Status err = c.next(m);
        EXPECT_FALSE(err) << err->text;
        EXPECT_EQ(contents(m), c.expected);
    }
}

// Interrupted twice over: an update to release 2 stopped, then the older
// setup stopped too, before its first file but after release 2's copy was
// read. Both interrupted copies' lists still count; nothing of either release
// is ever unlisted, and the uninstall takes all of it.
TEST(InterruptedUpdate, ListsOfEveryCopyInTheFolderAreReadTogether) {
    FakeMachine m;
    interrupted(m);
    m.fs.addFile(kDir + "\\uninstall.exe.1.new", "setup-3");  // a third release's whole copy
    testing::registerSetup(m, {"setup-3", {{"Vantrel.exe", "v3"}, {"three.txt", "3"}}});
    m.fs.addFile(kDir + "\\three.txt", "3");
    m.fs.addFile(kDir + "\\uninstall.exe.2.new", "a partial copy: no setup at all");
    auto listed = listedFiles(m.os, m.folder(kDir));
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const RelativeName& name : *listed) names.push_back(name.text());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Vantrel.exe", "a.txt", "lib\\new-1.dll", "lib\\new-2.dll",
                                               "lib\\old.dll", "models\\catalog.json", "same.txt", "three.txt",
                                               "zz\\last.bin"}));
    EXPECT_FALSE(uninstall(m.os, *listed, m.folder(kDir), true));
    EXPECT_EQ(contents(m), (Contents{{"config\\settings.env", "PORT=1"}}));
}

// A file only the interrupted release ships that cannot be removed (held
// open, read-only on Windows): its list, the interrupted copy, is no stale
// temporary while the file stays, so the next removal, once the file is
// free, still finds it; the registration goes only with the last program file.
TEST(InterruptedUpdate, AFileThatStaysKeepsTheListNamingIt) {
    // Held open, or (as Wine does with a file it cannot unlink) reported deleted while it stays.
    for (bool lies : {false, true}) {
        SCOPED_TRACE(lies ? "the delete reports success" : "held open");
        FakeMachine m;
        interrupted(m);
        ASSERT_EQ(setupCopiesIn(m.fs, m.folder(kDir)), (std::vector<std::string>{"uninstall.exe", "uninstall.exe.new"}));
        const std::string held = kDir + "\\lib\\new-1.dll";
        (lies ? m.fs.node(held)->deleteLies : m.fs.node(held)->locked) = true;
        auto removal = [&] {
            std::string own = testing::zipOf(kR1.files);
            return uninstall(m.os, filesToRemove(m.os, testing::bytesOf(own), m.folder(kDir)),
                             m.folder(kDir), true);
        };
        Status err = removal();
        ASSERT_TRUE(err);
        EXPECT_NE(err->text.find("lib\\new-1.dll"), std::string::npos) << err->text;
        EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe.new"), kR2.name) << "the only list naming the held file";
        EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kR1.name);
        EXPECT_TRUE(m.registry.keys.count(caseFold(product::kUninstallKey)));
        m.fs.node(held)->locked = m.fs.node(held)->deleteLies = false;
        err = removal();
        EXPECT_FALSE(err) << err->text;
        EXPECT_EQ(contents(m), (Contents{{"config\\settings.env", "PORT=1"}}));
        EXPECT_FALSE(m.registry.keys.count(caseFold(product::kUninstallKey)));
    }
}

// The older setup run again over the interrupted update, one file only the
// newer release ships held: it ends well, and the newer release's list stays
// until that file is gone; the same setup once more then leaves exactly its release.
TEST(InterruptedUpdate, TheOlderSetupKeepsTheNewerListWhileItsFileStays) {
    FakeMachine m;
    interrupted(m);
    const std::string held = kDir + "\\lib\\new-1.dll";
    m.fs.node(held)->locked = true;
    Status err = runSetup(m, kR1);
    ASSERT_FALSE(err) << err->text;
    EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), kR1.name);
    std::vector<std::string> lists;
    for (const std::string& copy : setupCopiesIn(m.fs, m.folder(kDir))) lists.push_back(m.fs.read(kDir + "\\" + copy));
    EXPECT_NE(std::find(lists.begin(), lists.end(), kR2.name), lists.end()) << "the newer list stays with its file";
    m.fs.node(held)->locked = false;
    err = runSetup(m, kR1);
    ASSERT_FALSE(err) << err->text;
    EXPECT_EQ(contents(m), release(kR1));
}

// The copy of an interrupted install whose list still counts is never
// overwritten: the next install (release 1 rebuilt, so that its setup is not
// the installed uninstall.exe byte for byte) takes a free name beside it,
// and once its own copy is in place as uninstall.exe every other copy goes.
// The older setup itself, run again, needs no copy at all: uninstall.exe is
// its list already.
TEST(InterruptedUpdate, AnInterruptedCopyStaysUntilTheNextOneIsInPlace) {
    for (const Build& next : {Build{"setup-1-rebuilt", kR1.files}, kR1}) {
        SCOPED_TRACE(next.name);
        FakeMachine m;
        interrupted(m);
        std::vector<std::string> createdCopies;
        m.fs.beforeCreate = [&](const std::string& path) {
            if (setupCopyKind(path.substr(kDir.size() + 1))) createdCopies.push_back(path);
        };
        ASSERT_FALSE(runSetup(m, next));
        if (next.name != kR1.name)
            EXPECT_EQ(createdCopies, (std::vector<std::string>{kDir + "\\uninstall.exe.1.new"}));
        else
            EXPECT_EQ(createdCopies, std::vector<std::string>{});
        EXPECT_EQ(setupCopiesIn(m.fs, m.folder(kDir)), (std::vector<std::string>{"uninstall.exe"}));
        EXPECT_EQ(m.fs.read(kDir + "\\uninstall.exe"), next.name);
    }
}

}  // namespace
}  // namespace vantrel
