#include <gtest/gtest.h>

#include "core/text.h"
#include "fake_platform.h"
#include "uninstall_archive.h"
#include "install/apply/removal.h"
#include "install/plan/removal_list.h"
#include "install/rules/product.h"
#include "misleading_names.h"
#include "unicode_case.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ZipBuilder;
using Paths = std::vector<std::string>;

// The paths an archive's installation owns in dir, as the removal takes them.
Paths ownedPaths(const std::vector<uint8_t>& payload, const InstallFolder& dir, bool keepData) {
    Paths paths;
    for (OwnedPath& owned : ownedEntries(archiveFiles(payload), dir, keepData, {})) paths.push_back(std::move(owned.path));
    return paths;
}

// Vantrel.exe comes first in the archive on purpose: a list that merely followed the archive's
// order would fail the ordering test below. The names match program files that Installed puts on
// disk, so the uninstall tests can use the same payload.
std::vector<uint8_t> examplePayload() {
    return ZipBuilder().add("Vantrel.exe", "e").add("README.md", "r").add("VERSION", "1").add("config\\catalog.json", "{}").build();
}

// A removal killed half-way must be found and run again: what makes the
// folder an installation (Vantrel.exe), the lists of what belongs to it (the
// setup copies) and what the uninstall starts (uninstall.exe) go last, in
// that order, whatever order the archive and the folder's listing have.
TEST(OwnedPaths, WhatFindsTheInstallationGoesLast) {
    // uninstall.exe is first here but must come out last, so the order of this list cannot simply
    // be passed through either.
    const Paths copies = {"uninstall.exe", "uninstall.exe.1.old", "uninstall.exe.new", "uninstall.exe.old"};
    Paths paths;
    std::vector<bool> trees;
    // The false asks for a removal that takes the user's data along, so settings.env,
    // custom_models.json, data and runtime are expected in the list.
    for (const OwnedPath& owned : ownedEntries(archiveFiles(examplePayload()), testing::installFolder("D:\\Vantrel"), false, copies)) {
        paths.push_back(owned.path);
        // Kept in step with paths: trees[i] tells whether paths[i] is removed with everything
        // under it. The two true values, at indexes 7 and 8, are data and runtime.
        trees.push_back(owned.tree);
    }
    EXPECT_EQ(paths, (Paths{"D:\\Vantrel\\README.md", "D:\\Vantrel\\VERSION", "D:\\Vantrel\\config\\catalog.json",
                            "D:\\Vantrel\\Vantrel.old.exe", "D:\\Vantrel\\Vantrel.next.exe",
                            "D:\\Vantrel\\config\\settings.env", "D:\\Vantrel\\config\\custom_models.json",
                            "D:\\Vantrel\\data", "D:\\Vantrel\\runtime", "D:\\Vantrel\\Vantrel.exe",
                            "D:\\Vantrel\\uninstall.exe.1.old", "D:\\Vantrel\\uninstall.exe.new",
                            "D:\\Vantrel\\uninstall.exe.old", "D:\\Vantrel\\uninstall.exe"}));
    // Only the user's two folders are removed as trees.
    EXPECT_EQ(trees, (std::vector<bool>{false, false, false, false, false, false, false, true, true, false, false, false,
                                        false, false}));
    // Keeping the data drops the four user entries, and without the folder's setup copies only
    // uninstall.exe itself stands for them: 14 entries less 4 and less 3 leaves these 7.
    // Vantrel.exe and uninstall.exe still close the list.
    auto kept = ownedPaths(examplePayload(), testing::installFolder("D:\\Vantrel"), true);
    EXPECT_EQ(kept, (Paths{"D:\\Vantrel\\README.md", "D:\\Vantrel\\VERSION", "D:\\Vantrel\\config\\catalog.json",
                           "D:\\Vantrel\\Vantrel.old.exe", "D:\\Vantrel\\Vantrel.next.exe", "D:\\Vantrel\\Vantrel.exe",
                           "D:\\Vantrel\\uninstall.exe"}));
}

