/*
 * Runs a piece of work under a named session lock, trying with no wait first and waiting without
 * limit only if that finds it busy.
 */
#include "install/apply/operation_lock.h"

#include "install/rules/product.h"

namespace vantrel {
namespace {

Error lockError(const Error& cause) {
    return withContext("не удалось дождаться другой установки или удаления", cause);
}

}  // namespace

Status whileHoldingOperationLock(Platform& os, const std::function<void()>& onWait,
                                 const std::function<Status()>& work) {
    const std::string name = product::operationLockName();
    // A first look without waiting tells whether someone must be told of the wait.
    auto attempt = os.session.takeLock(name, 0);
    if (attempt && attempt->outcome == LockOutcome::Busy) {
        if (onWait) onWait();
        attempt = os.session.takeLock(name, kWaitForever);
    }
    // An error from either try ends here; a failed first one skips the wait.
    if (!attempt) return lockError(attempt.error());
    // Only the second try can still be Busy here.
    if (attempt->outcome == LockOutcome::Busy) return lockError(makeError("время ожидания истекло"));
    // Owned by this scope, so it outlives work() even when that throws.
    std::unique_ptr<SessionLock> held = std::move(attempt->lock);
    return work();
}

}  // namespace vantrel
