#pragma once
// One change to an installation at a time, per user: the silent install, the
// wizard's install and a removal each run whole while holding one session lock.
#include <functional>

#include "os/platform.h"

namespace vantrel {

// Runs work while holding the operation lock and returns its result, the lock
// released on every way out (release it before a message box waits for a
// person). When another operation holds the lock, onWait (if given) is called
// once and then the lock is waited for as long as that operation takes; a
// holder that ended without releasing it (killed) is taken over at once.
// Fails, without running work, only when the lock cannot be had at all.
Status whileHoldingOperationLock(Platform& os, const std::function<void()>& onWait,
                                 const std::function<Status()>& work);

}  // namespace vantrel