// Archive names are untrusted in form: they may differ only in case, start with a slash or climb
// out of the folder. The list must hold each file once and nothing outside the installation.
TEST(OwnedPaths, NamesAreNormalisedDeduplicatedAndFiltered) {
    // The two spellings of config\a.json are one file on Windows, and the first spelling,
    // Config\A.json, is the one kept. A leading slash of either kind is stripped. A name with two
    // dots in a row is dropped even when harmless, so a..b.txt goes the way of ..\evil.txt. The
    // entry tools/ is a folder and gives no file.
    auto payload = ZipBuilder()
                       .add("Config\\A.json", "1")
                       .add("config\\a.json", "2")
                       .add("\\lead.txt", "3")
                       .add("/slash.txt", "4")
                       .add("..\\evil.txt", "5")
                       .add("a..b.txt", "6")
                       .add("tools/", "")
                       .add("config\\settings.env", "7")
                       .add("data\\models\\m.bin", "8")
                       .build();
    // With the data kept, settings.env and the model under data are left out although the archive
    // lists them. VERSION appears although the archive lacks it, because it is one of the fixed
    // names; Vantrel.exe is not, so it is absent here.
    EXPECT_EQ(ownedPaths(payload, testing::installFolder("C:\\V"), true),
              (Paths{"C:\\V\\Config\\A.json", "C:\\V\\lead.txt", "C:\\V\\slash.txt", "C:\\V\\Vantrel.old.exe",
                     "C:\\V\\Vantrel.next.exe", "C:\\V\\VERSION", "C:\\V\\uninstall.exe"}));
    auto all = ownedPaths(payload, testing::installFolder("C:\\V"), false);
    // settings.env now comes from two sources, the archive and the user entries added when data
    // goes, and must still be listed a single time.
    EXPECT_NE(std::find(all.begin(), all.end(), "C:\\V\\config\\settings.env"), all.end());
    EXPECT_EQ(std::count(all.begin(), all.end(), "C:\\V\\config\\settings.env"), 1);
    EXPECT_EQ(all.back(), "C:\\V\\uninstall.exe");
}

// Ten bytes of junk are no zip, so the archive contributes no names. The removal then still has
// the four fixed names to work with, or eight when the data goes: the same four plus settings.env,
// custom_models.json, data and runtime.
TEST(OwnedPaths, UnreadableArchiveLeavesTheFixedNames) {
    std::vector<uint8_t> junk(10, 'x');
    EXPECT_EQ(ownedPaths(junk, testing::installFolder("C:\\V"), true),
              (Paths{"C:\\V\\Vantrel.old.exe", "C:\\V\\Vantrel.next.exe", "C:\\V\\VERSION", "C:\\V\\uninstall.exe"}));
    EXPECT_EQ(ownedPaths(junk, testing::installFolder("C:\\V"), false).size(), 8u);
}

// An installation in C:\V with program files, user data, both shortcuts and a registration. The
// shortcut paths are declared after the constructor but are ready in its body, since default
// member initialisers run before it.
struct Installed : FakeMachine {
    Installed() {
        for (auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
                 {"Vantrel.exe", "e"}, {"README.md", "r"}, {"VERSION", "1"}, {"config\\catalog.json", "{}"},
                 {"uninstall.exe", "u"}, {"config\\settings.env", "mine"}, {"data\\chats\\c.db", "chat"},
                 {"runtime\\python\\python.exe", "py"}})
            fs.addFile("C:\\V\\" + name, data);
        // Folders without a single file in them, so that a run which keeps the data can show
        // whether empty folders inside data are swept.
        fs.addFolder("C:\\V\\data\\empty\\deeper");
        fs.addFile(startMenu, "lnk");
        fs.addFile(desktopLink, "lnk");
        // The key is case-folded before it indexes the map, as registry key names ignore case.
        // Tests that change the recorded folder must fold it the same way or they would create a
        // second entry.
        registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\V"};
    }
    std::string startMenu = "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Vantrel.lnk";
    std::string desktopLink = "C:\\Users\\u\\Desktop\\Vantrel.lnk";
};

