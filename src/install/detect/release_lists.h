#pragma once
// The lists of what belongs to an installation, read from its setup copies
// (setup_copies.h): each copy's payload names the files its release installs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zip_reader.h"
#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

// A setup copy's payload, opened and named once: each reader of a copy (the
// lists, the previous entries) reads its central directory one time.
class SetupPayload {
public:
    // nullopt when the file is missing, damaged, a partial copy or not a
    // setup of this product (its payload does not install the program).
    static std::optional<SetupPayload> open(Platform& os, const std::string& path);
    const std::vector<ZipEntry>& entries() const { return archive_.entries(); }
    // Each entry's name in the one form, in the archive's order (entryNames).
    std::vector<std::optional<RelativeName>>& names() { return names_; }

private:
    SetupPayload(std::unique_ptr<ProgramImage> image, ZipArchive archive)
        : image_(std::move(image)), archive_(std::move(archive)), names_(entryNames(archive_)) {}
    std::unique_ptr<ProgramImage> image_;  // holds the bytes the archive reads
    ZipArchive archive_;
    std::vector<std::optional<RelativeName>> names_;
};

// The files the setup at path installs; nullopt as for SetupPayload::open.
std::optional<std::vector<RelativeName>> setupPayloadFiles(Platform& os, const std::string& path);
// The files that any setup copy in dir lists, each once; nullopt when none
// of them can be read.
std::optional<std::vector<RelativeName>> listedFiles(Platform& os, const InstallFolder& dir);

}  // namespace vantrel
