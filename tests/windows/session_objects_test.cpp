// The session lock and the hand-over for real: one holder at a time across
// threads and processes, a killed holder taken over, and a starter that
// hears its copy's answer once the copy is done, or has ended.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "app/uninstall_outcome.h"
#include "core/args.h"
#include "core/winpath.h"
#include "install/apply/extraction.h"
#include "install/apply/file_copy.h"
#include "install/detect/processes.h"
#include "install/rules/product.h"
#include "os/win32/wide.h"
#include "os/win32/win32_platform.h"
#include "resolved_folder.h"

namespace vantrel {
namespace {

LockOutcome takeElsewhere(SessionObjects& session, const std::string& name) {
    LockOutcome outcome = LockOutcome::Busy;
    // A mutex may be taken again by the thread that holds it: ask from another one.
    std::thread([&] {
        auto attempt = session.takeLock(name, 0);
        ASSERT_TRUE(attempt);
        outcome = attempt->outcome;
    }).join();
    return outcome;
}

TEST(SessionObjects, OneHolderAtATimeAndAnAbandonedLockIsTakenOver) {
    win32::Win32Platform real;
    SessionObjects& session = real.platform().session;
    const std::string name = "Local\\vantrel-test-lock-" + std::to_string(::GetCurrentProcessId());

    auto first = session.takeLock(name, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->outcome, LockOutcome::Taken);
    EXPECT_EQ(takeElsewhere(session, name), LockOutcome::Busy);
    first->lock.reset();
    EXPECT_EQ(takeElsewhere(session, name), LockOutcome::Taken) << "released when its owner goes";

    // A thread that ends holding it, as a killed process would.
    std::unique_ptr<SessionLock> stale;
    std::thread([&] {
        auto attempt = session.takeLock(name, 0);
        if (attempt) stale = std::move(attempt->lock);
    }).join();
    ASSERT_TRUE(stale);
    auto over = session.takeLock(name, 0);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->outcome, LockOutcome::TakenOver) << "no wait for a holder that is gone";
    over->lock.reset();
    stale.reset();  // not its owner any more: releasing it changes nothing
    EXPECT_EQ(takeElsewhere(session, name), LockOutcome::Taken);
}

class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        dir = winpath::join({os.self.tempFolder(), "vantrel-test-handover"});
        os.fs.removeAll(dir);
        ASSERT_FALSE(os.fs.makeFolders(dir));
        copy = dir + "\\VantrelSetup.exe";
        ASSERT_FALSE(copyFile(os.fs, win32::narrow(VANTREL_SETUP_EXE_W), copy));
    }
    void TearDown() override {
        stopRunning(os, testing::resolvedFolder(os, dir));
        os.fs.removeAll(dir);
    }
    // The setup as a removal's copy, this test its starter: it takes the
    // operation lock, refuses the missing folder, answers and ends.
    Result<std::string> startCopy() {
        const Args all = {copy, "--uninstall-run", "--quiet", "--dir", "", "--wait", std::to_string(::GetCurrentProcessId())};
        return os.processes.startAndHear(copy, buildCommandLine(all), dir);
    }
    // Waits, with a generous limit, until the copy runs; its process id.
    uint32_t copyRunning() {
        for (int i = 0; i < 600; ++i) {
            auto running = runningIn(os, testing::resolvedFolder(os, dir));
            if (!running.empty()) return running[0];
            ::Sleep(50);
        }
        return 0;
    }

    win32::Win32Platform real;
    Platform& os = real.platform();
    std::string dir, copy;
};

const std::string kRefused =
    "Не удалось удалить Vantrel: папка установки не указана или не подходит для удаления («»).\n";

// The starter's wait lasts as long as the removal: another holder of the
// lock (an install) keeps the copy, and so the starter, waiting until it
// lets go; what the copy then did comes back as its answer.
TEST_F(HandOver, TheStarterHearsItsCopyOnlyOnceTheOperationUnderWayHasEnded) {
    std::atomic<bool> released = false;
    std::atomic<uint32_t> seen = 0;
    std::thread holder([&] {
        auto lock = os.session.takeLock(product::operationLockName(), 0);
        ASSERT_TRUE(lock);
        seen = copyRunning();  // the copy has started and waits for the lock
        released = true;
        lock->lock.reset();
    });
    auto heard = startCopy();
    holder.join();
    ASSERT_TRUE(heard) << heard.error().text;
    EXPECT_NE(seen, 0u) << "the copy never ran";
    EXPECT_TRUE(released) << "heard while another operation still held the lock";
    EXPECT_EQ(*heard, kRefused);
    EXPECT_EQ(UninstallOutcome::fromReport(*heard).exitStatus(), 1);
}

// A copy killed before it answered ends the starter's wait at once, with
// nothing heard: no outcome, so no success either. The lock it held is free.
TEST_F(HandOver, AKilledCopyEndsTheWaitWithNoAnswerAndLeavesTheLock) {
    Result<std::string> heard = std::string("not heard");
    std::atomic<bool> killed = false;
    std::thread holder([&] {
        auto lock = os.session.takeLock(product::operationLockName(), 0);
        ASSERT_TRUE(lock);
        const uint32_t pid = copyRunning();
        ASSERT_NE(pid, 0u) << "the copy never ran";
        os.processes.terminate(pid, 30000);
        killed = true;
    });
    heard = startCopy();
    holder.join();
    ASSERT_TRUE(killed);
    ASSERT_TRUE(heard) << heard.error().text;
    EXPECT_EQ(*heard, "");
    EXPECT_EQ(UninstallOutcome::fromReport(*heard).exitStatus(), 1);
    auto free = os.session.takeLock(product::operationLockName(), 0);
    ASSERT_TRUE(free);
    EXPECT_NE(free->outcome, LockOutcome::Busy);
}

// Nothing else than the channel reaches the copy: it answers on it and ends.
TEST_F(HandOver, TheCopyAnswersOnItsStandardErrorAndEnds) {
    auto heard = startCopy();
    ASSERT_TRUE(heard) << heard.error().text;
    EXPECT_EQ(*heard, kRefused);
    for (int i = 0; i < 600 && !runningIn(os, testing::resolvedFolder(os, dir)).empty(); ++i) ::Sleep(50);
    EXPECT_TRUE(runningIn(os, testing::resolvedFolder(os, dir)).empty()) << "the copy ended after answering";
    auto free = os.session.takeLock(product::operationLockName(), 0);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->outcome, LockOutcome::Taken) << "released by the copy on its way out";
}

}  // namespace
}  // namespace vantrel
