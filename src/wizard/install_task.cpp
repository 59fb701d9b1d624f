/*
 * Runs install under the operation lock and hands its Status back to the caller.
 */
#include "wizard/install_task.h"

#include "install/apply/install.h"
#include "install/apply/operation_lock.h"

namespace vantrel {

Status runInstallTask(Platform& os, std::span<const uint8_t> payload, const InstallFolder& folder, bool desktop,
                      const ProgressFunc& progress, const std::function<void(TaskState)>& state) {
    // Shared by both callbacks: the first sets it if the lock is taken, the second reads it once
    // the lock is held.
    bool waited = false;
    return whileHoldingOperationLock(
        os,
        [&] {
            waited = true;
            state(TaskState::Waiting);
        },
        [&] {
            if (waited) state(TaskState::Installing);
            return install(os, payload, folder, desktop, progress);
        });
}

}  // namespace vantrel
