// The monitor on the host: the standard library's mutex and condition.
#include <condition_variable>

#include "core/monitor.h"

namespace vantrel {

struct Monitor::State {
    std::mutex mutex;
    std::condition_variable changed;
};

Monitor::Monitor() : state_(std::make_unique<State>()) {}
Monitor::~Monitor() = default;
void Monitor::lock() { state_->mutex.lock(); }
void Monitor::unlock() { state_->mutex.unlock(); }
void Monitor::notifyAll() { state_->changed.notify_all(); }

void Monitor::waitOnce() {
    std::unique_lock<std::mutex> held(state_->mutex, std::adopt_lock);
    state_->changed.wait(held);
    held.release();  // the caller's lock still owns it
}

}  // namespace vantrel
