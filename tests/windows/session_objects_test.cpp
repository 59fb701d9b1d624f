// The session lock and the hand-over signal for real: one holder at a time
// across threads and processes, a killed holder taken over, and a starter
// that returns once its copy holds the lock, or has ended.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "core/args.h"
#include "core/winpath.h"
#include "install/extraction.h"
#include "install/processes.h"
#include "install/product.h"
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
    // The setup as a removal's copy: it takes the operation lock, raises its
    // starter's signal and waits for that starter (this test) for up to 30 s.
    Status startCopy(const Args& args, SessionSignal& ready) {
        Args all = {copy, "--uninstall-run", "--quiet"};
        all.insert(all.end(), args.begin(), args.end());
        return os.processes.startAndAwait(copy, buildCommandLine(all), dir, ready);
    }

    win32::Win32Platform real;
    Platform& os = real.platform();
    std::string dir, copy;
};

TEST_F(HandOver, TheStarterReturnsOnceItsCopyHoldsTheLockAndAKilledCopyLeavesIt) {
    const uint32_t self = ::GetCurrentProcessId();
    auto ready = os.session.signal(product::handOverSignalName(self));
    ASSERT_TRUE(ready);
    ASSERT_FALSE(startCopy({"--dir", "", "--wait", std::to_string(self)}, **ready));
    auto running = runningIn(os, testing::resolvedFolder(os, dir));
    ASSERT_EQ(running.size(), 1u) << "returned while the copy runs: it raised the signal";
    auto busy = os.session.takeLock(product::operationLockName(), 0);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->outcome, LockOutcome::Busy) << "the copy holds the lock";

    os.processes.terminate(running[0], 5000);
    auto over = os.session.takeLock(product::operationLockName(), 0);
    ASSERT_TRUE(over);
    // Windows reports the mutex of a killed process as abandoned; Wine 8 as
    // released. Either way it is had without a wait.
    EXPECT_NE(over->outcome, LockOutcome::Busy) << "a killed holder leaves the lock to the next at once";
}

// The starter's wait lasts as long as the operation under way: another
// holder of the lock (an install) keeps it waiting until it lets go.
TEST_F(HandOver, TheStarterWaitsAsLongAsAnotherHolderKeepsTheLock) {
    std::atomic<bool> held = false, released = false;
    std::thread holder([&] {
        auto lock = os.session.takeLock(product::operationLockName(), 0);
        ASSERT_TRUE(lock);
        held = true;
        // The other operation lasts two seconds from the moment the copy runs,
        // however long a busy machine takes to start the copy (a minute at
        // most): counted from the test's start, the two seconds could pass
        // before the copy was there to wait for them.
        for (int i = 0; i < 600 && runningIn(os, testing::resolvedFolder(os, dir)).empty(); ++i) ::Sleep(100);
        ::Sleep(2000);
        released = true;
        lock->lock.reset();
    });
    while (!held) ::Sleep(10);
    const uint32_t self = ::GetCurrentProcessId();
    auto ready = os.session.signal(product::handOverSignalName(self));
    ASSERT_TRUE(ready);
    EXPECT_FALSE(startCopy({"--dir", "", "--wait", std::to_string(self)}, **ready));
    EXPECT_TRUE(released) << "returned while another operation still held the lock";
    holder.join();
    auto running = runningIn(os, testing::resolvedFolder(os, dir));
    ASSERT_EQ(running.size(), 1u) << "the copy holds the lock now";
    os.processes.terminate(running[0], 5000);
}

TEST_F(HandOver, TheStarterReturnsWhenItsCopyEndsWithoutSignalling) {
    // No --wait: this copy raises no signal, refuses the missing folder and ends.
    auto ready = os.session.signal(product::handOverSignalName(::GetCurrentProcessId()) + "-unused");
    ASSERT_TRUE(ready);
    ASSERT_FALSE(startCopy({"--dir", ""}, **ready));
    EXPECT_TRUE(runningIn(os, testing::resolvedFolder(os, dir)).empty()) << "returned once the copy had ended";
    auto free = os.session.takeLock(product::operationLockName(), 0);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->outcome, LockOutcome::Taken) << "released by the copy on its way out";
}

}  // namespace
}  // namespace vantrel