// The full removal, with the application running and a file of the user's own lying next to the
// program.
TEST(Uninstall, RemovesEverythingWhenDataGoes) {
    Installed m;
    m.fs.addFile("C:\\V\\notes-of-my-own.txt", "keep me");
    m.processes.running = {{50, "C:\\V\\Vantrel.exe"}};
    // The returned status converts to true when it holds an error, so EXPECT_FALSE here and in the
    // tests below means the removal succeeded.
    EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), false));
    EXPECT_EQ(m.processes.log.front(), "terminate 50 wait 15000") << "the application is stopped first";
    // The user's file also keeps C:\V itself in place, as only empty folders are swept. The files
    // under data and runtime are gone without having been named one by one.
    EXPECT_EQ(m.fs.tree("C:\\V"), (Paths{"C:\\V\\notes-of-my-own.txt"})) << "files no list names stay";
    EXPECT_FALSE(m.fs.exists(m.startMenu));
    EXPECT_FALSE(m.fs.exists(m.desktopLink));
    EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
}

TEST(Uninstall, KeepsTheUserDataOnRequest) {
    Installed m;
    EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), true));
    EXPECT_EQ(m.fs.tree("C:\\V"),
              (Paths{"C:\\V\\config", "C:\\V\\config\\settings.env", "C:\\V\\data", "C:\\V\\data\\chats",
                     "C:\\V\\data\\chats\\c.db", "C:\\V\\data\\empty", "C:\\V\\data\\empty\\deeper",
                     "C:\\V\\runtime", "C:\\V\\runtime\\python", "C:\\V\\runtime\\python\\python.exe"}))
        << "the empty folders inside the kept data are the user's";
}

// An archive name can look different from a user file's name and still reach that file once
// Windows has interpreted the path. A plain comparison of names would then fail to protect the
// data.
TEST(Uninstall, KeepingDataKeepsFilesWhateverTheArchiveCallsThem) {
    FakeMachine m;
    const std::string dir = "C:\\V";
    m.fs.addFile(dir + "\\Vantrel.exe", "e");
    testing::addUserFilesWithAliases(m.fs, dir);
    ZipBuilder b;
    b.add("Vantrel.exe", "e");
    for (const std::string& name : testing::kMisleadingNames) b.add(name, "x");
    auto payload = b.build();
    // Windows drops trailing dots and spaces from a file name, and a zero character ends a path,
    // so a path of either sort could delete a file other than the one it spells. Such names must
    // not get into the list at all.
    for (const std::string& path : ownedPaths(payload, testing::installFolder(dir), true))
        EXPECT_TRUE(path.find('\0') == std::string::npos && !path.ends_with(".") && !path.ends_with(" ")) << path;
    EXPECT_FALSE(uninstall(m.os, payload, m.folder(dir), true));
    testing::expectUserFilesUnchanged(m.fs, dir);
    EXPECT_FALSE(m.fs.exists(dir + "\\Vantrel.exe"));
    EXPECT_FALSE(m.registry.keys.count(caseFold(product::kUninstallKey)));
}

