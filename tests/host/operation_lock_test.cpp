// One operation on an installation at a time: the lock's rules, and how the
// silent install, the wizard's task and the two uninstall stages keep them.
#include <gtest/gtest.h>

#include "app/silent_install.h"
#include "app/uninstall_handoff.h"
#include "core/text.h"
#include "fake_platform.h"
#include "install/apply/operation_lock.h"
#include "install/rules/folder_length.h"
#include "install/rules/product.h"
#include "unicode_case.h"
#include "no_progress.h"
#include "wizard/decisions.h"
#include "wizard/install_task.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::FakeSessionObjects;
using testing::ZipBuilder;
using Other = FakeSessionObjects::Other;

const std::string kLock = product::operationLockName();
// The session log ends each take with its timeout as text, so the endless wait is compared as a
// string.
const std::string kForever = std::to_string(kWaitForever);

// The content "app" is what tells an installed Vantrel.exe from the "old" one a test puts there
// first.
std::vector<uint8_t> payload() { return ZipBuilder().add("Vantrel.exe", "app").add("README.md", "r").build(); }

// Boxes that remember what they showed and whether the lock was held meanwhile.
class LockWatchingBoxes : public MessageBoxes {
public:
    // Keeps a reference, so the machine that owns the session must outlive the boxes: each test
    // declares it first.
    explicit LockWatchingBoxes(FakeSessionObjects& session) : session_(session) {}
    struct Shown {
        std::string text;
        unsigned style;
        bool lockHeld;
    };
    std::vector<Shown> shown;
    int show(const std::string&, const std::string& text, unsigned style) override {
        // The lock is sampled at the moment of showing, since by the time a test looks at the list
        // it has been released in any case.
        shown.push_back({text, style, session_.holds(kLock)});
        return box::kOk;
    }

private:
    FakeSessionObjects& session_;
};

// The first take has a timeout of 0 and so only asks. Only when another holder is found does the
// wait callback run, once, followed by a second take that waits without end. That keeps a free
// lock, or one left by a dead holder, from being reported as a wait.
TEST(OperationLock, TakesWaitsForOrTakesOverThenReleases) {
    struct Case {
        std::optional<Other> other;
        std::vector<std::string> log;
        int waits;
    } cases[] = {
        {std::nullopt, {"take " + kLock + " 0", "release " + kLock}, 0},
        {Other::Holds, {"take " + kLock + " 0", "take " + kLock + " " + kForever, "release " + kLock}, 1},
        // A killed holder: taken over at once, nobody is told of a wait.
        {Other::Died, {"take " + kLock + " 0", "release " + kLock}, 0},
    };
    for (auto& c : cases) {
        FakeMachine m;
        if (c.other) m.session.others[kLock] = *c.other;
        int waits = 0;
        // Set from inside the work: looking after the call would show just the release.
        bool heldDuringWork = false;
        Status err = whileHoldingOperationLock(
            m.os, [&] { ++waits; },
            [&]() -> Status {
                heldDuringWork = m.session.holds(kLock);
                return std::nullopt;
            });
        EXPECT_FALSE(err);
        EXPECT_TRUE(heldDuringWork);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(m.session.log, c.log);
        EXPECT_FALSE(m.session.holds(kLock)) << "released after the work";
    }
}

TEST(OperationLock, AHolderKilledDuringTheWaitIsTakenOver) {
    FakeMachine m;
    m.session.others[kLock] = Other::Holds;
    // The holder dies after the endless take has begun, which differs from the Died case above,
    // where the first take already finds it dead. The null wait callback is allowed: a caller need
    // not hear of the wait.
    m.session.onWait = [&] { m.session.others[kLock] = Other::Died; };
    bool ran = false;
    EXPECT_FALSE(whileHoldingOperationLock(m.os, nullptr, [&]() -> Status {
        ran = true;
        return std::nullopt;
    }));
    EXPECT_TRUE(ran);
}

// An error of the work comes back with its text unchanged, while a failure to get the lock is
// given a prefix of its own. The two texts tell a caller whether anything was attempted.
TEST(OperationLock, ReleasedWhenTheWorkFailsAndNothingRunsWithoutIt) {
    FakeMachine m;
    Status err = whileHoldingOperationLock(m.os, nullptr, [&]() -> Status { return Error{"сбой"}; });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "сбой");
    EXPECT_FALSE(m.session.holds(kLock));

    // A second machine, so that the lock state and log of the first half cannot affect this one.
    FakeMachine n;
    n.session.failLock = Error{"Отказано в доступе"};
    bool ran = false;
    err = whileHoldingOperationLock(n.os, nullptr, [&]() -> Status {
        ran = true;
        return std::nullopt;
    });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "не удалось дождаться другой установки или удаления: Отказано в доступе");
    EXPECT_FALSE(ran);
}

