#include "install/extraction.h"

#include <array>

#include "core/text.h"
#include "core/winpath.h"
#include "install/entry_prefetch.h"
#include "install/location.h"
#include "install/product.h"

namespace vantrel {
namespace {

constexpr int kAttempts = 10;
constexpr uint32_t kRetryPauseMs = 500;
constexpr size_t kBufferSize = 256 * 1024;

// Streams everything from read into out; the first failure wins.
template <class Reader>
Status pump(Reader& reader, OutputFile& out) {
    static thread_local std::array<uint8_t, kBufferSize> buffer;
    while (true) {
        auto n = reader.read(buffer.data(), buffer.size());
        if (!n) return n.error();
        if (*n == 0) return std::nullopt;
        if (auto err = out.write(buffer.data(), *n)) return err;
    }
}

}  // namespace

std::string normaliseEntryName(const std::string& stored) {
    std::string rel = stored;
    for (char& c : rel)
        if (c == '\\') c = '/';
    if (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    return rel;
}

bool isSafeRelativeName(const std::string& rel) {
    if (rel.empty() || rel.find("..") != std::string::npos) return false;
    char previous = '/';
    for (char c : rel) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ':') return false;
        bool separator = c == '/' || c == '\\';
        if (separator && (previous == '.' || previous == ' ')) return false;
        previous = c;
    }
    return previous != '.' && previous != ' ';
}

bool isUserOwned(const std::string& rel) {
    std::string low = rel;
    for (char& c : low)
        if (c == '\\') c = '/';
    low = toLower(low);
    for (std::string_view p : product::kUserOwned) {
        if (low == p) return true;
        if (p.back() == '/' && (low.starts_with(p) || low + "/" == p)) return true;
    }
    return false;
}

bool isAliasOfUserFile(FileSystem& fs, const std::string& dir, const std::string& rel) {
    // Every 8.3 alias has a tilde; other names reach only the file they spell
    // (case aside), so they need no look-up and cost the extraction nothing.
    if (rel.find('~') == std::string::npos) return false;
    auto real = fs.longName(winpath::join({dir, rel}));
    if (!real) return false;  // nothing there yet: writing it harms nobody
    std::string base = fs.longName(dir).value_or(winpath::clean(dir));
    if (real->size() <= base.size() + 1 || !equalFold(real->substr(0, base.size()), base) ||
        (*real)[base.size()] != '\\')
        return true;  // outside the folder as the file system sees it: leave it alone
    return isUserOwned(real->substr(base.size() + 1));
}

namespace {

// Writes dst through dst + ".new" with what fill puts into the file; on a
// failure the ".new" file is removed again.
template <class Fill>
Status writeThroughNew(FileSystem& fs, const std::string& dst, Fill fill) {
    std::string tmp = dst + ".new";
    auto out = fs.create(tmp);
    if (!out) return out.error();
    if (auto err = fill(**out)) {
        (*out)->close();
        fs.removeOne(tmp);
        return err;
    }
    (*out)->close();
    return fs.replace(tmp, dst);
}

}  // namespace

Status extract(FileSystem& fs, const ZipArchive& archive, const ZipEntry& entry, const std::string& dst) {
    auto reader = archive.openEntry(entry);
    if (!reader) return reader.error();
    return writeThroughNew(fs, dst, [&](OutputFile& out) { return pump(**reader, out); });
}

Status copyFile(FileSystem& fs, const std::string& src, const std::string& dst) {
    auto in = fs.openRead(src);
    if (!in) return in.error();
    std::string tmp = dst + ".new";
    auto out = fs.create(tmp);
    if (!out) return out.error();
    if (auto err = pump(**in, **out)) {
        (*out)->close();  // the partial copy stays until a later copy truncates it
        return err;
    }
    (*out)->close();
    return fs.replace(tmp, dst);
}

ExtractionResult extractAll(Platform& os, const ZipArchive& archive, const std::string& dir,
                            const ProgressFunc& progress) {
    ExtractionResult result;
    const auto& entries = archive.entries();
    const int64_t total = static_cast<int64_t>(entries.size());
    // Archives list a folder's files together: its parents are made once per
    // run of entries, not once per file (each check costs file-system calls).
    std::string madeFolder;
    EntryPrefetch prefetch(archive);
    for (int64_t i = 0; i < total; ++i) {
        const ZipEntry& entry = entries[i];
        std::optional<std::vector<uint8_t>> ready = prefetch.next();  // one call for every entry, in order
        progress(i, total, entry.name);
        std::string rel = normaliseEntryName(entry.name);
        if (!isSafeRelativeName(rel)) continue;
        std::string dst = winpath::join({dir, rel});  // joining cleans: every / becomes a backslash
        if (entry.isFolder()) {
            os.fs.makeFolders(dst);
            continue;
        }
        if (isUserOwned(rel) ? fileExists(os.fs, dst) : isAliasOfUserFile(os.fs, dir, rel)) continue;
        std::string folder = winpath::parent(dst);
        if (folder != madeFolder) {
            os.fs.makeFolders(folder);
            madeFolder = folder;
        }
        auto writeReady = [&](OutputFile& out) { return out.write(ready->data(), ready->size()); };
        Status last;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            last = ready ? writeThroughNew(os.fs, dst, writeReady) : extract(os.fs, archive, entry, dst);
            if (!last) break;
            os.clock.sleepMs(kRetryPauseMs);
        }
        if (last) {
            result.error = makeError(rel + ": " + last->text);
            return result;
        }
        result.bytesWritten += entry.size;
    }
    progress(total, total, "");
    return result;
}

}  // namespace vantrel