// A folder of the installation replaced by a link or junction to another folder
// (the user moved config, a model folder, a whole tool elsewhere): nothing
// behind it is ever deleted, at any depth.
TEST(Uninstall, NeverDeletesThroughALink) {
    auto payload = ZipBuilder()
                       .add("Vantrel.exe", "e")
                       .add("config\\catalog.json", "{}")
                       .add("openwebui\\tools\\tool.py", "t")
                       .add("openwebui\\tools\\deep\\x.py", "x")
                       .build();
    // Links at different depths: program folders, a folder nested two levels below one, the user's
    // two trees and a folder inside data. Each is tried with the data kept and with it removed,
    // since the two modes delete by different lists.
    const char* links[] = {"config", "openwebui", "openwebui\\tools", "openwebui\\tools\\deep", "data",
                           "data\\models", "runtime"};
    for (const char* link : links) {
        for (bool keepData : {false, true}) {
            SCOPED_TRACE(std::string(link) + (keepData ? " keeping data" : " removing data"));
            Installed m;
            m.fs.addFile("C:\\V\\Vantrel.exe", "e");
            m.fs.addLink(std::string("C:\\V\\") + link, "D:\\Elsewhere");
            // The files behind the link carry the names that a removal would look for through it.
            // With config linked, for example, C:\V\config\catalog.json would lead to
            // D:\Elsewhere\catalog.json; the files in tools and deep below do the same for a link
            // at openwebui or openwebui\tools.
            for (const char* name : {"catalog.json", "settings.env", "tool.py", "x.py", "custom_models.json", "model.bin"})
                m.fs.addFile(std::string("D:\\Elsewhere\\") + name, "theirs");
            m.fs.addFile("D:\\Elsewhere\\tools\\tool.py", "theirs");
            m.fs.addFile("D:\\Elsewhere\\deep\\x.py", "theirs");
            const auto before = m.fs.tree("D:\\Elsewhere");
            // The status is not checked, because this test is about what remains on disk and not
            // about what is reported.
            uninstall(m.os, payload, m.folder("C:\\V"), keepData);
            EXPECT_EQ(m.fs.tree("D:\\Elsewhere"), before) << "what the link points to is untouched";
            EXPECT_FALSE(m.fs.exists("C:\\V\\Vantrel.exe"));
            // data and runtime are themselves entries of the list when the data goes, so a link in
            // their place is removed as a link. For the other links no expectation is set on the
            // link itself.
            bool ownedLink = (std::string(link) == "data" || std::string(link) == "runtime") && !keepData;
            if (ownedLink) EXPECT_FALSE(m.fs.exists(std::string("C:\\V\\") + link)) << "an owned link itself goes";
        }
    }
    Installed m;
    m.fs.addLink("C:\\V\\data", "D:\\Models");
    m.fs.addFile("D:\\Models\\big.bin", std::string(2048, 'm'));
    // The fixture's python.exe holds the two characters "py", hence 2 bytes divided by 2^30.
    // Counting through the link would add the 2048 bytes of big.bin.
    EXPECT_EQ(dataSizeGB(m.fs, m.folder("C:\\V")), 2.0 / double(1 << 30))
        << "only runtime's two bytes: the data behind a link is not the installation's to count";
}

// There is one registration per machine, but there may be several folders holding the program.
// Removing one of them must not make another, still working installation disappear from the
// system's list or lose its shortcuts.
TEST(Uninstall, OnlyTheRecordedInstallationTakesItsRegistrationAlong) {
    struct Case {
        const char* what;
        const char* removed;
        const char* recorded;
        bool recordedExists;
        bool unregisters;
    } cases[] = {
        {"the recorded folder itself", "C:\\V", "C:\\V", true, true},
        {"recorded in another case and form", "C:\\V", "c:\\v\\", true, true},
        {"a copied folder, the recorded one still there", "C:\\Users\\u\\Downloads\\V", "C:\\V", true, false},
        {"an older installation after a new one elsewhere", "C:\\Old\\V", "C:\\V", true, false},
        {"another folder while the recorded one is gone", "C:\\Old\\V", "C:\\Gone", false, true},
    };
    // The registration goes when the removed folder is the recorded one, whatever its case or
    // trailing backslash, or when the recorded folder no longer holds an installation. Thus
    // removing C:\Old\V keeps the entry for C:\V, whose Vantrel.exe exists, but clears the entry
    // for C:\Gone.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installed m;
        m.fs.addFile(std::string(c.removed) + "\\Vantrel.exe", "e");
        if (c.recordedExists) m.fs.addFile(std::string(c.recorded) + "\\Vantrel.exe", "e");
        // Replaces the location the fixture recorded, so each case decides for itself which folder
        // the registration points to.
        m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, c.recorded};
        EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder(c.removed), false));
        EXPECT_FALSE(m.fs.exists(std::string(c.removed) + "\\Vantrel.exe"));
        EXPECT_EQ(m.registry.find(product::kUninstallKey) == nullptr, c.unregisters);
        // The shortcuts share the fate of the registration: both go or both stay.
        EXPECT_EQ(!m.fs.exists(m.startMenu), c.unregisters);
        EXPECT_EQ(!m.fs.exists(m.desktopLink), c.unregisters);
    }
}

