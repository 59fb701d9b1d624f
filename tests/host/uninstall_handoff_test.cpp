#include <gtest/gtest.h>

#include <deque>

#include "app/uninstall_handoff.h"
#include "core/text.h"
#include "core/winpath.h"
#include "fake_platform.h"
#include "install/rules/product.h"
#include "scripted_boxes.h"
#include "setup_builds.h"
#include "unicode_case.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ScriptedBoxes;
using testing::ZipBuilder;

// A complete installation run by its own uninstall.exe: program, user data and registration. Tests
// take away or change the part they are about.
struct Machine : FakeMachine {
    Machine() {
        self.exe = "C:\\Apps\\Vantrel\\uninstall.exe";
        fs.addFile(self.exe, "setup");
        fs.addFile("C:\\Apps\\Vantrel\\Vantrel.exe", "app");
        fs.addFile("C:\\Apps\\Vantrel\\data\\model.bin", std::string(1000, 'm'));
        // The key is stored case-folded, so a test that writes this entry directly has to fold the
        // name too.
        registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel"};
        processes.self = 4242;
    }
    ScriptedBoxes boxes;
};

// The name ends in the starter's process id, here the 4242 set in Machine. cleanTempCopies relies
// on that id to tell whose copy it is.
const std::string kCopy = "C:\\Users\\u\\AppData\\Local\\Temp\\Vantrel-uninstall-4242.exe";

TEST(UninstallStart, AsksThenHandsOverToATemporaryCopy) {
    struct Case {
        int dataAnswer;
        const char* keep;
    } cases[] = {{box::kYes, "false"}, {box::kNo, "true"}};
    for (auto& c : cases) {
        Machine m;
        // The first answer confirms the removal, the second concerns the data. Yes to deleting the
        // data turns into --keep false, so the sense is reversed on the way.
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
        // The log entry reads program, command line, working folder. The empty quoted argument at
        // the end stands where --quiet would be, so the argument count is the same in both modes.
        EXPECT_EQ(m.processes.log[0], "start " + kCopy + " | " + kCopy +
                                          " --uninstall-run --dir C:\\Apps\\Vantrel --keep " + c.keep +
                                          " --wait 4242 \"\" | C:\\Users\\u\\AppData\\Local\\Temp")
            << "the copy starts in the temporary folder, never in the folder it removes";
    }
}

TEST(UninstallStart, DecliningChangesNothing) {
    // An answer of 0 counts as a refusal at either box, just like No at the first and Cancel at
    // the second. No at the second box is different: it goes on and keeps the data.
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
    // The switch is recognised in capitals and handed on in lower case. With no one to ask about
    // the data, the choice falls on keeping it.
    uninstallStart(m.os, m.boxes, {"--uninstall", "--QUIET"});
    EXPECT_TRUE(m.boxes.shown.empty());
    ASSERT_EQ(m.processes.log.size(), 1u);
    EXPECT_TRUE(m.processes.log[0].ends_with("--keep true --wait 4242 --quiet | C:\\Users\\u\\AppData\\Local\\Temp"))
        << m.processes.log[0];
}

TEST(UninstallStart, FromElsewhereRemovesTheRecordedInstallation) {
    Machine m;
    // The running program lies outside the installation, so the folder named in the question has
    // to come from the recorded InstallLocation.
    m.self.exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
    m.boxes.answers = {box::kYes, box::kNo};
    uninstallStart(m.os, m.boxes, {"--uninstall"});
    EXPECT_EQ(m.boxes.shown[0].text, "Удалить Vantrel из папки\nC:\\Apps\\Vantrel?");
}

// Uninstalling what is not there is done: a person is told so, a script
// is never held up by a box. Either way a stale entry goes.
TEST(UninstallStart, NothingInstalledEndsWellAndDropsAStaleEntry) {
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "interactive");
        Machine m;
        m.self.exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
        m.fs.removeAll("C:\\Apps\\Vantrel\\Vantrel.exe");
        m.fs.removeAll("C:\\Apps\\Vantrel\\uninstall.exe");
        Args args = {"--uninstall"};
        if (quiet) args.push_back("--quiet");
        const UninstallOutcome outcome = uninstallStart(m.os, m.boxes, args);
        EXPECT_EQ(outcome.exitStatus(), 0);
        EXPECT_EQ(outcome.errorLine(), "");
        EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
        EXPECT_TRUE(m.processes.log.empty());
        if (quiet) {
            EXPECT_TRUE(m.boxes.shown.empty()) << m.boxes.shown[0].text;
        } else {
            ASSERT_EQ(m.boxes.shown.size(), 1u);
            EXPECT_EQ(m.boxes.shown[0].text, "Программа не найдена: возможно, она уже удалена.");
            EXPECT_EQ(m.boxes.shown[0].style, 64u);
        }
    }
}

