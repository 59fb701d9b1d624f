// Whatever stands at a name the install uses (a temporary, a user's path),
// it is never written through: links are seen as themselves, a temporary
// left by a failed run goes, and an archive with two entries for one path is
// refused before anything is written.
#include <gtest/gtest.h>

#include "core/text.h"
#include "fake_platform.h"
#include "uninstall_archive.h"
#include "install/apply/extraction.h"
#include "install/apply/file_copy.h"
#include "install/apply/file_writes.h"
#include "install/apply/install.h"
#include "install/apply/removal.h"
#include "install/plan/removal_list.h"
#include "install/rules/product.h"
#include "setup_builds.h"
#include "unicode_case.h"
#include "setup_runs.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ZipBuilder;

const std::string kDoc = "C:\\Users\\u\\Documents\\doc.txt";
const std::string kDocBytes = "the user's document, long enough to notice a truncation";

enum class Stands { Nothing, OwnLeftover, UsersFile, HardLink, SymbolicLink, DanglingLink, Junction, Folder };

struct Standing {
    const char* name;
    Stands what;
};

const Standing kStanding[] = {
    {"nothing", Stands::Nothing},         {"the install's own leftover", Stands::OwnLeftover},
    {"a user's file", Stands::UsersFile}, {"a hard link to a document", Stands::HardLink},
    {"a symbolic link to a document", Stands::SymbolicLink},
    {"a link whose target is away", Stands::DanglingLink},
    {"a junction to the user's folder", Stands::Junction},
    {"a folder holding a user's file", Stands::Folder},
};

void plant(FakeMachine& m, Stands what, const std::string& at) {
    m.fs.addFile(kDoc, kDocBytes);
    switch (what) {
        case Stands::Nothing: break;
        case Stands::OwnLeftover: m.fs.addFile(at, "half a file"); break;
        case Stands::UsersFile: m.fs.addFile(at, "mine"); break;
        case Stands::HardLink: m.fs.addHardLink(at, kDoc); break;
        case Stands::SymbolicLink: m.fs.addFileLink(at, kDoc); break;
        case Stands::DanglingLink: m.fs.addFileLink(at, "E:\\away\\doc.txt"); break;
        case Stands::Junction:
            m.fs.addLink(at, "C:\\Users\\u\\Documents");
            break;
        case Stands::Folder: m.fs.addFile(at + "\\mine.txt", "mine"); break;
    }
}

// What stood at the temporary name, as it stood: a user's path keeps
// everything, the installation's own writing name keeps a link (which only
// ever gets a free name beside it) and a folder that holds something.
void expectAsItStood(FakeMachine& m, Stands what, const std::string& at, bool kept) {
    EXPECT_EQ(m.fs.read(kDoc), kDocBytes) << "the document behind it, byte for byte";
    switch (what) {
        case Stands::Nothing: EXPECT_FALSE(m.fs.exists(at)); return;
        case Stands::OwnLeftover: EXPECT_EQ(m.fs.read(at), kept ? "half a file" : "<missing>"); return;
        case Stands::UsersFile: EXPECT_EQ(m.fs.read(at), kept ? "mine" : "<missing>"); return;
        case Stands::HardLink: EXPECT_EQ(m.fs.read(at), kept ? kDocBytes : "<missing>"); return;
        case Stands::SymbolicLink:
        case Stands::DanglingLink:
        case Stands::Junction:
            EXPECT_EQ(m.fs.exists(at), kept);
            if (kept) EXPECT_TRUE(m.fs.stat(at)->isLink) << "still the link itself";
            return;
        case Stands::Folder: EXPECT_EQ(m.fs.read(at + "\\mine.txt"), "mine"); return;
    }
}

bool keptAsOwn(Stands what) {
    return what == Stands::SymbolicLink || what == Stands::DanglingLink || what == Stands::Junction ||
           what == Stands::Folder;
}

