#include <gtest/gtest.h>

#include <deque>

#include "app/uninstall_handoff.h"
#include "core/text.h"
#include "core/winpath.h"
#include "fake_platform.h"
#include "install/product.h"
#include "setup_builds.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ZipBuilder;

// Message boxes that answer from a script and remember what they showed.
class ScriptedBoxes : public MessageBoxes {
public:
    std::deque<int> answers;
    struct Shown {
        std::string title, text;
        unsigned style;
    };
    std::vector<Shown> shown;
    int show(const std::string& title, const std::string& text, unsigned style) override {
        shown.push_back({title, text, style});
        if (answers.empty()) return box::kOk;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
};

struct Machine : FakeMachine {
    Machine() {
        self.exe = "C:\\Apps\\Vantrel\\uninstall.exe";
        fs.addFile(self.exe, "setup");
        fs.addFile("C:\\Apps\\Vantrel\\Vantrel.exe", "app");
        fs.addFile("C:\\Apps\\Vantrel\\data\\model.bin", std::string(1000, 'm'));
        registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel"};
        processes.self = 4242;
    }
    ScriptedBoxes boxes;
};

const std::string kCopy = "C:\\Users\\u\\AppData\\Local\\Temp\\Vantrel-uninstall-4242.exe";

TEST(UninstallStart, AsksThenHandsOverToATemporaryCopy) {
    struct Case {
        int dataAnswer;
        const char* keep;
    } cases[] = {{box::kYes, "false"}, {box::kNo, "true"}};
    for (auto& c : cases) {
        Machine m;
        m.boxes.answers = {box::kYes, c.dataAnswer};
        uninstallStart(m.os, m.boxes, {"--uninstall"});
        ASSERT_EQ(m.boxes.shown.size(), 2u);
        EXPECT_EQ(m.boxes.shown[0].title, "Удаление Vantrel");
        EXPECT_EQ(m.boxes.shown[0].text, "Удалить Vantrel из папки\nC:\\Apps\\Vantrel?");
        EXPECT_EQ(m.boxes.shown[0].style, 36u);
        EXPECT_EQ(m.boxes.shown[1].text,
                  "Удалить также модели, чаты, результаты и окружения Python (папки data и runtime, 0 ГБ)?\n\n"
                  "«Нет» — оставить их: при повторной установке всё сразу заработает.");
        EXPECT_EQ(m.boxes.shown[1].style, 291u);
        EXPECT_EQ(m.fs.read(kCopy), "setup");
        ASSERT_EQ(m.processes.log.size(), 1u);
        EXPECT_EQ(m.processes.log[0], "start " + kCopy + " | " + kCopy +
                                          " --uninstall-run --dir C:\\Apps\\Vantrel --keep " + c.keep +
                                          " --wait 4242 \"\" | C:\\Users\\u\\AppData\\Local\\Temp")
            << "the copy starts in the temporary folder, never in the folder it removes";
    }
}

TEST(UninstallStart, DecliningChangesNothing) {
    for (std::deque<int> answers : {std::deque<int>{box::kNo}, std::deque<int>{0}, std::deque<int>{box::kYes, box::kCancel},
                                    std::deque<int>{box::kYes, 0}}) {
        Machine m;
        m.boxes.answers = answers;
        uninstallStart(m.os, m.boxes, {"--uninstall"});
        EXPECT_FALSE(m.fs.exists(kCopy));
        EXPECT_TRUE(m.processes.log.empty());
    }
}

TEST(UninstallStart, QuietKeepsDataAndAsksNothing) {
    Machine m;
    uninstallStart(m.os, m.boxes, {"--uninstall", "--QUIET"});
    EXPECT_TRUE(m.boxes.shown.empty());
    ASSERT_EQ(m.processes.log.size(), 1u);
    EXPECT_TRUE(m.processes.log[0].ends_with("--keep true --wait 4242 --quiet | C:\\Users\\u\\AppData\\Local\\Temp"))
        << m.processes.log[0];
}

TEST(UninstallStart, FromElsewhereRemovesTheRecordedInstallation) {
    Machine m;
    m.self.exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
    m.boxes.answers = {box::kYes, box::kNo};
    uninstallStart(m.os, m.boxes, {"--uninstall"});
    EXPECT_EQ(m.boxes.shown[0].text, "Удалить Vantrel из папки\nC:\\Apps\\Vantrel?");
}

TEST(UninstallStart, NothingInstalledShowsBoxOneAndDropsAStaleEntry) {
    Machine m;
    m.self.exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
    m.fs.removeAll("C:\\Apps\\Vantrel\\Vantrel.exe");
    m.fs.removeAll("C:\\Apps\\Vantrel\\uninstall.exe");
    uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text, "Программа не найдена: возможно, она уже удалена.");
    EXPECT_EQ(m.boxes.shown[0].style, 64u);
    EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
}

