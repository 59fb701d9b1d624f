#include "install/extraction.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/text.h"
#include "core/winpath.h"
#include "install/entry_prefetch.h"
#include "install/ordered_writer.h"
#include "install/location.h"
#include "install/made_folders.h"
#include "install/product.h"

namespace vantrel {
namespace {

constexpr size_t kBufferSize = 256 * 1024;

// Streams everything from read into out; the first failure wins. Only
// entries the prefetch leaves to the writers (over a megabyte, or failing to
// read) and the setup's copy of itself come this way: one allocation per such
// file is nothing beside its reads and writes. (A thread_local buffer would
// bring the C++ runtime's emulated thread-local storage, and with it MinGW's
// pthread library, into the setup.)
template <class Reader>
Status pump(Reader& reader, OutputFile& out) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBufferSize]);
    while (true) {
        auto n = reader.read(buffer.get(), kBufferSize);
        if (!n) return n.error();
        if (*n == 0) return std::nullopt;
        if (auto err = out.write(buffer.get(), *n)) return err;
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
    if (rel.empty() || rel.find("..") != std::string::npos || winpath::hasElementEndingInDotOrSpace(rel)) return false;
    for (char c : rel) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ':') return false;
    }
    return true;
}

std::vector<std::string> payloadFiles(const ZipArchive& archive) {
    std::vector<std::string> files;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.isFolder()) continue;
        std::string rel = normaliseEntryName(entry.name);
        if (!isSafeRelativeName(rel)) continue;
        files.push_back(winpath::clean(rel));  // cleaning turns every / into a backslash
    }
    return files;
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
    auto inside = winpath::relativeInside(fs.longName(dir).value_or(winpath::clean(dir)), *real);
    if (!inside) return true;  // outside the folder as the file system sees it: leave it alone
    return isUserOwned(*inside);
}

namespace {

// Writes dst through dst + ".new" with what fill puts into the file; on a
// failure the ".new" file is removed again.
Status writeThroughNew(FileSystem& fs, const std::string& dst, const FillFunc& fill) {
    auto out = writeNew(fs, dst, fill);
    if (!out) return out.error();
    return (*out)->moveOnto(dst);
}

// The entry's content, inflated and verified as it streams into the file.
FillFunc entryContent(const ZipArchive& archive, const ZipEntry& entry) {
    return [&archive, &entry](OutputFile& out) -> Status {
        auto reader = archive.openEntry(entry);
        if (!reader) return reader.error();
        return pump(**reader, out);
    };
}

}  // namespace

Status extract(FileSystem& fs, const ZipArchive& archive, const ZipEntry& entry, const std::string& dst) {
    return writeThroughNew(fs, dst, entryContent(archive, entry));
}

Status copyFile(FileSystem& fs, const std::string& src, const std::string& dst) {
    auto in = fs.openRead(src);
    if (!in) return in.error();
    std::string tmp = dst + kWritingSuffix;
    auto out = fs.create(tmp);
    if (!out) return out.error();
    if (auto err = pump(**in, **out)) {
        (*out)->close();  // the partial copy stays until a later copy truncates it
        return err;
    }
    return (*out)->moveOnto(dst);
}

