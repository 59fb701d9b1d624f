#pragma once
// Resources of another program file, read without running it: how an update
// learns what the installed setup (uninstall.exe) carried.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/error.h"

namespace vantrel {

constexpr uint16_t kResourceRcData = 10;    // RT_RCDATA
constexpr uint16_t kResourceManifest = 24;  // RT_MANIFEST

class ProgramImage {
public:
    virtual ~ProgramImage() = default;
    // The bytes of one resource in place, valid while this object lives; empty
    // when it is missing. name is a resource name, or "#N" for the number N.
    virtual std::span<const uint8_t> resource(uint16_t type, const std::string& name) = 0;
};

class ProgramImages {
public:
    virtual ~ProgramImages() = default;
    // Opens a program file for its resources only: none of its code is run.
    // Fails for a file that is missing or not a well-formed program image.
    virtual Result<std::unique_ptr<ProgramImage>> open(const std::string& path) = 0;
};

}  // namespace vantrel