// A removal killed after it took Vantrel.exe leaves uninstall.exe and the
// registration for last: run again from Windows' list, quietly or from
// another copy of the setup, it hands the rest to its copy without a box.
TEST(UninstallStart, AHalfRemovedInstallationIsStillFound) {
    for (const char* self : {"C:\\Apps\\Vantrel\\uninstall.exe", "C:\\Users\\u\\Downloads\\VantrelSetup.exe"}) {
        SCOPED_TRACE(self);
        Machine m;
        m.self.exe = self;
        // The starter copies its own file, so that file has to exist in the Downloads case as
        // well.
        m.fs.addFile(self, "setup");
        m.fs.removeAll("C:\\Apps\\Vantrel\\Vantrel.exe");
        uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
        // The text after << is evaluated only when the check fails, and then there is a box to
        // read.
        EXPECT_TRUE(m.boxes.shown.empty()) << m.boxes.shown[0].text;
        ASSERT_EQ(m.processes.log.size(), 1u);
        EXPECT_NE(m.processes.log[0].find("--dir C:\\Apps\\Vantrel "), std::string::npos) << m.processes.log[0];
        // The starter leaves the registration alone. If the copy is stopped halfway, the
        // installation can still be found and removed by another run.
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
        const UninstallOutcome outcome = uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
        if (!c.removes) {
            // Nothing found: done, and a quiet run shows no box about it.
            EXPECT_EQ(outcome.exitStatus(), 0);
            EXPECT_TRUE(m.boxes.shown.empty()) << m.boxes.shown[0].text;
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
        // With the program present the folder passes as an installation, so the refusal must come
        // from the kind of path: a drive's root, a relative name or a bare share.
        m.fs.addFile(winpath::join({recorded, "Vantrel.exe"}), "app");
        m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, recorded};
        // Two Yes answers would carry a removal through if it did ask, so a missing refusal would
        // show up as a copy and a started process.
        m.boxes.answers = {box::kYes, box::kYes};
        uninstallStart(m.os, m.boxes, {"--uninstall"});
        ASSERT_EQ(m.boxes.shown.size(), 1u) << "no question is asked";
        EXPECT_EQ(m.boxes.shown[0].style, 16u);
        EXPECT_TRUE(m.boxes.shown[0].text.starts_with("Не удалось подготовить удаление: ")) << m.boxes.shown[0].text;
        EXPECT_FALSE(m.fs.exists(kCopy));
        EXPECT_TRUE(m.processes.log.empty());
    }
}

