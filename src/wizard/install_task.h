#pragma once
// The wizard's installation task, run on its own thread: it waits its turn
// behind another install or a removal, then installs.
#include <functional>
#include <span>
#include <string>

#include "install/apply/extraction.h"
#include "install/rules/install_folder.h"
#include "os/platform.h"

namespace vantrel {

enum class TaskState {
    Waiting,     // another operation holds the lock
    Installing,  // the lock is ours after a wait
};

// install under the operation lock, which is released before this returns, so
// that the error box that may follow holds nothing up. state hears of a wait
// and of its end; without a wait it is never called.
Status runInstallTask(Platform& os, std::span<const uint8_t> payload, const InstallFolder& folder, bool desktop,
                      const ProgressFunc& progress, const std::function<void(TaskState)>& state);

}  // namespace vantrel
