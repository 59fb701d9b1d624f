// The worker thread: its callable runs once, on a thread of its own, and
// every way its owner lets go of it (but detach) waits until the callable has
// returned. Built for the host (std::thread) and for Windows (CreateThread).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/monitor.h"
#include "core/worker_thread.h"

namespace vantrel {
namespace {

// What a callable leaves behind: how often it ran, on which thread, and
// whether it got to its end. It takes a while, so an owner that does not
// wait for it is caught looking before the end.
struct Trace {
    std::atomic<int> runs{0};
    std::atomic<bool> ended{false};
    std::thread::id thread;
};

std::function<void()> slowBody(Trace& trace) {
    return [&trace] {
        trace.thread = std::this_thread::get_id();
        ++trace.runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        trace.ended = true;
    };
}

TEST(WorkerThread, EveryOwnerWaitsForTheCallableToReturn) {
    struct Case {
        const char* how;
        std::function<void(Trace&)> runAndLetGo;  // returns once the owner has let go
    } cases[] = {
        {"destroyed", [](Trace& t) { WorkerThread thread(slowBody(t)); }},
        {"joined", [](Trace& t) {
             WorkerThread thread(slowBody(t));
             thread.join();
             EXPECT_TRUE(t.ended) << "join returned before the callable";
         }},
        {"joined twice, then destroyed", [](Trace& t) {
             WorkerThread thread(slowBody(t));
             thread.join();
             thread.join();
         }},
        {"moved, the new owner destroyed", [](Trace& t) {
             WorkerThread first(slowBody(t));
             {
                 WorkerThread second(std::move(first));
             }
             EXPECT_TRUE(t.ended) << "the new owner let go before the callable returned";
         }},
        {"in a vector that grows, then cleared", [](Trace& t) {
             std::vector<WorkerThread> threads;
             threads.emplace_back(slowBody(t));
             for (int i = 0; i < 8; ++i) threads.emplace_back([] {});
             threads.clear();
         }},
    };
    for (const Case& c : cases) {
        Trace trace;
        c.runAndLetGo(trace);
        EXPECT_TRUE(trace.ended) << c.how;
        EXPECT_EQ(trace.runs, 1) << c.how;
        EXPECT_NE(trace.thread, std::this_thread::get_id()) << c.how;
    }
}

// What a detached callable and the test share; the callable holds it, so it
// lives as long as the callable does.
struct Shared {
    Monitor monitor;
    bool released = false, finished = false;
    std::thread::id thread;
};

TEST(WorkerThread, ADetachedThreadRunsOnAfterItsOwnerAndThenReleasesItsCallable) {
    auto shared = std::make_shared<Shared>();
    std::weak_ptr<Shared> watch = shared;
    WorkerThread([shared] {
        std::unique_lock lock(shared->monitor);
        shared->monitor.wait(lock, [&] { return shared->released; });  // until the owner is long gone
        shared->thread = std::this_thread::get_id();
        shared->finished = true;
        shared->monitor.notifyAll();
    }).detach();
    {
        std::unique_lock lock(shared->monitor);
        shared->released = true;
        shared->monitor.notifyAll();
        shared->monitor.wait(lock, [&] { return shared->finished; });
        EXPECT_NE(shared->thread, std::this_thread::get_id());
    }
    shared.reset();
    // The callable, and what it holds, goes once it has returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired()) << "the detached thread's callable was never destroyed";
}

}  // namespace
}  // namespace vantrel
