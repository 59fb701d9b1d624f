#include "install/file_writes.h"

#include <algorithm>
#include <cstring>

namespace vantrel {
namespace {

// Temporary names for a default: NAME.new, then NAME.1.new, NAME.2.new and so
// on, the first that nothing occupies. Such names in the user's folders may
// be the user's own files, and a killed run may have left one of ours: both
// stay untouched.
constexpr int kDefaultTemporaryNames = 100;
constexpr size_t kCompareChunk = 64 * 1024;

std::string defaultTemporary(const std::string& dst, int attempt) {
    return attempt == 0 ? dst + kWritingSuffix : dst + "." + std::to_string(attempt) + kWritingSuffix;
}

Result<WrittenFile> fillOrDrop(FileSystem& fs, std::unique_ptr<OutputFile> out, std::string tmp, WriteMode mode,
                               const FillFunc& fill) {
    if (auto err = fill(*out)) {
        out->close();
        fs.removeOne(tmp);
        return failure(*err);
    }
    return WrittenFile{std::move(out), std::move(tmp), mode};
}

Result<WrittenFile> writeThroughNew(FileSystem& fs, const std::string& dst, const FillFunc& fill) {
    std::string tmp = dst + kWritingSuffix;
    auto out = fs.create(tmp);
    if (!out) return failure(out.error());
    return fillOrDrop(fs, std::move(*out), std::move(tmp), WriteMode::Replace, fill);
}

Result<WrittenFile> writeDefault(FileSystem& fs, const std::string& dst, const FillFunc& fill) {
    for (int attempt = 0;; ++attempt) {
        std::string tmp = defaultTemporary(dst, attempt);
        auto out = fs.createNew(tmp);
        if (out) return fillOrDrop(fs, std::move(*out), std::move(tmp), WriteMode::DefaultWhereFree, fill);
        // Taken: try the next name. Anything else is a real failure.
        if (attempt + 1 == kDefaultTemporaryNames || !fs.stat(tmp)) return failure(out.error());
    }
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
    const bool file = !standing->isFolder && !standing->isLink;
    plan.compareFirst = file && standing->size == entrySize;
    plan.clearReadOnly = file && standing->readOnly;
    return plan;
}

Result<WrittenFile> prepareFile(FileSystem& fs, const std::string& dst, const WritePlan& plan, const FillFunc& fill) {
    if (plan.compareFirst && holdsContent(fs, dst, fill)) return WrittenFile{nullptr, "", plan.mode};
    switch (plan.mode) {
        case WriteMode::Fresh: {
            auto out = fs.createNew(dst);
            if (out) return fillOrDrop(fs, std::move(*out), dst, WriteMode::Fresh, fill);
            // Something stands there after all (made meanwhile, or an entry of
            // the same name came earlier): the road that replaces whole.
            if (!fs.stat(dst)) return failure(out.error());
            return writeThroughNew(fs, dst, fill);
        }
        case WriteMode::DefaultWhereFree:
            return writeDefault(fs, dst, fill);
        case WriteMode::Replace:
            break;
    }
    return writeThroughNew(fs, dst, fill);
}

Status commitFile(FileSystem& fs, WrittenFile& written, const std::string& dst, const WritePlan& plan) {
    if (written.leftAlone()) return std::nullopt;
    switch (written.mode) {
        case WriteMode::Fresh:
            return std::nullopt;  // written in place
        case WriteMode::DefaultWhereFree: {
            Status err = written.file->moveOntoFree(dst);
            if (!err) return std::nullopt;
            if (!fs.stat(dst)) return err;
            written.file->close();  // the user's file came first: it stays, the default goes
            fs.removeOne(written.temporary);
            return std::nullopt;
        }
        case WriteMode::Replace:
            break;
    }
    if (plan.clearReadOnly) fs.setReadOnly(dst, false);
    return written.file->moveOnto(dst);
}

}  // namespace vantrel
