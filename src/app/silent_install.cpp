#include "app/silent_install.h"

#include "install/install.h"
#include "install/location.h"
#include "install/processes.h"

namespace vantrel {

int silentInstall(Platform& os, std::span<const uint8_t> payload, const Args& args,
                  const std::function<void(const std::string&)>& reportLine) {
    std::string folder = value(args, "--dir");
    if (folder.empty()) folder = defaultDir(os);
    // Anchored to the current folder only after targetDir has trimmed it, so
    // that the registry and the shortcuts record a path that works from anywhere.
    folder = canonicalFolder(os, targetDir(os, folder));
    stopRunning(os, folder);
    Status err = install(os, payload, folder, false, [](int64_t, int64_t, const std::string&) {});
    if (err) {
        // One line, whatever names or system messages the text carries.
        std::string line = err->text;
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        reportLine(line);
        return 1;
    }
    return 0;
}

}  // namespace vantrel
