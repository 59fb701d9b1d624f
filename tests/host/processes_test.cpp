#include <gtest/gtest.h>

#include "fake_platform.h"
#include "install/detect/processes.h"

namespace vantrel {
namespace {

using testing::FakeMachine;

TEST(RunningIn, MatchesTheFolderPrefixIgnoringCase) {
    FakeMachine m;
    m.processes.self = 1;
    m.processes.running = {
        {1, "C:\\Apps\\Vantrel\\uninstall.exe"},         // the installer itself
        {10, "C:\\APPS\\VANTREL\\runtime\\bin\\x.exe"},  // case differs
        {11, "C:\\Apps\\Vantrel2\\Vantrel.exe"},         // sibling folder
        {12, "C:\\Apps\\Vantrel"},                       // the folder itself
        {13, ""},                                        // not queryable
        {14, "C:\\Apps\\Vantrel\\Vantrel.exe"},
        {15, "D:\\Программы\\ВАНТРЕЛ\\python.exe"},
    };
    EXPECT_EQ(runningIn(m.os, m.folder("C:\\Apps\\Vantrel")), (std::vector<uint32_t>{10, 14}));
    EXPECT_EQ(runningIn(m.os, m.folder("C:/Apps/Vantrel/")), (std::vector<uint32_t>{10, 14}));
    EXPECT_EQ(runningIn(m.os, m.folder("D:\\программы\\вантрел")), (std::vector<uint32_t>{15}));
    EXPECT_TRUE(runningIn(m.os, m.folder("C:\\")).empty()) << "a drive root matches nothing";
}

TEST(StopRunning, EndsTheApplicationFirstThenEverythingElse) {
    FakeMachine m;
    m.processes.running = {
        {20, "C:\\V\\runtime\\python.exe"},
        {21, "C:\\V\\Vantrel.exe"},
        {22, "C:\\Other\\x.exe"},
    };
    m.clock.onSleep = [&] { m.processes.log.push_back("sleep"); };
    stopRunning(m.os, m.folder("C:\\v"));
    EXPECT_EQ(m.processes.log, (std::vector<std::string>{"terminate 21 wait 15000", "sleep",
                                                         "terminate 20 wait 15000", "sleep"}));
    EXPECT_EQ(m.clock.sleeps, (std::vector<uint32_t>{1000, 1000}));
    ASSERT_EQ(m.processes.running.size(), 1u);
    EXPECT_EQ(m.processes.running[0].pid, 22u);
}

// A setup run from the folder's own copies only waits: a removal's starter
// at its question or waiting for its copy, another quiet uninstall. Ending
// it would end that uninstall with a failure; an install sets its file
// aside instead, and a removal leaves it for the next one to finish.
TEST(StopRunning, NeverEndsASetupThatOnlyWaits) {
    FakeMachine m;
    m.processes.running = {
        {40, "C:\\V\\uninstall.exe"},
        {41, "C:\\V\\UNINSTALL.EXE.old"},
        {42, "C:\\V\\uninstall.exe.3.old"},
        {43, "C:\\V\\uninstall.exe.new"},
        {44, "C:\\V\\Vantrel.exe"},
        {45, "C:\\V\\tools\\uninstall.exe"},      // not the installation's own
        {46, "C:\\V\\uninstall.exe.bak"},            // no name of a copy
    };
    EXPECT_EQ(runningIn(m.os, m.folder("C:\\V")), (std::vector<uint32_t>{44, 45, 46}));
    stopRunning(m.os, m.folder("C:\\V"));
    std::vector<uint32_t> left;
    for (const auto& p : m.processes.running) left.push_back(p.pid);
    EXPECT_EQ(left, (std::vector<uint32_t>{40, 41, 42, 43}));
}

TEST(StopRunning, SleepsTwiceEvenWithNothingRunningAndMovesPastStubbornProcesses) {
    FakeMachine m;
    stopRunning(m.os, m.folder("C:\\V"));
    EXPECT_EQ(m.clock.sleeps, (std::vector<uint32_t>{1000, 1000}));
    EXPECT_TRUE(m.processes.log.empty());

    FakeMachine s;
    s.processes.running = {{30, "C:\\V\\Vantrel.exe", true}, {31, "C:\\V\\Vantrel.exe"}};
    stopRunning(s.os, s.folder("C:\\V"));
    EXPECT_EQ(s.processes.log, (std::vector<std::string>{"terminate 30 wait 15000", "terminate 31 wait 15000",
                                                         "terminate 30 wait 15000"}));
}

// The application sees its own path, quoted, as its command line and its
// folder as the working folder, whatever the folder's name holds, and no
// handles of the setup's console. The setup neither waits for it nor
// reports a start that failed: the install has finished either way.
TEST(Launch, StartsTheApplicationDetachedInItsFolder) {
    struct Case {
        const char* typed;
        const char* folder;  // as the application sees it
    } cases[] = {
        {"C:\\Program Files\\Vantrel", "C:\\Program Files\\Vantrel"},
        {"D:\\Программы\\Vantrel", "D:\\Программы\\Vantrel"},
        {"C:/Apps/Vantrel/", "C:\\Apps\\Vantrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string exe = std::string(c.folder) + "\\Vantrel.exe";
        const std::string start = "start " + exe + " | \"" + exe + "\" | " + c.folder + " | null";
        for (bool fails : {false, true}) {
            FakeMachine m;
            if (fails) m.processes.startError = Error{"not found"};
            launch(m.os, m.folder(c.typed));
            // Nothing else: no wait for it, no second try.
            EXPECT_EQ(m.processes.log, std::vector<std::string>{start});
        }
    }
}

}  // namespace
}  // namespace vantrel