// Returns the exit status and appends the reported lines to the caller's list, so that a test can
// check both.
int runSilent(FakeMachine& m, const Args& args, std::vector<std::string>& lines) {
    return silentInstall(m.os, payload(), args, [&](const std::string& l) { lines.push_back(l); });
}

TEST(SilentInstall, WaitsForTheOperationUnderWayBeforeTouchingAnything) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\Vantrel.exe", "old");
    // The old program runs from the target folder, so the install has to stop it before writing;
    // process 40 still existing during the wait shows that the stopping has not begun.
    m.processes.running = {{40, "C:\\V\\Vantrel.exe"}};
    m.session.others[kLock] = Other::Holds;
    bool untouchedDuringWait = false, heldWhileStopping = false;
    m.session.onWait = [&] {
        untouchedDuringWait = m.processes.exists(40) && m.fs.read("C:\\V\\Vantrel.exe") == "old";
    };
    // Stopping a process sleeps between looks at it, which gives a moment to sample the lock. The
    // flag starts false, so a run that never sleeps fails the test instead of passing unseen.
    m.clock.onSleep = [&] { heldWhileStopping = m.session.holds(kLock); };
    std::vector<std::string> lines;
    EXPECT_EQ(runSilent(m, {"/S", "--dir", "C:\\V"}, lines), 0);
    EXPECT_TRUE(untouchedDuringWait) << "nothing stopped or written while waiting";
    EXPECT_TRUE(heldWhileStopping);
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), "app");
    EXPECT_FALSE(m.session.holds(kLock));
}

TEST(SilentInstall, ALockThatCannotBeHadIsOneLineAndNothingWritten) {
    FakeMachine m;
    m.session.failLock = Error{"Отказано в доступе"};
    std::vector<std::string> lines;
    // Status 1 with a single line: the lock's failure ends the run before the target folder is
    // even created.
    EXPECT_EQ(runSilent(m, {"/S", "--dir", "C:\\V"}, lines), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"не удалось дождаться другой установки или удаления: Отказано в доступе"});
    EXPECT_FALSE(m.fs.exists("C:\\V"));
}

// A folder of exactly length UTF-16 units: C:\ and then elements of 'a' (or
// of a two-byte Cyrillic letter), so that bytes and units differ.
std::string folderOf(size_t length, const std::string& letter = "a") {
    // Counts units apart from bytes, because "ж" is two bytes in UTF-8 but one UTF-16 unit. For
    // 245 the count goes 2, 103, 204, 245: two elements of 100 letters and one of 40, each with
    // its backslash.
    std::string folder = "C:";
    size_t units = 2;
    while (units < length) {
        // The 1 taken off is for the backslash. At most 100 letters keeps each element well under
        // the 255 units a Windows file name may have. A length that leaves a single unit for the
        // last turn would end in a bare backslash; the lengths used here do not.
        size_t element = std::min<size_t>(100, length - units - 1);
        folder += "\\";
        for (size_t i = 0; i < element; ++i) folder += letter;
        units += 1 + element;
    }
    EXPECT_EQ(folderLength(folder), length);
    return folder;
}

// The limit applies to the folder after targetDir, not to the typed one. \Vantrel adds 8 units, so
// a non-empty folder of 237 gives 245 and passes, while 238 gives 246 and is refused. The Cyrillic
// rows would fail at 245 if bytes were counted.
TEST(SilentInstall, RefusesAFolderTheApplicationCouldNotBeStartedFrom) {
    struct Case {
        std::string typed;      // what --dir says
        bool nonEmpty;          // the typed folder holds other files: targetDir adds \Vantrel
        size_t resolved;        // length of the folder actually used
        int status;
    } cases[] = {
        {folderOf(245), false, 245, 0},
        {folderOf(246), false, 246, 1},
        {folderOf(245, "ж"), false, 245, 0},
        {folderOf(246, "ж"), false, 246, 1},
        {folderOf(237), true, 245, 0},
        {folderOf(238), true, 246, 1},
    };
    for (auto& c : cases) {
        FakeMachine m;
        if (c.nonEmpty) m.fs.addFile(c.typed + "\\other.txt", "x");
        std::vector<std::string> lines;
        EXPECT_EQ(runSilent(m, {"/S", "--dir", c.typed}, lines), c.status) << c.resolved;
        // For a non-empty folder the typed path exists from the start, so the checks below look at
        // the Vantrel subfolder, which only an install would create.
        const std::string folder = c.nonEmpty ? c.typed + "\\Vantrel" : c.typed;
        if (c.status == 0) {
            EXPECT_TRUE(m.fs.exists(folder + "\\Vantrel.exe")) << c.resolved;
            continue;
        }
        EXPECT_EQ(lines, std::vector<std::string>{"путь к папке длиннее 245 знаков (246): Windows не сможет запустить "
                                                  "Vantrel из " +
                                                  folder});
        EXPECT_FALSE(m.fs.exists(folder)) << "nothing written";
        // An empty log means the lock was not even asked for: a hopeless folder is refused at
        // once, without sitting through another operation.
        EXPECT_TRUE(m.session.log.empty()) << "refused before waiting for anyone";
    }
}

