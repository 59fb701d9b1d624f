#pragma once
#include "os/system.h"

namespace vantrel::win32 {

class Win32Drives : public Drives {
public:
    uint32_t logicalDrives() override;
    unsigned driveType(const std::string& root) override;
    std::optional<uint64_t> availableBytes(const std::string& path) override;
};

// Keys are paths below HKEY_CURRENT_USER, given without that root.
class Win32Registry : public Registry {
public:
    std::optional<std::string> readString(const std::string& key, const std::string& name) override;
    Result<std::unique_ptr<RegistryKey>> createKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
};

class Win32Environment : public Environment {
public:
    std::string variable(const std::string& name) override;
};

class Win32Clock : public Clock {
public:
    void sleepMs(uint32_t ms) override;
    std::string localDate() override;
};

class Win32Processes : public Processes {
public:
    std::vector<uint32_t> list() override;
    std::string imagePath(uint32_t pid) override;
    void terminate(uint32_t pid, uint32_t waitMs) override;
    void waitForExit(uint32_t pid, uint32_t waitMs) override;
    Status start(const std::string& program, const std::string& commandLine, const std::string& workFolder,
                 bool nullStdio) override;
    Result<std::string> startAndHear(const std::string& program, const std::string& commandLine,
                                     const std::string& workFolder) override;
    uint32_t currentId() override;
};

class Win32Self : public Self {
public:
    std::string executablePath() override;
    std::string tempFolder() override;
    std::string absolutePath(const std::string& path) override;
    void enterFolder(const std::string& folder) override;
    void answerAndClose(const std::string& text) override;
};

}  // namespace vantrel::win32
