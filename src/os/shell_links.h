#pragma once
// The shell operations behind shortcuts: known folders and one link object's
// COM calls, each returning its HRESULT, so that the order of calls can be
// checked without Windows.
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

enum class KnownFolder { Programs, Desktop };

class ShellLinks {
public:
    virtual ~ShellLinks() = default;
    virtual std::optional<std::string> knownFolderPath(KnownFolder id) = 0;

    // One link-writing session on the calling thread.
    virtual void comInitialize() = 0;
    virtual void comUninitialize() = 0;
    virtual int32_t createShellLink() = 0;
    virtual int32_t setPath(const std::string& path) = 0;
    virtual int32_t setWorkingDirectory(const std::string& folder) = 0;
    virtual int32_t setDescription(const std::string& text) = 0;
    virtual int32_t setIconLocation(const std::string& path, int index) = 0;
    virtual int32_t queryPersistFile() = 0;
    virtual int32_t save(const std::string& path, bool remember) = 0;
    virtual void releasePersistFile() = 0;
    virtual void releaseShellLink() = 0;
};

}  // namespace vantrel