// A payload file replaced by an update, uninstall.exe (or the uninstaller's
// temporary copy) copied from the setup, and a user's default: none writes
// through what stands at its temporary name.
TEST(TemporaryNames, NothingIsWrittenThroughWhatStandsThere) {
    for (const Standing& s : kStanding) {
        SCOPED_TRACE(s.name);
        {
            SCOPED_TRACE("a payload file");
            FakeMachine m;
            m.fs.addFile("C:\\V\\app.txt", "old");
            plant(m, s.what, "C:\\V\\app.txt.new");
            auto zip = ZipBuilder().add("Vantrel.exe", "exe").add("app.txt", "the new release").build();
            auto archive = ZipArchive::open(zip);
            auto result = extractAll(m.os, *archive, m.folder("C:\\V"), testing::ignoreProgress);
            ASSERT_FALSE(result.error) << result.error->text;
            EXPECT_EQ(m.fs.read("C:\\V\\app.txt"), "the new release");
            expectAsItStood(m, s.what, "C:\\V\\app.txt.new", keptAsOwn(s.what));
        }
        {
            SCOPED_TRACE("uninstall.exe");
            FakeMachine m;
            m.fs.addFile("C:\\V\\uninstall.exe", "old");
            plant(m, s.what, "C:\\V\\uninstall.exe.new");
            ASSERT_FALSE(copyFile(m.fs, m.self.exe, "C:\\V\\uninstall.exe"));
            EXPECT_EQ(m.fs.read("C:\\V\\uninstall.exe"), "setup-binary");
            expectAsItStood(m, s.what, "C:\\V\\uninstall.exe.new", keptAsOwn(s.what));
            EXPECT_EQ(m.fs.read(m.self.exe), "setup-binary");
        }
        {
            SCOPED_TRACE("uninstall.exe's incoming copy in an update");
            FakeMachine m;
            m.fs.addFile("C:\\V\\Vantrel.exe", "old");
            m.fs.addFile("C:\\V\\uninstall.exe", "old");
            plant(m, s.what, "C:\\V\\uninstall.exe.new");
            auto zip = ZipBuilder().add("Vantrel.exe", "exe").build();
            ASSERT_FALSE(install(m.os, zip, m.folder("C:\\V"), false, testing::ignoreProgress));
            EXPECT_EQ(m.fs.read("C:\\V\\uninstall.exe"), m.fs.read(m.self.exe));
            expectAsItStood(m, s.what, "C:\\V\\uninstall.exe.new", keptAsOwn(s.what));
        }
        {
            // The running uninstall.exe is renamed to its set-aside name: a
            // link there is never removed or renamed over, the next name is taken.
            SCOPED_TRACE("a running uninstall.exe set aside");
            FakeMachine m;
            m.fs.addFile("C:\\V\\Vantrel.exe", "old");
            m.fs.addFile("C:\\V\\uninstall.exe", "the running one");
            m.fs.node("C:\\V\\uninstall.exe")->running = true;
            plant(m, s.what, "C:\\V\\uninstall.exe.old");
            auto zip = ZipBuilder().add("Vantrel.exe", "exe").build();
            ASSERT_FALSE(install(m.os, zip, m.folder("C:\\V"), false, testing::ignoreProgress));
            EXPECT_EQ(m.fs.read("C:\\V\\uninstall.exe"), m.fs.read(m.self.exe));
            // What was of no use there (a leftover, one name of a file) made room.
            if (keptAsOwn(s.what)) expectAsItStood(m, s.what, "C:\\V\\uninstall.exe.old", true);
            EXPECT_EQ(m.fs.read(kDoc), kDocBytes);
            const char* aside = keptAsOwn(s.what) ? "C:\\V\\uninstall.exe.1.old" : "C:\\V\\uninstall.exe.old";
            EXPECT_EQ(m.fs.read(aside), "the running one");
        }
        {
            SCOPED_TRACE("a default");
            FakeMachine m;
            plant(m, s.what, "C:\\V\\config\\settings.env.new");
            auto zip = ZipBuilder().add("Vantrel.exe", "exe").add("config\\settings.env", "defaults").build();
            auto archive = ZipArchive::open(zip);
            auto result = extractAll(m.os, *archive, m.folder("C:\\V"), testing::ignoreProgress);
            ASSERT_FALSE(result.error) << result.error->text;
            EXPECT_EQ(m.fs.read("C:\\V\\config\\settings.env"), "defaults");
            expectAsItStood(m, s.what, "C:\\V\\config\\settings.env.new", true);
            EXPECT_FALSE(m.fs.exists("C:\\V\\config\\settings.env.1.new")) << "no temporary stays";
        }
    }
}

