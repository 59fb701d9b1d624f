/*
 * Owns one Windows implementation of each service and presents them together as a single Platform.
 */
#pragma once
// The real machine, as one Platform.
#include "os/platform.h"
#include "os/win32/win32_file_system.h"
#include "os/win32/win32_program_images.h"
#include "os/win32/win32_shell_links.h"
#include "os/win32/win32_system.h"

namespace vantrel::win32 {

class Win32Platform {
public:
    // The reference is valid only while this object lives.
    Platform& platform() { return platform_; }

private:
    Win32FileSystem fs_;
    Win32Drives drives_;
    Win32Registry registry_;
    Win32Environment env_;
    Win32Clock clock_;
    Win32Processes processes_;
    Win32Self self_;
    Win32ShellLinks shell_;
    Win32ProgramImages images_;
    // Must stay last: members are initialised in declaration order, and this one is built from
    // those above.
    Platform platform_{fs_, drives_, registry_, env_, clock_, processes_, self_, shell_, images_};
};

}  // namespace vantrel::win32
