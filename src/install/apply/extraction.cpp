#include "install/apply/extraction.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/text.h"
#include "core/winpath.h"
#include "install/apply/entry_prefetch.h"
#include "install/apply/file_copy.h"
#include "install/apply/ordered_writer.h"
#include "install/apply/stale_temporaries.h"
#include "install/apply/target_folder.h"
#include "install/detect/location.h"
#include "install/rules/names.h"
#include "install/rules/product.h"

namespace vantrel {
namespace {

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

namespace {

// Entries whose name is an earlier entry's plus ".new", or whose ".new" is an
// earlier entry's name. Every file is written as NAME.new before it is moved
// over NAME, so such an entry is started only once every earlier one is in
// place: the outcome is then the same every run, the one a run of one file at
// a time gives, whichever writer thread would have come first.
std::vector<bool> entriesThatFollowEarlierOnes(const std::vector<std::optional<RelativeName>>& names) {
    std::vector<bool> follow(names.size());
    // The usual archive has no name ending in ".new": a look at each name's
    // last characters settles it, and no key is made.
    auto mayEndInWritingSuffix = [](const std::optional<RelativeName>& name) {
        return name && endsInWritingSuffix(name->text());
    };
    if (std::none_of(names.begin(), names.end(), mayEndInWritingSuffix)) return follow;
    std::unordered_set<std::string> earlier;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!names[i]) continue;
        const std::string key = names[i]->key();
        follow[i] = earlier.count(writingKeyOf(key)) > 0 ||
                    (endsInWritingSuffix(key) && earlier.count(std::string(withoutWritingSuffix(key))) > 0);
        earlier.insert(key);
    }
    return follow;
}

// The entry's content for its job: the bytes the prefetch has inflated
// already (counted as memory the job holds), else inflated as it is written.
FillFunc fillFor(const ZipArchive& archive, const ZipEntry& entry, std::optional<std::vector<uint8_t>> ready,
                 uint64_t& heldBytes) {
    if (!ready) return entryContent(archive, entry);
    auto data = std::make_shared<std::vector<uint8_t>>(std::move(*ready));
    heldBytes = data->size();
    return [data](OutputFile& out) { return out.write(data->data(), data->size()); };
}

// The name as the messages show it: forward slashes, as users type them.
std::string shownName(const RelativeName& name) {
    std::string shown = name.text();
    for (char& c : shown)
        if (c == '\\') c = '/';
    return shown;
}

}  // namespace

Status refuseEntryClash(std::span<const uint8_t> payload) {
    auto archive = ZipArchive::open(payload);
    if (!archive) return std::nullopt;
    auto clash = entryClash(*archive);
    if (!clash) return std::nullopt;
    return makeError(fillIn("установщик повреждён: в его архиве «%s» и «%s» — один и тот же путь на диске",
                            {clash->first, clash->second}));
}