// A removal killed after it took Vantrel.exe leaves uninstall.exe and the
// registration for last: run again from Windows' list, quietly or from
// another copy of the setup, it hands the rest to its copy without a box.
TEST(UninstallStart, AHalfRemovedInstallationIsStillFound) {
    for (const char* self : {"C:\\Apps\\Vantrel\\uninstall.exe", "C:\\Users\\u\\Downloads\\VantrelSetup.exe"}) {
        SCOPED_TRACE(self);
        Machine m;
        m.self.exe = self;
        m.fs.addFile(self, "setup");
        m.fs.removeAll("C:\\Apps\\Vantrel\\Vantrel.exe");
        uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
        EXPECT_TRUE(m.boxes.shown.empty()) << m.boxes.shown[0].text;
        ASSERT_EQ(m.processes.log.size(), 1u);
        EXPECT_NE(m.processes.log[0].find("--dir C:\\Apps\\Vantrel "), std::string::npos) << m.processes.log[0];
        EXPECT_NE(m.registry.find(product::kUninstallKey), nullptr);
    }
}

// The starter's choice of the installation. C:\\A and C:\\B were both
// installed, C:\\B last (the registered one); an uninstall.exe removes its own
// folder while that folder holds Vantrel.exe or a file one of its setup
// copies lists, and only a copy outside every installation (a download) or a
// folder with nothing listed left removes the registered one.
TEST(UninstallStart, ChoosesTheInstallationItStandsIn) {
    const testing::SetupBuild release{"setup 1.0", {{"Vantrel.exe", "e"}, {"README.md", "r"}, {"lib\\core.dll", "d"}}};
    enum class Own { WithApp, ListedFilesOnly, SetAsideListsOnly, NothingListed, Download };
    struct Case {
        const char* what;
        Own own;
        bool registered;
        const char* removes;  // nullptr: box 1, nothing found
    };
    const Case cases[] = {
        {"own folder with Vantrel.exe", Own::WithApp, true, "C:\\A"},
        {"own folder without Vantrel.exe, with listed files", Own::ListedFilesOnly, true, "C:\\A"},
        {"own folder whose set-aside copy lists what stands", Own::SetAsideListsOnly, true, "C:\\A"},
        {"own folder with nothing listed left", Own::NothingListed, true, "C:\\B"},
        {"a download folder", Own::Download, true, "C:\\B"},
        {"own folder with listed files, nothing registered", Own::ListedFilesOnly, false, "C:\\A"},
        {"a download folder, nothing registered", Own::Download, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        testing::registerSetup(m, release);
        m.registry.keys.clear();
        if (c.registered) {
            for (const char* name : {"Vantrel.exe", "README.md", "lib\\core.dll"}) m.fs.addFile(std::string("C:\\B\\") + name, "x");
            m.fs.addFile("C:\\B\\uninstall.exe", release.name);
            m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\B"};
        }
        m.self.exe = c.own == Own::Download ? "C:\\Users\\u\\Downloads\\VantrelSetup.exe" : "C:\\A\\uninstall.exe";
        m.fs.addFile(m.self.exe, c.own == Own::SetAsideListsOnly ? "damaged" : release.name);
        // A user's file of a listed name beside a download lists nothing: no setup copy stands there.
        m.fs.addFile("C:\\Users\\u\\Downloads\\README.md", "mine");
        m.fs.addFile("C:\\A\\notes.txt", "mine");
        if (c.own == Own::WithApp) m.fs.addFile("C:\\A\\Vantrel.exe", "e");
        if (c.own == Own::ListedFilesOnly || c.own == Own::SetAsideListsOnly) m.fs.addFile("C:\\A\\lib\\core.dll", "d");
        if (c.own == Own::SetAsideListsOnly) m.fs.addFile("C:\\A\\uninstall.exe.old", release.name);
        uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
        if (!c.removes) {
            ASSERT_EQ(m.boxes.shown.size(), 1u);
            EXPECT_EQ(m.boxes.shown[0].text, "Программа не найдена: возможно, она уже удалена.");
            EXPECT_TRUE(m.processes.log.empty());
            continue;
        }
        EXPECT_TRUE(m.boxes.shown.empty()) << m.boxes.shown[0].text;
        ASSERT_EQ(m.processes.log.size(), 1u);
        EXPECT_NE(m.processes.log[0].find(std::string("--dir ") + c.removes + " "), std::string::npos)
            << m.processes.log[0];
    }
}

TEST(UninstallStart, RefusesAFolderTheCopyWouldRefuseBeforeAsking) {
    for (const char* recorded : {"C:\\", "Vantrel", "\\\\host\\share"}) {
        SCOPED_TRACE(recorded);
        Machine m;
        m.self.exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
        m.fs.addFile(winpath::join({recorded, "Vantrel.exe"}), "app");
        m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, recorded};
        m.boxes.answers = {box::kYes, box::kYes};
        uninstallStart(m.os, m.boxes, {"--uninstall"});
        ASSERT_EQ(m.boxes.shown.size(), 1u) << "no question is asked";
        EXPECT_EQ(m.boxes.shown[0].style, 16u);
        EXPECT_TRUE(m.boxes.shown[0].text.starts_with("Не удалось подготовить удаление: ")) << m.boxes.shown[0].text;
        EXPECT_FALSE(m.fs.exists(kCopy));
        EXPECT_TRUE(m.processes.log.empty());
    }
}

