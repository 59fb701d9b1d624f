#pragma once
// A lock with one condition to wait on, for the install's worker threads.
// On Windows it is a slim reader/writer lock and a condition variable, which
// Wine implements without a round trip to its server; the C runtime's
// pthread-based std::mutex and std::condition_variable cost one per wait and
// wake-up there (about 80 microseconds each, measured), and a payload of many
// small files would pay that for every file.
#include <memory>
#include <mutex>

namespace vantrel {

class Monitor {
public:
    Monitor();
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Lockable, for std::unique_lock and std::lock_guard.
    void lock();
    void unlock();
    // With the lock held through held: waits until ready() is true.
    template <class Ready>
    void wait(std::unique_lock<Monitor>& held, Ready ready) {
        (void)held;
        while (!ready()) waitOnce();
    }
    void notifyAll();

private:
    void waitOnce();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vantrel
