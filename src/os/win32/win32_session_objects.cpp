#include "os/win32/win32_session_objects.h"

#include "os/win32/wide.h"

namespace vantrel::win32 {
namespace {

// Owns the mutex: released and closed on destruction. A mutex belongs to the
// thread that took it, so the owner is destroyed on that thread.
class Win32SessionLock : public SessionLock {
public:
    explicit Win32SessionLock(Handle mutex) : mutex_(std::move(mutex)) {}
    ~Win32SessionLock() override { ::ReleaseMutex(mutex_.get()); }

private:
    Handle mutex_;
};

}  // namespace

Result<LockAttempt> Win32SessionObjects::takeLock(const std::string& name, uint32_t waitMs) {
    // Created when no process has it yet, opened otherwise; never owned on creation,
    // so that taking it is always the wait below.
    Handle mutex(::CreateMutexW(nullptr, FALSE, wide(name).c_str()));
    if (!mutex) return failure(systemError(::GetLastError()));
    switch (::WaitForSingleObject(mutex.get(), waitMs)) {
        case WAIT_OBJECT_0:
            return LockAttempt{LockOutcome::Taken, std::make_unique<Win32SessionLock>(std::move(mutex))};
        case WAIT_ABANDONED:
            // Its holder ended without releasing it: the wait has made it ours.
            return LockAttempt{LockOutcome::TakenOver, std::make_unique<Win32SessionLock>(std::move(mutex))};
        case WAIT_TIMEOUT:
            return LockAttempt{LockOutcome::Busy, nullptr};
        default:
            return failure(systemError(::GetLastError()));
    }
}

}  // namespace vantrel::win32
