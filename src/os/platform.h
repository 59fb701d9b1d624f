#pragma once
// Everything the portable logic needs from the operating system, passed in as
// one bundle of references so that tests can hand in fakes.
#include "os/file_system.h"
#include "os/program_images.h"
#include "os/shell_links.h"
#include "os/system.h"

namespace vantrel {

struct Platform {
    FileSystem& fs;
    Drives& drives;
    Registry& registry;
    Environment& env;
    Clock& clock;
    Processes& processes;
    Self& self;
    ShellLinks& shell;
    ProgramImages& images;
};

}  // namespace vantrel
