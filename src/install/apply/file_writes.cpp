#include "install/apply/file_writes.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "install/rules/folder_walk.h"

namespace vantrel {

namespace {

// Temporary names: NAME.new, then NAME.1.new, NAME.2.new and so on, the first
// that can be created anew. A file is only ever written under a name this run
// has just created exclusively: whatever stood there before (a hard link to a
// user's document, a symbolic link, a folder) is never opened for writing,
// since that would write through it.
constexpr size_t kCompareChunk = 64 * 1024;

Result<WrittenFile> fillOrDrop(FileSystem& fs, std::unique_ptr<OutputFile> out, std::string tmp, WriteMode mode,
                               const FillFunc& fill, uint64_t lastWriteTime) {
    if (auto err = fill(*out)) {
        out->close();
        fs.removeOne(tmp);
        return failure(*err);
    }
    // A time that cannot be set costs nothing but the next update's
    // shortcut: that update finds another time and compares the bytes.
    if (lastWriteTime != 0) out->setLastWriteTime(lastWriteTime);
    return WrittenFile{std::move(out), std::move(tmp), mode};
}

struct Temporary {
    std::unique_ptr<OutputFile> file;
    std::string name;
};

// A temporary for dst, created exclusively. ours: NAME.new is the
// installation's own writing name (a file of the payload, uninstall.exe, a
// copy of the setup), so a file or an empty folder standing there is removed
// as itself first; a user's path leaves everything that stands untouched.
// When NAME.new stays taken (a link, a folder holding something, a user's
// file) the next free name is used.
Result<Temporary> createTemporary(FileSystem& fs, const std::string& dst, bool ours) {
    Error last;
    auto made = firstFreeName([&](int attempt) -> std::optional<Result<Temporary>> {
        std::string tmp = writingName(dst, attempt);
        auto out = attempt == 0 && ours ? createOwnFile(fs, tmp) : fs.createNew(tmp);
        if (out) return Temporary{std::move(*out), std::move(tmp)};
        // Taken: try the next name. Anything else is a real failure.
        if (!fs.stat(tmp)) return failure(out.error());
        last = out.error();
        return std::nullopt;
    });
    if (made) return std::move(*made);
    return failure(last);
}

Result<WrittenFile> writeTemporary(FileSystem& fs, const std::string& dst, WriteMode mode, const FillFunc& fill,
                                   uint64_t lastWriteTime) {
    auto tmp = createTemporary(fs, dst, mode != WriteMode::DefaultWhereFree);
    if (!tmp) return failure(tmp.error());
    return fillOrDrop(fs, std::move(tmp->file), std::move(tmp->name), mode, fill, lastWriteTime);
}

// An output that writes nothing: it holds what it is given against the
// standing file's bytes and stops the fill at the first difference.
class Comparison : public OutputFile {
public:
    explicit Comparison(InputFile& standing) : standing_(standing), buffer_(new uint8_t[kCompareChunk]) {}
    Status write(const uint8_t* data, size_t size) override {
        while (size > 0) {
            auto got = standing_.read(buffer_.get(), std::min(size, kCompareChunk));
            if (!got || *got == 0 || std::memcmp(buffer_.get(), data, *got) != 0) return differ();
            data += *got;
            size -= *got;
        }
        return std::nullopt;
    }
    Status close() override { return std::nullopt; }
    Status setLastWriteTime(uint64_t) override { return std::nullopt; }
    Status moveOnto(const std::string&) override { return Error{"comparison only"}; }
    Status moveOntoFree(const std::string&) override { return Error{"comparison only"}; }
    bool differs() const { return differs_; }
    // Whether the standing file ends where the written content did.
    bool atEnd() {
        auto got = standing_.read(buffer_.get(), 1);
        return got && *got == 0;
    }

private:
    Status differ() {
        differs_ = true;
        return Error{"differs"};
    }
    InputFile& standing_;
    std::unique_ptr<uint8_t[]> buffer_;
    bool differs_ = false;
};

}  // namespace

Result<std::unique_ptr<OutputFile>> createOwnFile(FileSystem& fs, const std::string& path) {
    auto out = fs.createNew(path);
    if (out || !fs.stat(path) || !removeOwnTemporary(fs, path)) return out;
    return fs.createNew(path);
}

bool holdsContent(FileSystem& fs, const std::string& path, const FillFunc& fill) {
    auto standing = fs.openRead(path);
    if (!standing) return false;
    Comparison comparison(**standing);
    // A failing fill (a damaged entry) is no proof either way: the usual road meets the failure.
    return !fill(comparison) && !comparison.differs() && comparison.atEnd();
}

WritePlan planWrite(bool userOwned, const std::optional<FileInfo>& standing, uint64_t entrySize) {
    WritePlan plan;
    if (userOwned) {
        plan.mode = WriteMode::DefaultWhereFree;
        return plan;
    }
    if (!standing) {
        plan.mode = WriteMode::Fresh;
        return plan;
    }
    plan.mode = WriteMode::Replace;
    const bool file = isPlainFile(*standing);
    plan.compareFirst = file && standing->size == entrySize;
    plan.clearReadOnly = file && standing->readOnly;
    return plan;
}

bool unchangedByListing(const FileInfo& standing, const ZipEntry& entry, const std::optional<PreviousEntry>& previous) {
    if (!isPlainFile(standing) || !previous || previous->lastWriteTime == 0) return false;
    return standing.size == entry.size && standing.lastWriteTime == previous->lastWriteTime &&
           previous->crc32 == entry.crc32 && previous->size == entry.size;
}

Result<WrittenFile> prepareFile(FileSystem& fs, const std::string& dst, const WritePlan& plan, const FillFunc& fill) {
    if (plan.compareFirst && holdsContent(fs, dst, fill)) return WrittenFile{nullptr, "", plan.mode};
    const uint64_t time = plan.lastWriteTime;
    switch (plan.mode) {
        case WriteMode::Fresh: {
            auto out = fs.createNew(dst);
            if (out) return fillOrDrop(fs, std::move(*out), dst, WriteMode::Fresh, fill, time);
            // Something stands there after all (made meanwhile, or an entry of
            // the same name came earlier): the road that replaces whole.
            if (!fs.stat(dst)) return failure(out.error());
            return writeTemporary(fs, dst, WriteMode::Replace, fill, time);
        }
        case WriteMode::DefaultWhereFree:
        case WriteMode::Replace:
            break;
    }
    return writeTemporary(fs, dst, plan.mode, fill, time);
}

Status commitFile(FileSystem& fs, WrittenFile& written, const std::string& dst, const WritePlan& plan) {
    if (written.leftAlone()) return std::nullopt;
    switch (written.mode) {
        case WriteMode::Fresh:
            return std::nullopt;  // written in place
        case WriteMode::DefaultWhereFree: {
            Status err = written.file->moveOntoFree(dst);
            if (!err) return std::nullopt;
            // The default goes either way, so that a retry leaves no
            // temporary among the user's files; a user's file that came first
            // makes that a success: it stays.
            written.file->close();
            fs.removeOne(written.temporary);
            return fs.stat(dst) ? Status{} : err;
        }
        case WriteMode::Replace:
            break;
    }
    if (plan.clearReadOnly) fs.setReadOnly(dst, false);
    return written.file->moveOnto(dst);
}

}  // namespace vantrel