// What the uninstall command ends with, for each way the hand-off can go:
// the exit status a deployment tool reads, the one line on the standard
// error, and the box a person sees instead (never one when quiet).
TEST(UninstallStart, EndsWithTheOutcomeOfItsRemoval) {
    const std::string kLeft =
        "Не удалось удалить Vantrel полностью: в папке C:\\Apps\\Vantrel остались её файлы: lib\\a.dll";
    struct Case {
        const char* name;
        std::function<void(Machine&)> arrange;
        std::deque<int> answers;  // interactive only
        int status;
        std::string line;   // without its line feed
        std::string box;    // the interactive starter's own box, if any
    } cases[] = {
        {"removed", [](Machine& m) { m.processes.heard = "\n"; }, {box::kYes, box::kNo}, 0, "", ""},
        {"program files left",
         [&](Machine& m) { m.processes.heard = kLeft + "\n"; }, {box::kYes, box::kNo}, 1, kLeft, ""},
        {"files held",
         [](Machine& m) { m.processes.heard = "не удалось удалить: Vantrel.exe\n"; }, {box::kYes, box::kNo}, 1,
         "не удалось удалить: Vantrel.exe", ""},
        {"copy ended without a report",
         [](Machine& m) { m.processes.heard = "не удалось уд"; }, {box::kYes, box::kNo}, 1,
         "Не удалось удалить Vantrel: копия программы удаления завершилась, не сообщив, чем кончилось удаление.", ""},
        {"refused folder",
         [](Machine& m) {
             m.self.exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
             m.fs.addFile("C:\\Vantrel.exe", "app");
             m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\"};
         },
         {}, 1,
         "Не удалось подготовить удаление: папка установки не указана или не подходит для удаления («C:\\»).",
         "Не удалось подготовить удаление: папка установки не указана или не подходит для удаления («C:\\»)."},
        {"copy not made",
         [](Machine& m) { m.fs.failCreate.insert(testing::FakeFileSystem::key(kCopy + ".new")); },
         {box::kYes, box::kNo}, 1, "Не удалось подготовить удаление: Отказано в доступе",
         "Не удалось подготовить удаление: Отказано в доступе"},
        {"copy not started", [](Machine& m) { m.processes.startError = Error{"Файл не найден"}; },
         {box::kYes, box::kNo}, 1, "Не удалось запустить удаление: Файл не найден",
         "Не удалось запустить удаление: Файл не найден"},
        {"declined at the first question", [](Machine&) {}, {box::kNo}, 2, "", ""},
        {"cancelled at the data question", [](Machine&) {}, {box::kYes, box::kCancel}, 2, "", ""},
    };
    for (const Case& c : cases) {
        for (bool quiet : {true, false}) {
            const bool asks = !c.answers.empty();
            if (quiet && c.status == 2) continue;  // a quiet starter asks nothing to decline
            SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ", interactive"));
            Machine m;
            c.arrange(m);
            if (!quiet) m.boxes.answers = c.answers;
            Args args = {"--uninstall"};
            if (quiet) args.push_back("--quiet");
            const UninstallOutcome outcome = uninstallStart(m.os, m.boxes, args);
            EXPECT_EQ(outcome.exitStatus(), c.status);
            EXPECT_EQ(outcome.errorLine(), c.line.empty() ? "" : c.line + "\n");
            std::vector<std::string> own;  // the boxes besides the two questions
            for (size_t i = quiet || !asks ? 0 : std::min(m.boxes.shown.size(), c.answers.size()); i < m.boxes.shown.size(); ++i)
                own.push_back(m.boxes.shown[i].text);
            if (quiet || c.box.empty())
                EXPECT_TRUE(own.empty()) << own[0];
            else
                EXPECT_EQ(own, std::vector<std::string>{c.box});
            if (quiet) EXPECT_TRUE(m.boxes.shown.empty());
        }
    }
}

std::vector<uint8_t> payload() { return ZipBuilder().add("Vantrel.exe", "app").build(); }

// The whole hand-off over one machine: the starter starts its copy, the
// copy removes and answers, and the starter ends with that answer, while the
// copy ends with the same status. At the moment the starter would return
// (the copy waits for it to end), a deployment tool's detection finds nothing
// of the program but the starter's own file, or, when the removal could not
// finish, the registration that lets a rerun finish it.
TEST(UninstallHandOver, TheStarterEndsWithWhatItsCopyDid) {
    struct Case {
        const char* name;
        bool hold;  // Vantrel.exe held open by another program
        int status;
        std::string line;
    } cases[] = {
        {"removed", false, 0, ""},
        {"a program file held", true, 1, "не удалось удалить: Vantrel.exe\n"},
    };
    for (const Case& c : cases) {
        for (bool quiet : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ", interactive"));
            Machine m;
            std::vector<size_t> answersAtShow;  // the copy's answers to its starter as each box showed
            m.boxes.onShow = [&] { answersAtShow.push_back(m.self.answers.size()); };
            m.fs.node("C:\\Apps\\Vantrel\\Vantrel.exe")->locked = c.hold;
            if (!quiet) m.boxes.answers = {box::kYes, box::kNo};
            std::vector<uint8_t> zip = payload();
            std::optional<int> copyStatus;
            bool registeredAtTheReturn = false;
            std::vector<std::string> leftAtTheReturn;
            m.processes.copyRuns = [&](const std::string& commandLine) {
                Args args = splitCommandLine(commandLine);
                args.erase(args.begin());
                const std::string starter = m.self.exe;
                m.self.exe = kCopy;
                m.processes.self = 77;
                m.processes.running = {{4242, starter}};
                m.fs.node(starter)->running = true;
                // The starter returns the moment it is answered.
                m.self.onAnswer = [&] {
                    registeredAtTheReturn = m.registry.find(product::kUninstallKey) != nullptr;
                    leftAtTheReturn = m.fs.tree("C:\\Apps\\Vantrel");
                };
                m.processes.onWaitForExit = [&] {
                    m.processes.running.clear();
                    m.fs.node(starter)->running = false;
                };
                copyStatus = uninstallRun(m.os, m.boxes, zip, args).exitStatus();
                std::string heard;
                for (auto& answer : m.self.answers) heard += answer;
                return heard;
            };
            const UninstallOutcome outcome = uninstallStart(m.os, m.boxes, quiet ? Args{"--uninstall", "--quiet"} : Args{"--uninstall"});
            EXPECT_EQ(outcome.exitStatus(), c.status);
            EXPECT_EQ(outcome.errorLine(), c.line);
            EXPECT_EQ(copyStatus, c.status) << "the copy ends with the same status";
            EXPECT_EQ(m.self.answers.size(), 1u) << "one answer, on every way";
            if (c.status == 0) {
                EXPECT_FALSE(registeredAtTheReturn);
                EXPECT_EQ(leftAtTheReturn, (std::vector<std::string>{"C:\\Apps\\Vantrel\\data", "C:\\Apps\\Vantrel\\data\\model.bin",
                                                                    "C:\\Apps\\Vantrel\\uninstall.exe"}));
                EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel\\uninstall.exe")) << "its file goes once the starter has ended";
            } else {
                EXPECT_NE(m.registry.find(product::kUninstallKey), nullptr) << "a rerun finishes it";
                EXPECT_TRUE(m.fs.exists("C:\\Apps\\Vantrel\\uninstall.exe"));
            }
            EXPECT_EQ(m.self.currentFolder, m.self.temp) << "the waiting starter holds no folder of the installation";
            if (quiet) EXPECT_TRUE(m.boxes.shown.empty());
            else EXPECT_EQ(answersAtShow.back(), 1u) << "the final box comes once the starter was answered";
        }
    }
}

