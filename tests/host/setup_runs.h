#pragma once
// A setup build run over the in-memory machine as the user runs it: the
// build registered as the running program, its file where the machine's
// self says it is, and its payload installed into a folder.
#include <string>

#include "install/apply/install.h"
#include "no_progress.h"
#include "setup_builds.h"

namespace vantrel::testing {

inline Status runSetup(FakeMachine& m, const SetupBuild& s, const std::string& dir = "C:\\V") {
    registerSetup(m, s);
    m.fs.addFile(m.self.exe, s.name);
    const std::string zip = zipOf(s.files);
    return install(m.os, bytesOf(zip), m.folder(dir), false, ignoreProgress);
}

}  // namespace vantrel::testing