ExtractionResult extractAll(Platform& os, const ZipArchive& archive, const InstallFolder& dir,
                            const ProgressFunc& progress, const PreviousEntries* previous) {
    ExtractionResult result;
    const auto& entries = archive.entries();
    const int64_t total = static_cast<int64_t>(entries.size());
    TargetFolder target(os.fs, dir);
    const std::vector<std::optional<RelativeName>> names = entryNames(archive);
    const std::vector<bool> followsEarlier = entriesThatFollowEarlierOnes(names);
    const std::unordered_set<std::string> shippedWriting = shippedWritingNames(names);
    // The files an update likely leaves alone on the listing (the previous
    // release's entry has the same CRC-32 and size) are not inflated ahead:
    // inflating the whole payload would be most of such an update's time.
    std::vector<bool> likelyUnchanged;
    if (previous) {
        likelyUnchanged.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!names[i] || entries[i].isFolder() || isUserOwned(*names[i])) continue;
            auto was = previous->find(*names[i]);
            likelyUnchanged[i] = was && was->crc32 == entries[i].crc32 && was->size == entries[i].size;
        }
    }
    EntryPrefetch prefetch(archive, std::move(likelyUnchanged));
    OrderedWriter writer(os.fs, os.clock);
    // Progress is reported in the sequential loop's order: an entry's report
    // waits until every earlier file is settled, and none follows a failure.
    std::vector<int64_t> unreported;
    uint64_t leftAloneByListing = 0, bytesLeftAlone = 0;
    auto reportNow = [&] {
        for (int64_t r : unreported) progress(r, total, entries[r].storedName);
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
        if (!names[i]) continue;
        const RelativeName& name = *names[i];
        const std::string dst = dir.inside(name);
        if (followsEarlier[i]) {
            settle();
            if (writer.failed()) break;
        }
        if (entry.isFolder()) {
            target.makeFolder(i, dst);
            continue;
        }
        const bool userOwned = isUserOwned(name);
        if (userOwned || name.text().find('~') != std::string::npos) {
            settle();  // decided on the folder as every earlier entry left it
            if (writer.failed()) break;
            if (userOwned ? fileExists(os.fs, dst) : isAliasOfUserFile(os.fs, dir, name)) continue;
        }
        if (!target.reach(i, winpath::parent(dst))) continue;
        // A temporary an earlier failed run left beside the file goes, whatever
        // road the file takes: the folder's listing shows it, no call per file.
        if (target.standing(writingName(winpath::lastElement(dst), 0)) && isStaleTemporary(name, shippedWriting))
            removeOwnTemporary(os.fs, writingName(dst, 0));
        // And the later names a run took where NAME.new stood taken (a link).
        for (const std::string& numbered : target.numberedTemporaries(winpath::lastElement(dst))) {
            if (userOwned) break;
            const size_t last = name.text().rfind('\\');
            const std::string rel = (last == std::string::npos ? "" : name.text().substr(0, last + 1)) + numbered;
            if (shippedWriting.count(fileNameKey(rel))) continue;  // a file of the payload itself
            if (auto temporary = RelativeName::of(rel)) removeOwnTemporary(os.fs, dir.inside(*temporary));
        }
        FileJob job;
        job.entry = i;
        job.rel = shownName(name);
        job.dst = dst;
        job.size = entry.size;
        const std::optional<FileInfo> standing = target.standing(winpath::lastElement(dst));
        job.plan = planWrite(userOwned, standing, entry.size);
        job.plan.lastWriteTime = entry.lastWriteTime;
        // Not for a name an earlier entry's writing name may have taken
        // meanwhile: the listing is from before that write.
        if (!userOwned && !followsEarlier[i] && standing && previous &&
            unchangedByListing(*standing, entry, previous->find(name))) {
            // Nothing to do on any thread: its report goes with the next
            // file's turn (or the end), in order, as a skipped entry's does.
            ++leftAloneByListing;
            bytesLeftAlone += entry.size;
            continue;
        }
        // A name clashing with an earlier entry's writing name keeps the road
        // through NAME.new, and with it the outcome of one file at a time.
        if (followsEarlier[i] && job.plan.mode == WriteMode::Fresh) job.plan.mode = WriteMode::Replace;
        job.onTurn = [&progress, &entries, total, reports = std::move(unreported)] {
            for (int64_t r : reports) progress(r, total, entries[r].storedName);
        };
        unreported.clear();
        job.fill = fillFor(archive, entry, std::move(ready), job.heldBytes);
        if (!writer.submit(std::move(job))) break;
    }
    if (auto failure = writer.finish()) {
        target.removeMadeAfter(failure->entry);
        result.error = makeError(failure->rel + ": " + failure->error.text);
        return result;
    }
    reportNow();
    result.bytesInPlace = writer.bytesInPlace() + bytesLeftAlone;
    result.counts = writer.counts();
    result.counts.leftAlone += leftAloneByListing;
    progress(total, total, "");
    return result;
}

}  // namespace vantrel