// The write-access probe is a name of the installation's own as well.
TEST(TemporaryNames, TheWriteProbeNeverTruncatesThroughAHardLink) {
    FakeMachine m;
    m.fs.addFile(kDoc, kDocBytes);
    m.fs.addHardLink("C:\\V\\.write-test", kDoc);
    auto zip = ZipBuilder().add("Vantrel.exe", "exe").build();
    ASSERT_FALSE(install(m.os, zip, m.folder("C:\\V"), false, testing::ignoreProgress));
    EXPECT_EQ(m.fs.read(kDoc), kDocBytes);
}

// One entry for each file: an archive with two entries for one path on disk
// installs differently from run to run, or never. The setup refuses it with
// both names before it writes anything, as the build's payload check does.
TEST(OneEntryPerFile, TheSetupRefusesTwoEntriesForOnePathBeforeWritingAnything) {
    struct Case {
        std::vector<std::string> names;
        std::string both;
    } cases[] = {
        {{"Vantrel.exe", "A.txt", "a.txt"}, "«A.txt» и «a.txt»"},
        {{"Vantrel.exe", "d/b.txt", "d\\b.txt"}, "«d/b.txt» и «d\\b.txt»"},
        {{"Vantrel.exe", "ΣΑΣ.txt", "σασ.txt"}, "«ΣΑΣ.txt» и «σασ.txt»"},
        {{"Vantrel.exe", "x", "x/y.txt"}, "«x» и «x/y.txt»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.both);
        FakeMachine m;
        m.fs.addFile("C:\\V\\Vantrel.exe", "installed");
        const auto before = m.fs.tree("C:\\V");
        ZipBuilder zip;
        for (const std::string& name : c.names) zip.add(name, "content of " + name);
        auto err = install(m.os, zip.build(), m.folder("C:\\V"), false, testing::ignoreProgress);
        ASSERT_TRUE(err);
        EXPECT_NE(err->text.find(c.both), std::string::npos) << err->text;
        EXPECT_EQ(m.fs.tree("C:\\V"), before);
        EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), "installed");
        EXPECT_TRUE(m.fs.created.empty());
    }
}

const std::string kDir = "C:\\V";

using testing::runSetup;

// A failed run leaves NAME.new beside NAME (a file held without sharing is
// enough). The next successful run takes it away even where it leaves NAME
// alone, and so does the removal; the user's paths keep theirs.
TEST(StaleTemporaries, GoWithTheNextInstallAndWithTheRemoval) {
    const testing::SetupBuild v1{"setup-1", {{"Vantrel.exe", "v1"}, {"same.txt", "same"}, {"lib\\same.dll", "dll"},
                                             {"config\\settings.env", "defaults"}}};
    const testing::SetupBuild v2{"setup-2", {{"Vantrel.exe", "v2"}, {"same.txt", "same"}, {"lib\\same.dll", "dll"},
                                             {"config\\settings.env", "defaults"}}};
    const std::vector<std::string> leftovers = {"C:\\V\\same.txt.new", "C:\\V\\lib\\SAME.DLL.NEW",
                                                "C:\\V\\uninstall.exe.new", "C:\\V\\Vantrel.exe.new"};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    for (const std::string& path : leftovers) m.fs.addFile(path, "left by a failed run");
    m.fs.addFile("C:\\V\\config\\settings.env.new", "the user's");
    m.fs.addFile("C:\\V\\notes.txt.new", "the user's");
    ASSERT_FALSE(runSetup(m, v2));
    EXPECT_EQ(m.fs.read("C:\\V\\same.txt"), "same");
    for (const std::string& path : leftovers) EXPECT_FALSE(m.fs.exists(path)) << path;
    EXPECT_EQ(m.fs.read("C:\\V\\config\\settings.env.new"), "the user's");
    EXPECT_EQ(m.fs.read("C:\\V\\notes.txt.new"), "the user's") << "no shipped name's temporary";

    for (const std::string& path : leftovers) m.fs.addFile(path, "left by a failed run");
    m.fs.removeOne("C:\\V\\notes.txt.new");
    m.fs.removeOne("C:\\V\\lib\\SAME.DLL.NEW");
    m.fs.addFile(kDoc, kDocBytes);
    m.fs.addFileLink("C:\\V\\lib\\same.dll.new", kDoc);  // never one of ours: it stays, as does its target
    ASSERT_FALSE(uninstall(m.os, testing::bytesOf(testing::zipOf(v2.files)), m.folder(kDir), true));
    for (const std::string& path : leftovers)
        if (path != "C:\\V\\lib\\SAME.DLL.NEW") EXPECT_FALSE(m.fs.exists(path)) << path;
    EXPECT_EQ(m.fs.read(kDoc), kDocBytes);
    EXPECT_EQ(m.fs.tree(kDir), (std::vector<std::string>{"C:\\V\\config", "C:\\V\\config\\settings.env",
                                                          "C:\\V\\config\\settings.env.new", "C:\\V\\lib",
                                                          "C:\\V\\lib\\same.dll.new"}));
}