// What could not be removed is named, and the installation stays findable
// (registered, its shortcuts in place) until its last program file is gone:
// the uninstall run again finishes the job.
TEST(Uninstall, NamesWhatCouldNotBeRemovedAndStaysRegisteredUntilItIsGone) {
    Installed m;
    // One locked file lies deep in a tree of the user's and the other is a program file. It is
    // README.md that keeps the installation registered; the next test locks the first one alone.
    m.fs.node("C:\\V\\runtime\\python\\python.exe")->locked = true;
    m.fs.node("C:\\V\\README.md")->locked = true;
    auto err = uninstall(m.os, examplePayload(), m.folder("C:\\V"), false);
    ASSERT_TRUE(err);
    // Names are relative to the installation folder and follow the order of the list. A tree is
    // reported by its root, so the locked python.exe shows up as runtime.
    EXPECT_EQ(err->text, "не удалось удалить: README.md, runtime");
    EXPECT_FALSE(m.fs.exists("C:\\V\\runtime\\python\\..\\..\\Vantrel.exe"));
    EXPECT_TRUE(m.fs.exists("C:\\V\\uninstall.exe")) << "what the entry starts stays with it";
    EXPECT_TRUE(m.fs.exists(m.startMenu));
    EXPECT_NE(m.registry.find(product::kUninstallKey), nullptr);
    m.fs.node("C:\\V\\runtime\\python\\python.exe")->locked = false;
    m.fs.node("C:\\V\\README.md")->locked = false;
    // Most files are already gone by now, which must not count as failure; the second run removes
    // the rest, then the folder, the shortcuts and the registration.
    EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), false));
    EXPECT_FALSE(m.fs.exists("C:\\V"));
    EXPECT_FALSE(m.fs.exists(m.startMenu));
    EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
}

// Only the user's data stayed (a file in it held open, a link Wine cannot
// remove): no program file is left, so the installation goes, registration
// and uninstall.exe too, and the error still names what stayed.
TEST(Uninstall, TheUsersDataThatStaysKeepsNothingOfTheInstallation) {
    // Differs from the test before in that README.md is not locked, so the failure is confined to
    // the user's data.
    Installed m;
    m.fs.node("C:\\V\\runtime\\python\\python.exe")->locked = true;
    auto err = uninstall(m.os, examplePayload(), m.folder("C:\\V"), false);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "не удалось удалить: runtime");
    // uninstall.exe is gone as well, although the removal returned an error: an error alone does
    // not mean that the uninstall can be started again.
    EXPECT_EQ(m.fs.tree("C:\\V"), (Paths{"C:\\V\\runtime", "C:\\V\\runtime\\python",
                                        "C:\\V\\runtime\\python\\python.exe"}));
    EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
    EXPECT_FALSE(m.fs.exists(m.startMenu));
}

// Both sides of the limit: five names are given in full without an ellipsis, and with six the last
// one is replaced by it. The files are locked so that each of them fails.
TEST(Uninstall, ReportsFiveNamesAtMost) {
    for (int count : {5, 6}) {
        FakeMachine m;
        ZipBuilder b;
        for (int i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i) + ".txt";
            b.add(name, "x");
            m.fs.addFile("C:\\V\\" + name, "x");
            m.fs.node("C:\\V\\" + name)->locked = true;
        }
        auto err = uninstall(m.os, b.build(), m.folder("C:\\V"), true);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->text, count == 5 ? "не удалось удалить: f0.txt, f1.txt, f2.txt, f3.txt, f4.txt"
                                        : "не удалось удалить: f0.txt, f1.txt, f2.txt, f3.txt, f4.txt, …");
    }
}

// On an empty machine each listed path, the folder and the registration are missing. What is
// already absent counts as removed, which is also what lets an interrupted removal be repeated.
TEST(Uninstall, NothingThereIsNoError) {
    FakeMachine m;
    EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), false));
}