// The wizard keeps the same limit as the silent install, 245 accepted and 246 refused, but answers
// with a box and no folder instead of a line and a status.
TEST(BeginInstall, RefusesAFolderTheApplicationCouldNotBeStartedFrom) {
    for (size_t length : {245, 246}) {
        FakeMachine m;
        LockWatchingBoxes boxes(m.session);
        auto folder = beginInstall(m.os, boxes, folderOf(length), true);
        if (length == 245) {
            EXPECT_EQ(testing::folderText(folder), folderOf(245));
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        EXPECT_FALSE(folder) << "the page stays as it is";
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "Путь к папке длиннее 245 знаков (в этом 246): Windows не сможет запустить Vantrel из такой "
                  "папки.\n\nВыберите папку с путём покороче.");
        EXPECT_EQ(boxes.shown[0].style, 48u);
    }
}

// States are reported only around a wait. With a free lock the single event is the finished
// install; with a busy one, Waiting comes before the wait and Installing after it, so the page can
// change its text at both moments.
TEST(InstallTask, ReportsTheWaitThenInstallsAndReleasesBeforeReturning) {
    for (bool busy : {false, true}) {
        FakeMachine m;
        if (busy) m.session.others[kLock] = Other::Holds;
        std::vector<std::string> events;
        // The event's text depends on whether the folder exists yet, so a write made before the
        // lock was obtained would show up in the compared list.
        m.session.onWait = [&] { events.push_back(m.fs.exists("C:\\V") ? "wait after writing" : "wait"); };
        Status err = runInstallTask(
            m.os, payload(), m.folder("C:\\V"), false,
            [&](int64_t done, int64_t total, const std::string&) {
                // Only the call with done equal to total is recorded, and the comparison below
                // expects exactly one such call.
                if (done == total) events.push_back("installed");
            },
            [&](TaskState s) { events.push_back(s == TaskState::Waiting ? "state waiting" : "state installing"); });
        EXPECT_FALSE(err);
        auto expected = busy ? std::vector<std::string>{"state waiting", "wait", "state installing", "installed"}
                             : std::vector<std::string>{"installed"};
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(m.session.holds(kLock));
    }
    FakeMachine f;
    // Creating the folder fails after the lock was taken, so this covers the release on the error
    // path.
    f.fs.failMakeFolders.insert(testing::FakeFileSystem::key("C:\\V"));
    Status err = runInstallTask(f.os, payload(), f.folder("C:\\V"), false, testing::ignoreProgress,
                                [](TaskState) {});
    EXPECT_TRUE(err);
    EXPECT_FALSE(f.session.holds(kLock)) << "the error box that follows holds nothing up";
}

// An installation as the uninstall finds it: the program, its uninstall.exe and the registry
// record. Tests then mark files as running or locked to choose what can be removed.
struct Installed : FakeMachine {
    Installed() {
        fs.addFile("C:\\Apps\\Vantrel\\Vantrel.exe", "app");
        fs.addFile("C:\\Apps\\Vantrel\\uninstall.exe", "setup");
        registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel"};
    }
};

TEST(UninstallStart, NeverHoldsTheLockItselfAndEndsWithItsCopysReport) {
    Installed m;
    m.self.exe = "C:\\Apps\\Vantrel\\uninstall.exe";
    m.processes.self = 4242;
    // What the fake lets the starter hear from its copy. Text other than a bare line break is a
    // failure: the starter passes it on as its error line and ends with 1.
    m.processes.heard = "не удалось удалить: Vantrel.exe\n";
    LockWatchingBoxes boxes(m.session);
    const UninstallOutcome outcome = uninstallStart(m.os, boxes, {"--uninstall", "--quiet"});
    // One entry only, and it is a start: the starter does nothing else to processes here.
    ASSERT_EQ(m.processes.log.size(), 1u);
    EXPECT_TRUE(m.processes.log[0].starts_with("start "));
    EXPECT_EQ(outcome.exitStatus(), 1);
    EXPECT_EQ(outcome.errorLine(), "не удалось удалить: Vantrel.exe\n");
    EXPECT_TRUE(std::none_of(m.session.log.begin(), m.session.log.end(), [](auto& l) { return l.starts_with("take"); }))
        << "the starter itself never holds the lock: its copy waits for it to end";
}

