// The monitor on Windows: a slim reader/writer lock and a condition variable.
#include <windows.h>

#include "core/monitor.h"

namespace vantrel {

struct Monitor::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
};

Monitor::Monitor() : state_(std::make_unique<State>()) {}
Monitor::~Monitor() = default;
void Monitor::lock() { ::AcquireSRWLockExclusive(&state_->lock); }
void Monitor::unlock() { ::ReleaseSRWLockExclusive(&state_->lock); }
void Monitor::notifyAll() { ::WakeAllConditionVariable(&state_->changed); }
void Monitor::waitOnce() { ::SleepConditionVariableSRW(&state_->changed, &state_->lock, INFINITE, 0); }

}  // namespace vantrel