// The refused forms are an empty path, a relative one, one relative to a drive's current folder
// (C:V), a drive's root, a share's root and a path without a drive.
TEST(Uninstall, RefusesFoldersThatAreNotAnInstallation) {
    // No removal is handed such a folder: its resolution refuses them.
    for (const char* dir : {"", "V", "C:V", "C:\\", "\\\\host\\share", "\\V"}) {
        FakeMachine m;
        EXPECT_EQ(resolveInstallFolder(m.os, dir, FolderUse::Removal).refusal, FolderRefusal::Unremovable) << dir;
    }
    // An install's folder may be a drive's root; a removal takes nothing from it.
    FakeMachine m;
    m.fs.addFile("C:\\Vantrel.exe", "e");
    m.fs.addFile("C:\\Users\\u\\data\\x", "x");
    // Here uninstall is handed the root directly, without the resolution tested above, and has to
    // refuse by itself. It does so with an error and leaves Vantrel.exe in place, although the
    // payload lists that name.
    auto err = uninstall(m.os, examplePayload(), m.folder("C:\\"), false);
    ASSERT_TRUE(err);
    EXPECT_TRUE(m.fs.exists("C:\\Vantrel.exe"));
    EXPECT_TRUE(m.fs.exists("C:\\Users\\u\\data\\x"));
    EXPECT_TRUE(m.processes.log.empty());
}

// What stands where the archive has a file: the uninstall and the update take
// the file away, and never a folder that someone put there under that name.
TEST(RemoveFileEntry, TakesTheFileNeverAFolderAndReportsWhatStays) {
    enum class There { File, ReadOnlyFile, Nothing, HeldFile, EmptyFolder, FullFolder, LinkToAFolder };
    // gone and reported are separate because a folder under the file's name is neither: it stays,
    // yet that is no failure to report, since the file the archive had is not there.
    struct Case {
        There there;
        bool gone;
        bool reported;
    };
    const std::string path = "C:\\V\\lib\\core.dll";
    for (Case c : {Case{There::File, true, false}, Case{There::ReadOnlyFile, true, false},
                   Case{There::Nothing, true, false}, Case{There::HeldFile, false, true},
                   Case{There::EmptyFolder, false, false}, Case{There::FullFolder, false, false},
                   Case{There::LinkToAFolder, true, false}}) {
        // The trace prints the position in There, counted from zero, so a failure marked 3 is the
        // HeldFile case.
        SCOPED_TRACE(int(c.there));
        FakeMachine m;
        m.fs.addFolder("C:\\V\\lib");
        m.fs.addFile("D:\\Elsewhere\\theirs.txt", "theirs");
        switch (c.there) {
            case There::File: m.fs.addFile(path, "dll"); break;
            case There::ReadOnlyFile:
                m.fs.addFile(path, "dll");
                // Windows refuses to delete a file with the read-only attribute, so this case
                // needs more than a plain delete and must still end with the file gone and no
                // error.
                m.fs.node(path)->readOnly = true;
                break;
            case There::Nothing: break;
            case There::HeldFile:
                m.fs.addFile(path, "dll");
                m.fs.node(path)->locked = true;
                break;
            case There::EmptyFolder: m.fs.addFolder(path); break;
            case There::FullFolder: m.fs.addFile(path + "\\mine.txt", "mine"); break;
            case There::LinkToAFolder: m.fs.addLink(path, "D:\\Elsewhere"); break;
        }
        EXPECT_EQ(bool(removeFileEntry(m.fs, path)), c.reported);
        EXPECT_EQ(!m.fs.exists(path), c.gone);
        if (c.there == There::FullFolder) EXPECT_EQ(m.fs.read(path + "\\mine.txt"), "mine");
        // Checked in each case but aimed at the link: the link is taken away like a file, and the
        // folder it leads to keeps its contents.
        EXPECT_EQ(m.fs.read("D:\\Elsewhere\\theirs.txt"), "theirs");
    }
}

