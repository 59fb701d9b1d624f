#pragma once
// Setup builds for the host tests: a release's files, its payload as a ZIP,
// and the setup registered as a program image (its payload and this product's
// manifest), so that every copy of it (uninstall.exe) carries them too.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "zip_builder.h"

namespace vantrel::testing {

using Files = std::vector<std::pair<std::string, std::string>>;  // stored name, content

inline const std::string kSetupManifest =
    R"(<assemblyIdentity type="win32" name="Kestrune.Setup" version="1.0.0.0"/>)";

inline std::string zipOf(const Files& files) {
    ZipBuilder b;
    for (auto& [name, data] : files) b.add(name, data);
    auto bytes = b.build();
    return std::string(bytes.begin(), bytes.end());
}

inline std::span<const uint8_t> bytesOf(const std::string& zip) {
    return {reinterpret_cast<const uint8_t*>(zip.data()), zip.size()};
}

// A setup build: its file's content names it.
struct SetupBuild {
    std::string name;
    Files files;
};

inline void registerSetup(FakeMachine& m, const SetupBuild& s, const std::string& manifest = kSetupManifest) {
    m.images.programs[s.name] = {{{kResourceRcData, "PAYLOAD"}, zipOf(s.files)}, {{kResourceManifest, "#1"}, manifest}};
}

}  // namespace vantrel::testing
