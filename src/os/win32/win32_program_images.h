#pragma once
#include "os/program_images.h"

namespace vantrel::win32 {

// A program file loaded as an image resource: the system maps it (a payload of
// a gigabyte costs only the pages that are read), checks its format, and runs
// none of its code. The file stays open, and cannot be replaced, until the
// image is released.
class Win32ProgramImages : public ProgramImages {
public:
    Result<std::unique_ptr<ProgramImage>> open(const std::string& path) override;
};

}  // namespace vantrel::win32