// The later temporary names: NAME.N.new, with N a number, is one of NAME's;
// nothing else is.
TEST(TemporaryNames, NumberedTemporariesAreKnownByTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"model.bin.1.new", "model.bin"}, {"MODEL.BIN.42.NEW", "MODEL.BIN"}, {"a.9999.new", "a"},
        {"model.bin.new", ""},            {"model.bin.x.new", ""},           {"model.bin..new", ""},
        {"a.12345.new", ""},              {".1.new", ""},                    {"model.bin.1", ""},
    };
    for (const auto& [name, of] : cases) EXPECT_EQ(withoutNumberedWritingSuffix(name), of) << name;
}

// An update killed while it wrote a file leaves its temporary: NAME.new, or
// NAME.1.new where a link stood at NAME.new. Whatever runs next (an update
// that drops the file, the same update again, the uninstall) takes it with
// the release; a link stays, its document whole. One that cannot be removed
// is named by the removal, which keeps the installation for a second run.
TEST(StaleTemporaries, EveryTemporaryOfAListedReleaseGoesWithIt) {
    const testing::SetupBuild v10{"setup-1.0", {{"Vantrel.exe", "v1"}, {"big\\model.bin", "model 1.0"}}};
    const testing::SetupBuild v11{"setup-1.1", {{"Vantrel.exe", "v11"}, {"big\\model.bin", "model 1.1"}}};
    const testing::SetupBuild v20{"setup-2.0", {{"Vantrel.exe", "v2"}, {"big\\other.bin", "other"}}};
    const std::string link = "C:\\V\\big\\model.bin.new";
    struct Left {
        const char* name;
        bool link;
        std::string temporary;
    } lefts[] = {{"NAME.new", false, "C:\\V\\big\\model.bin.new"},
                 {"NAME.1.new beside a link at NAME.new", true, "C:\\V\\big\\model.bin.1.new"}};
    struct Road {
        const char* name;
        const testing::SetupBuild* update;  // null: straight to the uninstall
        bool thenUninstall;
    } roads[] = {{"the update to 2.0, which drops the file, then the uninstall", &v20, true},
                 {"the same update again", &v11, false},
                 {"the uninstall", nullptr, true}};
    auto interrupted = [&](FakeMachine& m, const Left& left) {
        ASSERT_FALSE(runSetup(m, v10));
        testing::registerSetup(m, v11);
        m.fs.addFile("C:\\V\\uninstall.exe.new", v11.name);  // 1.1's list went in before its files
        m.fs.addFile(kDoc, kDocBytes);
        if (left.link) m.fs.addFileLink(link, kDoc);
        m.fs.addFile(left.temporary, "half of model 1.1");
    };
    for (const Left& left : lefts) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(left.name) + ", then " + road.name);
            FakeMachine m;
            interrupted(m, left);
            const testing::SetupBuild* last = &v11;
            if (road.update) {
                ASSERT_FALSE(runSetup(m, *road.update));
                last = road.update;
                EXPECT_FALSE(m.fs.exists(left.temporary));
            }
            if (road.thenUninstall) {
                std::string own = testing::zipOf(last->files);
                Status err = uninstall(m.os, filesToRemove(m.os, testing::bytesOf(own), m.folder(kDir)),
                                       m.folder(kDir), false);
                EXPECT_FALSE(err) << err->text;
                const std::vector<std::string> onlyTheLink = {"C:\\V\\big", link};
                EXPECT_EQ(m.fs.tree(kDir), left.link ? onlyTheLink : std::vector<std::string>{});
            } else {
                EXPECT_EQ(m.fs.read("C:\\V\\big\\model.bin"), "model 1.1");
                EXPECT_FALSE(m.fs.exists(left.temporary));
            }
            EXPECT_EQ(m.fs.read(kDoc), kDocBytes);
            if (left.link) {
                EXPECT_TRUE(m.fs.stat(link) && m.fs.stat(link)->isLink);
            }
        }
    }
    {
        SCOPED_TRACE("NAME.1.new held through the first uninstall");
        FakeMachine m;
        interrupted(m, lefts[1]);
        m.fs.node(lefts[1].temporary)->locked = true;
        std::string own = testing::zipOf(v11.files);
        auto removal = [&] {
            return uninstall(m.os, filesToRemove(m.os, testing::bytesOf(own), m.folder(kDir)),
                             m.folder(kDir), false);
        };
        Status err = removal();
        ASSERT_TRUE(err);
        EXPECT_NE(err->text.find("big\\model.bin.1.new"), std::string::npos) << err->text;
        EXPECT_TRUE(m.fs.exists("C:\\V\\uninstall.exe")) << "what runs the uninstall again";
        EXPECT_TRUE(m.registry.keys.count(caseFold(product::kUninstallKey)));
        m.fs.node(lefts[1].temporary)->locked = false;
        err = removal();
        EXPECT_FALSE(err) << err->text;
        EXPECT_EQ(m.fs.tree(kDir), (std::vector<std::string>{"C:\\V\\big", link}));
        EXPECT_FALSE(m.registry.keys.count(caseFold(product::kUninstallKey)));
    }
}

