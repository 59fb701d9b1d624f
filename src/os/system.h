#pragma once
// The rest of the machine the installer looks at: drives, registry,
// environment, processes, time, and the running program itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace vantrel {

constexpr unsigned kDriveFixed = 3;

class Drives {
public:
    virtual ~Drives() = default;
    // Bit i set: drive letter A+i exists.
    virtual uint32_t logicalDrives() = 0;
    virtual unsigned driveType(const std::string& root) = 0;
    // Bytes available to the current user on the volume of an existing path.
    virtual std::optional<uint64_t> availableBytes(const std::string& path) = 0;
};

class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual void setString(const std::string& name, const std::string& value) = 0;
    virtual void setDword(const std::string& name, uint32_t value) = 0;
};

// The current user's hive only.
class Registry {
public:
    virtual ~Registry() = default;
    // A REG_SZ or REG_EXPAND_SZ value up to its first NUL, unexpanded; nullopt otherwise.
    virtual std::optional<std::string> readString(const std::string& key, const std::string& name) = 0;
    virtual Result<std::unique_ptr<RegistryKey>> createKey(const std::string& key) = 0;
    virtual void deleteKey(const std::string& key) = 0;
};

class Environment {
public:
    virtual ~Environment() = default;
    // Empty when unset.
    virtual std::string variable(const std::string& name) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepMs(uint32_t ms) = 0;
    // Today in local time as YYYYMMDD.
    virtual std::string localDate() = 0;
};

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

// A named lock of the user's session, held by one thread of one process at a
// time. Destroying the owner releases it, on the thread that took it; a holder
// that ends without releasing it (killed) leaves it to the next taker at once.
class SessionLock {
public:
    virtual ~SessionLock() = default;
};

enum class LockOutcome {
    Taken,
    TakenOver,  // its last holder ended without releasing it
    Busy,       // still held elsewhere when the wait ran out
};

struct LockAttempt {
    LockOutcome outcome = LockOutcome::Busy;
    std::unique_ptr<SessionLock> lock;  // set unless Busy
};

// Named kernel objects that processes of one user share.
class SessionObjects {
public:
    virtual ~SessionObjects() = default;
    // Waits at most waitMs (kWaitForever: until its holder lets go) for the lock.
    virtual Result<LockAttempt> takeLock(const std::string& name, uint32_t waitMs) = 0;
};

class Processes {
public:
    virtual ~Processes() = default;
    // Process ids in snapshot order; empty when no snapshot can be taken.
    virtual std::vector<uint32_t> list() = 0;
    // Full Win32 path of the process's executable, empty when it cannot be queried.
    virtual std::string imagePath(uint32_t pid) = 0;
    // Opens for termination (skipped when that fails), terminates with exit code 1,
    // waits at most waitMs for the end, closes.
    virtual void terminate(uint32_t pid, uint32_t waitMs) = 0;
    // Waits at most waitMs for a process to end; returns at once if it cannot be opened.
    virtual void waitForExit(uint32_t pid, uint32_t waitMs) = 0;
    // Starts program detached with the given command line and folder.
    virtual Status start(const std::string& program, const std::string& commandLine,
                         const std::string& workFolder, bool nullStdio) = 0;
    // Starts program as start does, its standard error a channel to this
    // process, and waits without a limit until the program has closed that
    // channel (by itself, or by ending); returns what it wrote there.
    virtual Result<std::string> startAndHear(const std::string& program, const std::string& commandLine,
                                             const std::string& workFolder) = 0;
    virtual uint32_t currentId() = 0;
};

// What the program knows about itself.
class Self {
public:
    virtual ~Self() = default;
    // Full path of the running executable; empty when unknown.
    virtual std::string executablePath() = 0;
    // The user's temporary folder without a trailing separator (except at a root).
    virtual std::string tempFolder() = 0;
    // A relative path made absolute against the current folder.
    virtual std::string absolutePath(const std::string& path) = 0;
    // Makes folder the current one, so that this process holds no other open.
    virtual void enterFolder(const std::string& folder) = 0;
    // Writes text to the standard error and closes it: a process that reads
    // it to its end (the starter of startAndHear) goes on at once.
    virtual void answerAndClose(const std::string& text) = 0;
};

}  // namespace vantrel