// The copy's starter runs from one of the installation's setup copies, which
// cannot go while it runs: it is told "removed" with only that file left,
// which goes once it has ended. A second file that cannot go is what another
// uninstaller waits in: that one keeps the installation for its own removal.
TEST(UninstallRun, TheStartersOwnFileGoesLastAnotherUninstallersFileKeepsTheInstallation) {
    const std::string dir = "C:\\Apps\\Vantrel";
    struct Case {
        const char* name;
        std::vector<std::string> runningCopies;  // set-aside copies someone runs from
        bool startersFileSetAside;               // an update moved it to uninstall.exe.old
        bool anotherStartedFromUninstaller;      // a second quiet uninstall from the same file
        int status;
        std::vector<std::string> afterwards;     // what is left of the folder at the end
    } cases[] = {
        {"its file in place", {}, false, false, 0, {"C:\\Apps\\Vantrel\\data", "C:\\Apps\\Vantrel\\data\\model.bin"}},
        {"its file set aside", {"uninstall.exe.old"}, true, false, 0,
         {"C:\\Apps\\Vantrel\\data", "C:\\Apps\\Vantrel\\data\\model.bin"}},
        {"a second quiet uninstall from the same file", {}, false, true, 0,
         {"C:\\Apps\\Vantrel\\data", "C:\\Apps\\Vantrel\\data\\model.bin", "C:\\Apps\\Vantrel\\uninstall.exe"}},
        {"another uninstaller waits in a set-aside copy", {"uninstall.exe.old", "uninstall.exe.1.old"}, true, false, 1,
         {"C:\\Apps\\Vantrel\\data", "C:\\Apps\\Vantrel\\data\\model.bin", "C:\\Apps\\Vantrel\\uninstall.exe",
          "C:\\Apps\\Vantrel\\uninstall.exe.1.old", "C:\\Apps\\Vantrel\\uninstall.exe.old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.self.exe = kCopy;
        m.processes.self = 77;
        // The starter was started as uninstall.exe: that is the name its process keeps.
        m.processes.running = {{4242, dir + "\\uninstall.exe"}};
        for (const std::string& name : c.runningCopies) {
            m.fs.addFile(dir + "\\" + name, "setup");
            m.fs.node(dir + "\\" + name)->running = true;
        }
        const std::string startersFile = dir + (c.startersFileSetAside ? "\\" + c.runningCopies.back() : "\\uninstall.exe");
        if (!c.startersFileSetAside) m.fs.node(startersFile)->running = true;
        if (c.anotherStartedFromUninstaller) m.processes.running.push_back({4343, dir + "\\uninstall.exe"});
        bool registeredAtTheWait = true;
        m.processes.onWaitForExit = [&] {
            registeredAtTheWait = m.registry.find(product::kUninstallKey) != nullptr;
            std::erase_if(m.processes.running, [](auto& p) { return p.pid == 4242; });
            if (!c.anotherStartedFromUninstaller) m.fs.node(startersFile)->running = false;
        };
        const UninstallOutcome outcome = uninstallRun(
            m.os, m.boxes, payload(), {"--uninstall-run", "--dir", dir, "--keep", "true", "--wait", "4242", "--quiet"});
        EXPECT_EQ(outcome.exitStatus(), c.status) << outcome.errorLine();
        EXPECT_EQ(m.fs.tree(dir), c.afterwards);
        if (c.status == 0) {
            EXPECT_FALSE(registeredAtTheWait) << "told it was removed while the entry stayed";
        } else {
            EXPECT_NE(m.registry.find(product::kUninstallKey), nullptr) << "the other uninstaller finishes it";
            EXPECT_NE(outcome.errorLine().find("uninstall.exe.old"), std::string::npos) << outcome.errorLine();
        }
    }
}

TEST(UninstallRun, WaitsRemovesAndReports) {
    Machine m;
    m.processes.running = {{4242, "C:\\Apps\\Vantrel\\uninstall.exe"}};
    // The copy is a process of its own, so its id must differ from the 4242 it waits for.
    m.processes.self = 77;
    uninstallRun(m.os, m.boxes, payload(), {"--uninstall-run", "--dir", "C:\\Apps\\Vantrel", "--keep", "false",
                                            "--wait", "4242", ""});
    // The wait comes first in the log because Windows won't delete the starter's uninstall.exe
    // while it is still running.
    EXPECT_EQ(m.processes.log.front(), "wait 4242 30000");
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel"));
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text, "Vantrel удалена.");
}

TEST(UninstallRun, KeptDataIsNamedWithItsFolder) {
    Machine m;
    // Only the exact text false deletes data, so an unexpected spelling errs on the side of
    // keeping it. The switches may also come in a different order than the starter writes them.
    uninstallRun(m.os, m.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--keep", "False", "--uninstall-run"});
    EXPECT_TRUE(m.fs.exists("C:\\Apps\\Vantrel\\data\\model.bin")) << "--keep False keeps: values compare exactly";
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].text,
              "Vantrel удалена. Данные остались в\nC:\\Apps\\Vantrel\n\nПри повторной установке в эту папку они подхватятся.");

    Machine n;
    // With no data there is nothing to keep, so the folder goes whole and the message must not
    // promise leftovers, although --keep is true.
    n.fs.removeAll("C:\\Apps\\Vantrel\\data");
    uninstallRun(n.os, n.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--keep", "true"});
    EXPECT_EQ(n.boxes.shown[0].text, "Vantrel удалена.") << "nothing kept, folder gone: box 8";
}

// The kept data is named where it really is: the folder as Windows names it,
// not a spelling --dir happened to carry (a trailing dot, an 8.3 alias).
TEST(UninstallRun, KeptDataIsNamedWithTheFolderWindowsNames) {
    for (const char* typed : {"C:\\Apps\\Vantrel.", "C:\\APPS~1\\Vantrel"}) {
        Machine m;
        // The alias makes the short name lead to the same folder, so both spellings have to end in
        // the one long name.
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
    // The message names the file relative to the installation folder, and the box has another
    // style than the plain success notice.
    EXPECT_EQ(m.boxes.shown[0].text,
              "не удалось удалить: Vantrel.exe\n\nЗакройте программы, которые держат эти файлы, и удалите их вручную.");
    EXPECT_EQ(m.boxes.shown[0].style, 48u);

    Machine q;
    q.fs.node("C:\\Apps\\Vantrel\\Vantrel.exe")->locked = true;
    uninstallRun(q.os, q.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--quiet"});
    // In quiet mode the copy stays silent even when a file could not be removed.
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
        // Files on the root and a neighbouring installation are there to be lost: a spelling
        // trimmed too late or too freely would delete one of them.
        Machine r;
        r.fs.addFile("C:\\Vantrel.exe", "the user's own file on the root");
        r.fs.addFile("C:\\data\\mine.txt", "x");
        uninstallRun(r.os, r.boxes, payload(), {"--dir", typed, "--keep", "false"});
        EXPECT_TRUE(r.fs.exists("C:\\Vantrel.exe")) << typed;
        EXPECT_TRUE(r.fs.exists("C:\\data\\mine.txt")) << typed;
        EXPECT_TRUE(r.fs.exists("C:\\Apps\\Vantrel\\Vantrel.exe")) << typed;
        ASSERT_EQ(r.boxes.shown.size(), 1u) << typed;
        // The message quotes the folder exactly as typed, not the form it was reduced to for the
        // check.
        EXPECT_EQ(r.boxes.shown[0].text, std::string("Не удалось удалить Vantrel: папка установки не указана или не "
                                                     "подходит для удаления («") + typed + "»).");
    }
}

TEST(UninstallStart, ARecordedFolderEndingInADotIsFoundAndHandedOverAsWindowsNamesIt) {
    Machine m;
    m.self.exe = "C:\\Users\\u\\Downloads\\uninstall.exe";
    m.fs.addFile(m.self.exe, "setup");
    // Windows drops a trailing dot from a name, so the recorded spelling means the existing
    // folder, and the copy is given the name without the dot.
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel."};
    uninstallStart(m.os, m.boxes, {"--uninstall", "--quiet"});
    ASSERT_FALSE(m.processes.log.empty());
    EXPECT_NE(m.processes.log.back().find("--dir C:\\Apps\\Vantrel --keep"), std::string::npos)
        << m.processes.log.back();
}

TEST(UninstallRun, WaitValuesAndMissingFolder) {
    for (const char* wait : {"0", "-5", "abc", ""}) {
        Machine m;
        // A process 0 is listed as running, so the missing wait comes from the rejected value and
        // not from an absent process.
        m.processes.running = {{0, "x"}};
        uninstallRun(m.os, m.boxes, payload(), {"--dir", "C:\\Apps\\Vantrel", "--wait", wait, "--quiet"});
        EXPECT_TRUE(m.processes.log.empty() || !m.processes.log[0].starts_with("wait")) << wait;
    }
    Machine m;
    m.fs.addFile("C:\\Users\\u\\data\\mine.txt", "x");
    m.self.currentFolder = "C:\\Users\\u";
    // Here --dir is last and has no value. An empty folder must not be taken for the current one,
    // which holds the user's data in this setup.
    uninstallRun(m.os, m.boxes, payload(), {"--uninstall-run", "--dir"});
    EXPECT_TRUE(m.fs.exists("C:\\Users\\u\\data\\mine.txt"));
    ASSERT_EQ(m.boxes.shown.size(), 1u);
    EXPECT_EQ(m.boxes.shown[0].style, 16u);
    EXPECT_EQ(m.boxes.shown[0].text,
              "Не удалось удалить Vantrel: папка установки не указана или не подходит для удаления («»).");
}

TEST(CopyArguments, RoundTripThroughTheCommandLine) {
    // The folder has a space and ends in a backslash. Inside quotes that backslash would escape
    // the closing quote unless it is doubled, and the arguments after it would run together.
    Args argv = copyArguments("C:\\Users\\Иван Петров\\Temp\\Vantrel-uninstall-9.exe", "D:\\My Apps\\Vantrel\\", true, 9, false);
    Args back = splitCommandLine(buildCommandLine(argv));
    EXPECT_EQ(back, argv);
    // Nine arguments: the program, --uninstall-run, three switches with their values, and the last
    // one, which is empty when the run isn't quiet.
    EXPECT_EQ(back.size(), 9u);
    EXPECT_EQ(back[8], "");
}

TEST(CleanTempCopies, DeletesLeftoversButSparesItself) {
    Machine m;
    const std::string temp = m.self.temp;
    // The match is exact in case for both prefix and ending, so the lower-case vantrel and the
    // .EXE stay, while a name with no id at all is deleted.
    for (const char* name : {"Vantrel-uninstall-1.exe", "Vantrel-uninstall-.exe", "vantrel-uninstall-2.exe",
                             "Vantrel-uninstall-3.EXE", "Vantrel-uninstall-4.exe.bak", "Other-uninstall-5.exe",
                             "Vantrel-uninstall-77.exe"})
        m.fs.addFile(temp + "\\" + name, "x");
    // The running program is recognised although its path differs in case from the file on disk.
    // Process ids wouldn't spare it, as 77 isn't set up as running.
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
    // Process 1 is this one, 40 is another starter still at work, and 41 isn't running. Being on
    // the running list doesn't save copy 1, because its id is our own.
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
    // Named as a file that stayed, in whichever box says so.
    EXPECT_NE(boxes.shown[0].text.find("lib\\new2.dll.new"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].text.find("Vantrel удалена"), std::string::npos) << boxes.shown[0].text;
}

}  // namespace
}  // namespace vantrel