// A shipped folder the user turned into a link is theirs: the removal's sweep
// of stale temporaries never enters it, so a file of theirs named like a
// shipped file's temporary stays behind it.
TEST(StaleTemporaries, TheSweepNeverEntersALinkedFolder) {
    const testing::SetupBuild v1{"setup-1", {{"Vantrel.exe", "v1"}, {"lib\\foo.dll", "dll"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.addFile("C:\\Users\\u\\MyLib\\foo.dll", "theirs");
    m.fs.addFile("C:\\Users\\u\\MyLib\\foo.dll.new", "theirs too");
    ASSERT_FALSE(m.fs.removeAll("C:\\V\\lib"));
    m.fs.addLink("C:\\V\\lib", "C:\\Users\\u\\MyLib");
    uninstall(m.os, testing::bytesOf(testing::zipOf(v1.files)), m.folder(kDir), false);
    EXPECT_EQ(m.fs.read("C:\\Users\\u\\MyLib\\foo.dll"), "theirs");
    EXPECT_EQ(m.fs.read("C:\\Users\\u\\MyLib\\foo.dll.new"), "theirs too");
}

// The user's path is theirs whatever stands there: a link, also one whose
// target is away, stays; a folder of theirs that is such a link is skipped as
// every linked folder is, and the update ends well.
TEST(Links, AUsersPathThatIsALinkStaysEvenWithItsTargetAway) {
    const testing::SetupBuild v1{"setup-1", {{"Vantrel.exe", "v1"}, {"config\\settings.env", "defaults"},
                                             {"data\\models\\index.json", "[]"}}};
    const testing::SetupBuild v2{"setup-2", {{"Vantrel.exe", "v2"}, {"config\\settings.env", "new defaults"},
                                             {"data\\models\\index.json", "[1]"}, {"data\\new\\x.json", "x"}}};
    FakeMachine m;
    ASSERT_FALSE(runSetup(m, v1));
    m.fs.removeAll("C:\\V\\config\\settings.env");
    m.fs.addFileLink("C:\\V\\config\\settings.env", "E:\\away\\settings.env");
    m.fs.removeAll("C:\\V\\data");
    m.fs.addLink("C:\\V\\data");  // a folder on a drive that is away
    m.fs.created.clear();
    ASSERT_FALSE(runSetup(m, v2));
    for (const std::string& path : m.fs.created)
        EXPECT_FALSE(path.starts_with("C:\\V\\config\\") || path.starts_with("C:\\V\\data"))
            << "nothing written for " << path;
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), "v2");
    for (const char* link : {"C:\\V\\config\\settings.env", "C:\\V\\data"}) {
        auto info = m.fs.stat(link);
        ASSERT_TRUE(info) << link;
        EXPECT_TRUE(info->isLink) << link;
    }
    EXPECT_EQ(m.fs.node("C:\\V\\config\\settings.env")->fileTarget, "E:\\away\\settings.env");
    EXPECT_EQ(m.fs.tree("C:\\V\\config"), std::vector<std::string>{"C:\\V\\config\\settings.env"});
}

}  // namespace
}  // namespace vantrel
