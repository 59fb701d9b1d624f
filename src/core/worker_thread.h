#pragma once
// A thread that runs one callable, for the install's workers and the wizard's
// install task. On Windows it is a thread of the system's own (CreateThread),
// joined by waiting on its handle: std::thread would bring MinGW's pthread
// library into the setup (see cmake/windows.cmake) for what two calls do.
// On the host it is a std::thread.
//
// Like std::thread the callable is moved to the new thread and destroyed
// there once it returns. Unlike std::thread, an owner that still holds a
// running thread when it is destroyed waits for it: the members the thread
// uses are declared before the thread, so they outlive it.
#include <functional>
#include <memory>

namespace vantrel {

class WorkerThread {
public:
    // Starts body on a new thread. On Windows a thread that cannot be started
    // ends the process, as std::thread's exception would in this program; on
    // the host std::thread throws.
    explicit WorkerThread(std::function<void()> body);
    ~WorkerThread();  // join()
    WorkerThread(WorkerThread&&) noexcept;
    WorkerThread& operator=(WorkerThread&&) = delete;  // would have to wait for or drop the old thread
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Waits until the callable has returned (at once if it has, or if the
    // thread was joined or detached before).
    void join();
    // Lets the thread run on its own; it must reach only what outlives it.
    void detach();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vantrel