TEST(RemoveEmptyDirs, SweepsFromTheBottomUpAndNeverEntersLinks) {
    FakeMachine m;
    m.fs.addFolder("C:\\V\\a\\b\\c\\d");
    m.fs.addFolder("C:\\V\\z");
    m.fs.addFile("C:\\Outside\\precious.txt", "x");
    m.fs.addLink("C:\\V\\link-to-outside");
    sweepEmptyFolders(m.fs, m.folder("C:\\V"), false, silentRemovalProgress());
    EXPECT_EQ(m.fs.tree("C:\\V"), (Paths{"C:\\V\\link-to-outside"}));
    EXPECT_TRUE(m.fs.exists("C:\\Outside\\precious.txt"));

    FakeMachine n;
    n.fs.addFolder("C:\\V\\only\\empty\\folders");
    sweepEmptyFolders(n.fs, n.folder("C:\\V"), false, silentRemovalProgress());
    EXPECT_FALSE(n.fs.exists("C:\\V")) << "the folder itself goes last";
}

// Keeping the data keeps it folder for folder: an empty folder inside a kept
// user path (a venv's Include, a model folder not yet filled, a git clone's
// refs, without which git no longer takes the clone for a repository) is the
// user's. The sweep takes the program's empty folders only.
TEST(Uninstall, KeepingTheDataKeepsItsEmptyFolders) {
    struct Case {
        const char* folder;
        bool staysWhenKept;
    };
    const Case cases[] = {
        {"runtime\\venv\\Include", true},
        {"runtime\\repo\\.git\\refs\\heads", true},
        {"runtime\\repo\\.git\\refs\\tags", true},
        {"runtime\\repo\\.git\\objects\\pack", true},
        {"data\\models\\checkpoints", true},
        {"config\\empty", false},        // beside the user's settings.env, but the program's
        {"openwebui\\tools", false},     // a folder the payload made
        {"database\\cache", false},      // only spelled like data
        {"runtime-old\\x", false},       // only spelled like runtime
    };
    for (bool keepData : {true, false}) {
        SCOPED_TRACE(keepData ? "keeping data" : "removing data");
        Installed m;
        for (const Case& c : cases) m.fs.addFolder(std::string("C:\\V\\") + c.folder);
        EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), keepData));
        for (const Case& c : cases)
            EXPECT_EQ(m.fs.exists(std::string("C:\\V\\") + c.folder), keepData && c.staysWhenKept) << c.folder;
        EXPECT_EQ(m.fs.exists("C:\\V\\data\\empty\\deeper"), keepData);
        EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
    }
    // The kept folders themselves stay too, empty or not.
    FakeMachine m;
    m.fs.addFile("C:\\V\\Vantrel.exe", "e");
    m.fs.addFolder("C:\\V\\data");
    m.fs.addFolder("C:\\V\\runtime");
    m.fs.addFolder("C:\\V\\lib\\empty");
    EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), true));
    EXPECT_EQ(m.fs.tree("C:\\V"), (Paths{"C:\\V\\data", "C:\\V\\runtime"}));
}

// Whether the registration is this installation's is decided by what the
// folders are: the one folder through a second drive letter (subst) is the
// recorded installation, however either is spelled; a copy of it is not.
TEST(Uninstall, TheRegistrationGoesWithTheFolderHoweverItIsSpelled) {
    struct Case {
        const char* recorded;
        const char* removed;
        bool unregisters;
    };
    const Case cases[] = {
        {"C:\\V", "Y:\\V", true},
        {"Y:\\v\\", "C:\\V", true},
        {"C:\\V", "C:\\V", true},
        {"C:\\V", "C:\\Copy", false},
        {"Y:\\V", "C:\\Copy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recorded) + " removed as " + c.removed);
        Installed m;
        m.fs.addSubst('Y', 'C');
        m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, c.recorded};
        for (const char* name : {"Vantrel.exe", "README.md", "uninstall.exe"}) m.fs.addFile(std::string("C:\\Copy\\") + name, "x");
        EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder(c.removed), true));
        EXPECT_FALSE(m.fs.exists(std::string(c.removed) + "\\Vantrel.exe"));
        EXPECT_EQ(m.registry.find(product::kUninstallKey) == nullptr, c.unregisters);
        EXPECT_EQ(!m.fs.exists(m.startMenu), c.unregisters);
    }
}