TEST(UninstallStart, CopyAndStartFailuresAreReported) {
    Machine m;
    m.fs.failCreate.insert(testing::FakeFileSystem::key(kCopy + ".new"));
    uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text, "Не удалось подготовить удаление: Отказано в доступе");
    EXPECT_EQ(m.boxes.shown[0].style, 16u);

    Machine n;
    n.processes.startError = Error{"Файл не найден"};
    uninstallStart(n.os, n.boxes, {"--uninstall", "--quiet"});
    ASSERT_EQ(n.boxes.shown.size(), 1u);
    EXPECT_EQ(n.boxes.shown[0].text, "Не удалось запустить удаление: Файл не найден");
}

std::vector<uint8_t> payload() { return ZipBuilder().add("Vantrel.exe", "app").build(); }

TEST(UninstallRun, WaitsRemovesAndReports) {
    Machine m;
    m.processes.running = {{4242, "C:\\Apps\\Vantrel\\uninstall.exe"}};
    m.processes.self = 77;
    uninstallRun(m.os, m.boxes, payload(), {"--uninstall-run", "--dir", "C:\\Apps\\Vantrel", "--keep", "false",
                                            "--wait", "4242", ""});
    EXPECT_EQ(m.processes.log.front(), "wait 4242 30000");
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel"));
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text, "Vantrel удалена.");
}

