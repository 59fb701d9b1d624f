#pragma once
// Named mutexes and events of the user's session ("Local\..." names).
#include <windows.h>

#include "os/system.h"
#include "os/win32/unique_handle.h"

namespace vantrel::win32 {

// A manual-reset event: raised once, it stays raised for every waiter.
class Win32SessionSignal : public SessionSignal {
public:
    explicit Win32SessionSignal(Handle event) : event_(std::move(event)) {}
    void raise() override { ::SetEvent(event_.get()); }
    HANDLE handle() const { return event_.get(); }

private:
    Handle event_;
};

class Win32SessionObjects : public SessionObjects {
public:
    Result<LockAttempt> takeLock(const std::string& name, uint32_t waitMs) override;
    Result<std::unique_ptr<SessionSignal>> signal(const std::string& name) override;
};

}  // namespace vantrel::win32