// Only uninstall.exe, uninstall.exe.new, .old and their numbered forms are
// setup copies: a user's uninstall.exe.backup.old or uninstall.exe.x.new is
// theirs, and no removal takes it for a list and deletes it.
TEST(Uninstall, ANameOnlyLikeASetupCopyIsTheUsers) {
    const char* users[] = {"uninstall.exe.backup.old", "uninstall.exe.x.new", "uninstall.exe.1.2.old",
                           "uninstall.exe.-1.new", "uninstall.exe..old"};
    for (bool keepData : {true, false}) {
        SCOPED_TRACE(keepData ? "keeping data" : "removing data");
        Installed m;
        for (const char* name : users) m.fs.addFile(std::string("C:\\V\\") + name, std::string("mine: ") + name);
        EXPECT_FALSE(uninstall(m.os, examplePayload(), m.folder("C:\\V"), keepData));
        for (const char* name : users) EXPECT_EQ(m.fs.read(std::string("C:\\V\\") + name), std::string("mine: ") + name);
        EXPECT_FALSE(m.fs.exists("C:\\V\\uninstall.exe"));
        EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr) << "the user's files keep nothing of the installation";
    }
}

// A default the user's data holds (config\\settings.env, shipped as well)
// that stays when the data was to go: the installation stays findable, its
// registration and uninstall.exe kept, so that the next run finishes it.
TEST(Uninstall, AHeldDefaultKeepsTheInstallationForTheRerun) {
    auto payload = ZipBuilder()
                       .add("Vantrel.exe", "e")
                       .add("README.md", "r")
                       .add("VERSION", "1")
                       .add("config\\catalog.json", "{}")
                       .add("config\\settings.env", "default")
                       .build();
    Installed m;
    m.fs.node("C:\\V\\config\\settings.env")->locked = true;
    auto err = uninstall(m.os, payload, m.folder("C:\\V"), false);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "не удалось удалить: config\\settings.env");
    EXPECT_TRUE(m.fs.exists("C:\\V\\uninstall.exe"));
    EXPECT_NE(m.registry.find(product::kUninstallKey), nullptr);
    EXPECT_TRUE(m.fs.exists(m.startMenu));
    m.fs.node("C:\\V\\config\\settings.env")->locked = false;
    EXPECT_FALSE(uninstall(m.os, payload, m.folder("C:\\V"), false));
    EXPECT_FALSE(m.fs.exists("C:\\V"));
    EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
}

// A user's config\\settings.env.new beside a kept settings.env is the
// user's file, however it is named: no program file is left, and the
// removal that keeps the data completes.
TEST(Uninstall, AUsersWritingNameBesideTheirSettingsIsNoProgramFile) {
    const std::vector<RelativeName> shipped = archiveFiles(
        ZipBuilder().add("Vantrel.exe", "e").add("config\\settings.env", "default").add("README.md", "r").build());
    Installed m;
    m.fs.addFile("C:\\V\\config\\settings.env.new", "my draft");
    m.fs.addFile("C:\\V\\config\\custom_models.json.new", "my draft");
    const InstallFolder dir = m.folder("C:\\V");
    const RemovalResult removal = removeInstallation(m.os, {shipped, dir, true}, silentRemovalProgress());
    EXPECT_FALSE(removal.error);
    EXPECT_EQ(m.fs.read("C:\\V\\config\\settings.env.new"), "my draft");
    EXPECT_EQ(removal.left, std::vector<std::string>{});
    EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
}

// data and runtime are counted at any depth and other folders are not: 2^20 and 2^19 bytes make
// 1.5 MiB, which is 1.5/1024 GiB, while the file in other adds nothing. An installation folder
// that does not exist gives zero.
TEST(DataSize, CountsDataAndRuntimeInGiB) {
    FakeMachine m;
    EXPECT_EQ(dataSizeGB(m.fs, m.folder("C:\\V")), 0.0);
    m.fs.addFile("C:\\V\\data\\a", std::string(1 << 20, 'a'));
    m.fs.addFile("C:\\V\\runtime\\deep\\b", std::string(1 << 19, 'b'));
    m.fs.addFile("C:\\V\\other\\c", std::string(1 << 20, 'c'));
    EXPECT_DOUBLE_EQ(dataSizeGB(m.fs, m.folder("C:\\V")), 1.5 / 1024);
}

}  // namespace
}  // namespace vantrel