namespace {

// The name as Windows compares it, for telling entries apart.
std::string entryKey(const std::string& stored) { return caseFold(winpath::clean(normaliseEntryName(stored))); }

bool endsWithWritingSuffix(const std::string& key) {
    const std::string_view suffix = kWritingSuffix;
    return key.size() > suffix.size() && key.ends_with(suffix);
}

// Entries whose name is an earlier entry's plus ".new", or whose ".new" is an
// earlier entry's name. Every file is written as NAME.new before it is moved
// over NAME, so such an entry is started only once every earlier one is in
// place: the outcome is then the same every run, the one a run of one file at
// a time gives, whichever writer thread would have come first.
std::vector<bool> entriesThatFollowEarlierOnes(const std::vector<ZipEntry>& entries) {
    std::vector<bool> follow(entries.size());
    // The usual archive has no name ending in ".new" (in any case, a folder's
    // trailing separator aside): a look at each stored name's last characters
    // settles it, and no name is folded.
    auto mayEndInWritingSuffix = [](std::string_view name) {
        while (!name.empty() && winpath::isSeparator(name.back())) name.remove_suffix(1);
        const std::string_view suffix = kWritingSuffix;
        return name.size() > suffix.size() && toUpperAscii(name.substr(name.size() - suffix.size())) == toUpperAscii(suffix);
    };
    if (std::none_of(entries.begin(), entries.end(), [&](const ZipEntry& e) { return mayEndInWritingSuffix(e.name); }))
        return follow;
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const ZipEntry& entry : entries) keys.push_back(entryKey(entry.name));
    const size_t suffix = std::string_view(kWritingSuffix).size();
    std::unordered_set<std::string> earlier;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& key = keys[i];
        follow[i] = earlier.count(key + kWritingSuffix) > 0 ||
                    (endsWithWritingSuffix(key) && earlier.count(key.substr(0, key.size() - suffix)) > 0);
        earlier.insert(key);
    }
    return follow;
}

}  // namespace

ExtractionResult extractAll(Platform& os, const ZipArchive& archive, const std::string& dir,
                            const ProgressFunc& progress) {
    ExtractionResult result;
    const auto& entries = archive.entries();
    const int64_t total = static_cast<int64_t>(entries.size());
    // Archives list a folder's files together: its parents are made once per
    // run of entries, not once per file (each check costs file-system calls).
    std::string madeFolder;
    MadeFolders folders(os.fs);
    const std::vector<bool> followsEarlier = entriesThatFollowEarlierOnes(entries);
    EntryPrefetch prefetch(archive);
    OrderedWriter writer(os.fs, os.clock);
    // Progress is reported in the sequential loop's order: an entry's report
    // waits until every earlier file is settled, and none follows a failure.
    std::vector<int64_t> unreported;
    auto reportNow = [&] {
        for (int64_t r : unreported) progress(r, total, entries[r].name);
        unreported.clear();
    };
    auto settle = [&] {
        writer.drain();
        if (!writer.failed()) reportNow();
    };
    for (int64_t i = 0; i < total; ++i) {
        const ZipEntry& entry = entries[i];
        std::optional<std::vector<uint8_t>> ready = prefetch.next();  // one call for every entry, in order
        unreported.push_back(i);
        std::string rel = normaliseEntryName(entry.name);
        if (!isSafeRelativeName(rel)) continue;
        std::string dst = winpath::join({dir, rel});  // joining cleans: every / becomes a backslash
        if (followsEarlier[i]) {
            settle();
            if (writer.failed()) break;
        }
        if (entry.isFolder()) {
            folders.make(i, dst);
            continue;
        }
        const bool userOwned = isUserOwned(rel);
        if (userOwned || rel.find('~') != std::string::npos) {
            settle();  // decided on the folder as every earlier entry left it
            if (writer.failed()) break;
            if (userOwned ? fileExists(os.fs, dst) : isAliasOfUserFile(os.fs, dir, rel)) continue;
        }
        std::string folder = winpath::parent(dst);
        if (folder != madeFolder) {
            folders.make(i, folder);
            madeFolder = folder;
        }
        FileJob job;
        job.entry = i;
        job.rel = rel;
        job.dst = dst;
        job.size = entry.size;
        job.onTurn = [&progress, &entries, total, reports = std::move(unreported)] {
            for (int64_t r : reports) progress(r, total, entries[r].name);
        };
        unreported.clear();
        if (ready) {
            auto data = std::make_shared<std::vector<uint8_t>>(std::move(*ready));
            job.heldBytes = data->size();
            job.fill = [data](OutputFile& out) { return out.write(data->data(), data->size()); };
        } else {
            job.fill = entryContent(archive, entry);
        }
        if (!writer.submit(std::move(job))) break;
    }
    if (auto failure = writer.finish()) {
        folders.removeMadeAfter(failure->entry);
        result.error = makeError(failure->rel + ": " + failure->error.text);
        return result;
    }
    reportNow();
    result.bytesWritten = writer.bytesWritten();
    progress(total, total, "");
    return result;
}

}  // namespace vantrel
