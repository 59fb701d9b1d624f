/*
 * Streams a source through pump into a temporary that prepareFile fills and commitFile then moves
 * over the destination.
 */
#include "install/apply/file_copy.h"

namespace vantrel {

Status writeThroughNew(FileSystem& fs, const std::string& dst, const FillFunc& fill) {
    // The defaults skip the comparison, so fill runs just once; copyFile's reader, already open,
    // could not start over.
    const WritePlan replace;
    auto out = prepareFile(fs, dst, replace, fill);
    if (!out) return out.error();
    return commitFile(fs, *out, dst, replace);
}

Status copyContent(FileSystem& fs, const std::string& src, OutputFile& out) {
    auto in = fs.openRead(src);
    if (!in) return in.error();
    return pump(**in, out);
}

Status copyFile(FileSystem& fs, const std::string& src, const std::string& dst) {
    // Opened before any temporary is created, so an unreadable source changes nothing on disk.
    auto in = fs.openRead(src);
    if (!in) return in.error();
    return writeThroughNew(fs, dst, [&in](OutputFile& out) { return pump(**in, out); });
}

}  // namespace vantrel