// The copy removes under the lock, answers its starter, and only then waits
// for the starter to end: the starter waits for the answer, so the other
// order would wait on itself. The starter's own file goes after that, still
// under the lock.
TEST(UninstallRun, AnswersItsStarterUnderTheLockBeforeWaitingForIt) {
    Installed m;
    m.processes.running = {{4242, "C:\\Apps\\Vantrel\\uninstall.exe"}};
    // While the starter runs, its own file cannot be deleted, as on Windows. This is why the
    // removal has to come back to that file after the wait.
    m.fs.node("C:\\Apps\\Vantrel\\uninstall.exe")->running = true;
    m.processes.self = 77;
    bool answeredUnderTheLockAtTheWait = false, onlyItsFileLeftAtTheWait = false;
    // Runs when the copy begins to wait for process 4242. Everything that must be done before the
    // wait is sampled here, and only then is the starter ended; sampling after the call would not
    // show the order.
    m.processes.onWaitForExit = [&] {
        // A bare line break is the answer of a removal with nothing to report.
        answeredUnderTheLockAtTheWait = m.session.holds(kLock) && m.self.answers == std::vector<std::string>{"\n"};
        onlyItsFileLeftAtTheWait = m.fs.exists("C:\\Apps\\Vantrel\\uninstall.exe") &&
                                   !m.fs.exists("C:\\Apps\\Vantrel\\Vantrel.exe") &&
                                   m.registry.keys.count(caseFold(product::kUninstallKey)) == 0;
        // Both have to change: the process list lets the wait finish, and clearing running lets
        // the file be deleted.
        m.processes.running.clear();  // the starter ends with what it heard
        m.fs.node("C:\\Apps\\Vantrel\\uninstall.exe")->running = false;
    };
    bool lockHeldAtTheLastDelete = false;
    // Each attempt on this path overwrites the flag, so it ends with the state at the last one.
    m.fs.onRemove = [&](const std::string& path) {
        if (sameFileName(path, "C:\\Apps\\Vantrel\\uninstall.exe")) lockHeldAtTheLastDelete = m.session.holds(kLock);
    };
    LockWatchingBoxes boxes(m.session);
    const UninstallOutcome outcome = uninstallRun(
        m.os, boxes, payload(), {"--uninstall-run", "--dir", "C:\\Apps\\Vantrel", "--keep", "true", "--wait", "4242", ""});
    EXPECT_TRUE(answeredUnderTheLockAtTheWait) << "the other order: starter and copy would wait for each other";
    EXPECT_TRUE(onlyItsFileLeftAtTheWait) << "a starter that ends with 0 finds nothing of the program but its own file";
    EXPECT_TRUE(lockHeldAtTheLastDelete) << "a setup started once the starter returned must not meet the removal";
    EXPECT_EQ(m.session.log.front(), "take " + kLock + " 0");
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel")) << "the starter's file and the emptied folder go once it has ended";
    EXPECT_EQ(outcome.exitStatus(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Vantrel удалена.");
    EXPECT_FALSE(boxes.shown[0].lockHeld) << "a box nobody answers holds no install up";
}

// Without --wait there is no starter to answer or wait for, which leaves the lock as the only
// wait. The locked program file then makes the removal fail, so that the order of the release and
// the failure box can be seen.
TEST(UninstallRun, WaitsForAnInstallUnderWayAndReportsOnlyAfterReleasing) {
    Installed m;
    m.session.others[kLock] = Other::Holds;
    bool intactDuringWait = false;
    m.session.onWait = [&] { intactDuringWait = m.fs.exists("C:\\Apps\\Vantrel\\Vantrel.exe"); };
    m.fs.node("C:\\Apps\\Vantrel\\Vantrel.exe")->locked = true;  // the removal fails: box 6
    LockWatchingBoxes boxes(m.session);
    uninstallRun(m.os, boxes, payload(), {"--uninstall-run", "--dir", "C:\\Apps\\Vantrel", "--keep", "true"});
    EXPECT_TRUE(intactDuringWait);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, 48u);
    EXPECT_FALSE(boxes.shown[0].lockHeld);
}

TEST(UninstallRun, ALockThatCannotBeHadRemovesNothing) {
    // --quiet changes only what is shown: without the lock nothing is removed in either mode, even
    // with --keep false.
    for (bool quiet : {true, false}) {
        Installed m;
        m.session.failLock = Error{"Отказано в доступе"};
        LockWatchingBoxes boxes(m.session);
        Args args = {"--uninstall-run", "--dir", "C:\\Apps\\Vantrel", "--keep", "false"};
        if (quiet) args.push_back("--quiet");
        uninstallRun(m.os, boxes, payload(), args);
        EXPECT_TRUE(m.fs.exists("C:\\Apps\\Vantrel\\Vantrel.exe"));
        if (quiet) {
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "Не удалось удалить Vantrel: не удалось дождаться другой установки или удаления: Отказано в доступе");
        EXPECT_EQ(boxes.shown[0].style, 16u);
    }
}

}  // namespace
}  // namespace vantrel