TEST(UninstallRun, KeptDataIsNamedWithItsFolder) {
    Machine m;
    uninstallRun(m.os, m.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--keep", "False", "--uninstall-run"});
    EXPECT_TRUE(m.fs.exists("C:\\Apps\\Vantrel\\data\\model.bin")) << "--keep False keeps: values compare exactly";
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text,
              "Vantrel удалена. Данные остались в\nC:\\Apps\\Vantrel\n\nПри повторной установке в эту папку они подхватятся.");

    Machine n;
    n.fs.removeAll("C:\\Apps\\Vantrel\\data");
    uninstallRun(n.os, n.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--keep", "true"});
    EXPECT_EQ(n.boxes.shown[0].text, "Vantrel удалена.") << "nothing kept, folder gone: box 8";
}

// The kept data is named where it really is: the folder as Windows names it,
// not a spelling --dir happened to carry (a trailing dot, an 8.3 alias).
TEST(UninstallRun, KeptDataIsNamedWithTheFolderWindowsNames) {
    for (const char* typed : {"C:\\Apps\\Vantrel.", "C:\\APPS~1\\Vantrel"}) {
        Machine m;
        m.fs.addAlias("C:\\APPS~1", "C:\\Apps");
        uninstallRun(m.os, m.boxes, payload(), {"--uninstall-run", "--dir", typed, "--keep", "true"});
        ASSERT_EQ(m.boxes.shown.size(), 1u) << typed;
        EXPECT_EQ(m.boxes.shown[0].text,
                  "Vantrel удалена. Данные остались в\nC:\\Apps\\Vantrel\n\nПри повторной установке в эту папку они "
                  "подхватятся.")
            << typed;
    }
}

TEST(UninstallRun, FailuresAndQuietMode) {
    Machine m;
    m.fs.node("C:\\Apps\\Vantrel\\Vantrel.exe")->locked = true;
    uninstallRun(m.os, m.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--keep", "true"});
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text,
              "не удалось удалить: Vantrel.exe\n\nЗакройте программы, которые держат эти файлы, и удалите их вручную.");
    EXPECT_EQ(m.boxes.shown[0].style, 48u);

    Machine q;
    q.fs.node("C:\\Apps\\Vantrel\\Vantrel.exe")->locked = true;
    uninstallRun(q.os, q.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--quiet"});
    EXPECT_TRUE(q.boxes.shown.empty());
}

TEST(UninstallRun, RemovesTheFolderAsWindowsNamesIt) {
    Machine m;
    uninstallRun(m.os, m.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel. ", "--keep", "false", "--quiet"});
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel")) << "C:\\Apps\\Vantrel. is C:\\Apps\\Vantrel";

    // Spellings that Windows reads as a drive's root are refused like the root.
    // And so is a folder only the \\?\ form names: it was never installed into,
    // and C:\Apps\Vantrel beside it is another installation.
    for (const char* typed : {"C:\\ .", "C:\\. .\\", "\\\\?\\C:\\.", "\\\\?\\C:\\Apps\\Vantrel."}) {
        Machine r;
        r.fs.addFile("C:\\Vantrel.exe", "the user's own file on the root");
        r.fs.addFile("C:\\data\\mine.txt", "x");
        uninstallRun(r.os, r.boxes, payload(), {"--dir", typed, "--keep", "false"});
        EXPECT_TRUE(r.fs.exists("C:\\Vantrel.exe")) << typed;
        EXPECT_TRUE(r.fs.exists("C:\\data\\mine.txt")) << typed;
        EXPECT_TRUE(r.fs.exists("C:\\Apps\\Vantrel\\Vantrel.exe")) << typed;
        ASSERT_EQ(r.boxes.shown.size(), 1u) << typed;
        EXPECT_EQ(r.boxes.shown[0].text, std::string("Не удалось удалить Vantrel: папка установки не указана или не "
                                                     "подходит для удаления («") + typed + "»).");
    }
}

TEST(UninstallStart, ARecordedFolderEndingInADotIsFoundAndHandedOverAsWindowsNamesIt) {
    Machine m;
    m.self.exe = "C:\\Users\\u\\Downloads\\uninstall.exe";
    m.fs.addFile(m.self.exe, "setup");
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel."};
    uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
    ASSERT_FALSE(m.processes.log.empty());
    EXPECT_NE(m.processes.log.back().find("--dir C:\\Apps\\Vantrel --keep"), std::string::npos)
        << m.processes.log.back();
}

TEST(UninstallRun, WaitValuesAndMissingFolder) {
    for (const char* wait : {"0", "-5", "abc", ""}) {
        Machine m;
        m.processes.running = {{0, "x"}};
        uninstallRun(m.os, m.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--wait", wait, "--quiet"});
        EXPECT_TRUE(m.processes.log.empty() || !m.processes.log[0].starts_with("wait")) << wait;
    }
    Machine m;
    m.fs.addFile("C:\\Users\\u\\data\\mine.txt", "x");
    m.self.currentFolder = "C:\\Users\\u";
    uninstallRun(m.os, m.boxes, payload(), {"--uninstall-run", "--dir"});
    EXPECT_TRUE(m.fs.exists("C:\\Users\\u\\data\\mine.txt"));
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].style, 16u);
    EXPECT_EQ(m.boxes.shown[0].text,
              "Не удалось удалить Vantrel: папка установки не указана или не подходит для удаления («»).");
}

TEST(CopyArguments, RoundTripThroughTheCommandLine) {
    Args argv = copyArguments("C:\\Users\\Иван Петров\\Temp\\Vantrel-uninstall-9.exe", "D:\\My Apps\\Vantrel\\", true, 9, false);
    Args back = splitCommandLine(buildCommandLine(argv));
    EXPECT_EQ(back, argv);
    EXPECT_EQ(back.size(), 9u);
    EXPECT_EQ(back[8], "");
}

TEST(CleanTempCopies, DeletesLeftoversButSparesItself) {
    Machine m;
    const std::string temp = m.self.temp;
    for (const char* name : {"Vantrel-uninstall-1.exe", "Vantrel-uninstall-.exe", "vantrel-uninstall-2.exe",
                             "Vantrel-uninstall-3.EXE", "Vantrel-uninstall-4.exe.bak", "Other-uninstall-5.exe",
                             "Vantrel-uninstall-77.exe"})
        m.fs.addFile(temp + "\\" + name, "x");
    m.self.exe = "c:\\users\\U\\appdata\\local\\temp\\VANTREL-UNINSTALL-77.EXE";
    cleanTempCopies(m.os);
    std::vector<std::string> left;
    for (auto& p : m.fs.tree(temp)) left.push_back(p.substr(temp.size() + 1));
    EXPECT_EQ(left, (std::vector<std::string>{"Other-uninstall-5.exe", "Vantrel-uninstall-3.EXE",
                                              "Vantrel-uninstall-4.exe.bak", "Vantrel-uninstall-77.exe",
                                              "vantrel-uninstall-2.exe"}));
}

// Two uninstalls started at once: each starter's copy stays while its starter
// runs, whoever starts next; a copy named after a process that is gone, or
// after this very process (an earlier one's leftover), goes.
TEST(CleanTempCopies, SparesACopyWhoseStarterStillRuns) {
    Machine m;
    const std::string temp = m.self.temp;
    for (const char* name : {"Vantrel-uninstall-1.exe", "Vantrel-uninstall-40.exe", "Vantrel-uninstall-41.exe"})
        m.fs.addFile(temp + "\\" + name, "x");
    m.processes.self = 1;
    m.processes.running = {{1, "C:\\V\\uninstall.exe"}, {40, "C:\\V\\uninstall.exe"}};
    cleanTempCopies(m.os);
    std::vector<std::string> left;
    for (auto& p : m.fs.tree(temp)) left.push_back(p.substr(temp.size() + 1));
    EXPECT_EQ(left, (std::vector<std::string>{"Vantrel-uninstall-40.exe"}));
}

// A starter killed while it copies itself leaves the copy's writing file
// (copyFile writes NAME.new, NAME.K.new while that is taken): it goes like a
// leftover copy, and is spared like one while its starter still runs.
TEST(CleanTempCopies, TakesAKilledStartersPartialCopyAndSparesARunningOnes) {
    Machine m;
    const std::string temp = m.self.temp;
    for (const char* name : {"Vantrel-uninstall-1.exe.new", "Vantrel-uninstall-2.exe.3.new", "Vantrel-uninstall-40.exe.new",
                             "Vantrel-uninstall-41.exe.1.new", "Vantrel-uninstall-5.exe.x.new", "Vantrel-uninstall-6.exe.bak.new",
                             "Vantrel-uninstall-7.exe.NEW", "Other-uninstall-8.exe.new", "Vantrel-uninstall-.exe.new"})
        m.fs.addFile(temp + "\\" + name, "partial");
    m.fs.addFileLink(temp + "\\Vantrel-uninstall-9.exe.new", "C:\\Users\\u\\Documents\\mine.txt");
    m.fs.addFile("C:\\Users\\u\\Documents\\mine.txt", "mine");
    m.processes.self = 1;
    m.processes.running = {{1, "C:\\V\\uninstall.exe"}, {40, "C:\\V\\uninstall.exe"}, {41, "C:\\V\\uninstall.exe"}};
    cleanTempCopies(m.os);
    std::vector<std::string> left;
    for (auto& p : m.fs.tree(temp)) left.push_back(p.substr(temp.size() + 1));
    EXPECT_EQ(left, (std::vector<std::string>{"Other-uninstall-8.exe.new", "Vantrel-uninstall-40.exe.new", "Vantrel-uninstall-41.exe.1.new",
                                              "Vantrel-uninstall-5.exe.x.new", "Vantrel-uninstall-6.exe.bak.new",
                                              "Vantrel-uninstall-7.exe.NEW", "Vantrel-uninstall-9.exe.new"}));
    EXPECT_EQ(m.fs.read("C:\\Users\\u\\Documents\\mine.txt"), "mine") << "never through a link";
}

// A removal by an older release's copy over a newer installation: what is
// left is judged against every list the folder holds, not the copy's own.
// 2.0's interrupted write of lib\\new2.dll, held open, stays: the final box
// names it instead of saying "удалена".
TEST(UninstallRun, WhatStaysIsJudgedAgainstTheInstalledReleaseToo) {
    const testing::SetupBuild newer{"setup 2.0", {{"Vantrel.exe", "e2"}, {"README.md", "r"}, {"lib\\new2.dll", "n"}}};
    const std::string own = testing::zipOf({{"Vantrel.exe", "e1"}, {"README.md", "r"}});
    FakeMachine m;
    ScriptedBoxes boxes;
    testing::registerSetup(m, newer);
    for (const auto& [name, data] : newer.files) m.fs.addFile("C:\\V\\" + name, data);
    m.fs.addFile("C:\\V\\uninstall.exe", newer.name);
    m.fs.addFile("C:\\V\\lib\\new2.dll.new", "partial");
    m.fs.node("C:\\V\\lib\\new2.dll.new")->locked = true;
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\V"};
    uninstallRun(m.os, boxes, testing::bytesOf(own), {"--uninstall-run", "--dir", "C:\\V", "--keep", "true"});
    EXPECT_FALSE(m.fs.exists("C:\\V\\lib\\new2.dll"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("остались её файлы: lib\\new2.dll.new"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].text.find("Vantrel удалена"), std::string::npos) << boxes.shown[0].text;
}

}  // namespace
}  // namespace vantrel
