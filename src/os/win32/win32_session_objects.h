#pragma once
// Named mutexes of the user's session ("Local\..." names).
#include <windows.h>

#include "os/system.h"
#include "os/win32/unique_handle.h"

namespace vantrel::win32 {

class Win32SessionObjects : public SessionObjects {
public:
    Result<LockAttempt> takeLock(const std::string& name, uint32_t waitMs) override;
};

}  // namespace vantrel::win32
