#pragma once
// Streaming one file's content into the installation through the writing
// names (file_writes.h): the setup's copy of itself, a removal's temporary
// copy of the uninstaller, a payload entry that the prefetch left to the writers.
#include <memory>
#include <string>

#include "core/error.h"
#include "install/apply/file_writes.h"
#include "os/file_system.h"

namespace vantrel {

inline constexpr size_t kPumpBufferSize = 256 * 1024;

// Streams everything from reader into out; the first failure wins. Only
// entries the prefetch leaves to the writers (over a megabyte, or failing to
// read) and the setup's copy of itself come this way: one allocation per such
// file is nothing beside its reads and writes. (A thread_local buffer would
// bring the C++ runtime's emulated thread-local storage, and with it MinGW's
// pthread library, into the setup.)
template <class Reader>
Status pump(Reader& reader, OutputFile& out) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPumpBufferSize]);
    while (true) {
        auto n = reader.read(buffer.get(), kPumpBufferSize);
        if (!n) return n.error();
        if (*n == 0) return std::nullopt;
        if (auto err = out.write(buffer.get(), *n)) return err;
    }
}

// Writes dst through a temporary made for it with what fill puts into the
// file; on a failure the temporary is removed again.
Status writeThroughNew(FileSystem& fs, const std::string& dst, const FillFunc& fill);
// Copies src to dst the same way; a copy that fails leaves no temporary behind.
Status copyFile(FileSystem& fs, const std::string& src, const std::string& dst);
// Writes src's whole content into out.
Status copyContent(FileSystem& fs, const std::string& src, OutputFile& out);

}  // namespace vantrel
