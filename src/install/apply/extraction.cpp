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
#include "install/rules/folder_walk.h"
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

namespace {

// The files an update likely leaves alone on the listing (the previous
// release's entry has the same CRC-32 and size): they are not inflated
// ahead, since inflating the whole payload would be most of such an
// update's time. Empty without a previous release.
std::vector<bool> likelyUnchangedEntries(const ZipArchive& archive, const std::vector<std::optional<RelativeName>>& names,
                                         const PreviousEntries* previous) {
    std::vector<bool> likely;
    if (!previous) return likely;
    const auto& entries = archive.entries();
    likely.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!names[i] || entries[i].isFolder() || isUserOwned(*names[i])) continue;
        auto was = previous->find(*names[i]);
        likely[i] = was && was->crc32 == entries[i].crc32 && was->size == entries[i].size;
    }
    return likely;
}

// One run of the per-entry loop: each entry's folder reached, the
// temporaries beside its file taken, its job planned and handed to the
// writers, the progress reported in the loop's order.
class Extraction {
public:
    Extraction(Platform& os, const ZipArchive& archive, const InstallFolder& dir, const ProgressFunc& progress,
               const PreviousEntries* previous, FolderListings listed)
        : os_(os), archive_(archive), dir_(dir), progress_(progress), previous_(previous),
          entries_(archive.entries()), total_(static_cast<int64_t>(entries_.size())),
          target_(os.fs, dir, std::move(listed)),
          names_(entryNames(archive)), followsEarlier_(entriesThatFollowEarlierOnes(names_)),
          shippedWriting_(shippedWritingNames(names_)),
          prefetch_(archive, likelyUnchangedEntries(archive, names_, previous)), writer_(os.fs, os.clock) {}

    ExtractionResult run() {
        for (int64_t i = 0; i < total_; ++i)
            if (!entry(i)) break;
        ExtractionResult result;
        if (auto failure = writer_.finish()) {
            target_.removeMadeAfter(failure->entry);
            result.error = makeError(failure->rel + ": " + failure->error.text);
            return result;
        }
        reportNow();
        result.bytesInPlace = writer_.bytesInPlace() + bytesLeftAlone_;
        result.counts = writer_.counts();
        result.counts.leftAlone += leftAloneByListing_;
        progress_(total_, total_, "");
        return result;
    }

private:
    // Progress is reported in the sequential loop's order: an entry's report
    // waits until every earlier file is settled, and none follows a failure.
    void reportNow() {
        for (int64_t r : unreported_) progress_(r, total_, entries_[r].storedName);
        unreported_.clear();
    }
    // Every earlier file in place; false once a write has failed.
    bool settled() {
        writer_.drain();
        if (writer_.failed()) return false;
        reportNow();
        return true;
    }

    // One entry; false ends the loop.
    bool entry(int64_t i) {
        const ZipEntry& entry = entries_[i];
        std::optional<std::vector<uint8_t>> ready = prefetch_.next();  // one call for every entry, in order
        unreported_.push_back(i);
        if (!names_[i]) return true;
        const RelativeName& name = *names_[i];
        const std::string dst = dir_.inside(name);
        if (followsEarlier_[i] && !settled()) return false;
        if (entry.isFolder()) {
            target_.makeFolder(i, dst);
            return true;
        }
        const bool userOwned = isUserOwned(name);
        if (userOwned || name.text().find('~') != std::string::npos) {
            if (!settled()) return false;  // decided on the folder as every earlier entry left it
            if (userOwned ? fileExists(os_.fs, dst) : isAliasOfUserFile(os_.fs, dir_, name)) return true;
        }
        if (!target_.reach(i, winpath::parent(dst), folderOf(name.text()))) return true;
        if (!userOwned) removeTemporariesBeside(name, dst);
        return write(i, name, dst, userOwned, std::move(ready));
    }

    // A temporary an earlier failed run left beside the file goes, whatever
    // road the file takes: the folder's listing shows it, no call per file.
    // And so do the later names a run took where NAME.new stood taken (a link).
    void removeTemporariesBeside(const RelativeName& name, const std::string& dst) {
        const std::string file = winpath::lastElement(dst);
        if (target_.standing(writingName(file, 0)) && isStaleTemporary(name, shippedWriting_))
            removeOwnTemporary(os_.fs, writingName(dst, 0));
        for (const std::string& numbered : target_.numberedTemporaries(file)) {
            const std::string rel = joinRelative(folderOf(name.text()), numbered);
            if (shippedWriting_.count(fileNameKey(rel))) continue;  // a file of the payload itself
            if (auto temporary = RelativeName::of(rel)) removeOwnTemporary(os_.fs, dir_.inside(*temporary));
        }
    }

    // Plans the entry's file and hands it to the writers; false ends the loop.
    bool write(int64_t i, const RelativeName& name, const std::string& dst, bool userOwned,
               std::optional<std::vector<uint8_t>> ready) {
        const ZipEntry& entry = entries_[i];
        FileJob job;
        job.entry = i;
        job.rel = shownName(name);
        job.dst = dst;
        job.size = entry.size;
        const std::optional<FileInfo> standing = target_.standing(winpath::lastElement(dst));
        job.plan = planWrite(userOwned, standing, entry.size);
        job.plan.lastWriteTime = entry.lastWriteTime;
        // Not for a name an earlier entry's writing name may have taken
        // meanwhile: the listing is from before that write.
        if (!userOwned && !followsEarlier_[i] && standing && previous_ &&
            unchangedByListing(*standing, entry, previous_->find(name))) {
            // Nothing to do on any thread: its report goes with the next
            // file's turn (or the end), in order, as a skipped entry's does.
            ++leftAloneByListing_;
            bytesLeftAlone_ += entry.size;
            return true;
        }
        // A name clashing with an earlier entry's writing name keeps the road
        // through NAME.new, and with it the outcome of one file at a time.
        if (followsEarlier_[i] && job.plan.mode == WriteMode::Fresh) job.plan.mode = WriteMode::Replace;
        job.onTurn = [&progress = progress_, &entries = entries_, total = total_, reports = std::move(unreported_)] {
            for (int64_t r : reports) progress(r, total, entries[r].storedName);
        };
        unreported_.clear();
        job.fill = fillFor(archive_, entry, std::move(ready), job.heldBytes);
        return writer_.submit(std::move(job));
    }

    Platform& os_;
    const ZipArchive& archive_;
    const InstallFolder& dir_;
    const ProgressFunc& progress_;
    const PreviousEntries* previous_;
    const std::vector<ZipEntry>& entries_;
    const int64_t total_;
    TargetFolder target_;
    const std::vector<std::optional<RelativeName>> names_;
    const std::vector<bool> followsEarlier_;
    const NameKeys shippedWriting_;
    EntryPrefetch prefetch_;
    OrderedWriter writer_;
    std::vector<int64_t> unreported_;
    uint64_t leftAloneByListing_ = 0, bytesLeftAlone_ = 0;
};

}  // namespace

ExtractionResult extractAll(Platform& os, const ZipArchive& archive, const InstallFolder& dir,
                            const ProgressFunc& progress, const PreviousEntries* previous, FolderListings listed) {
    return Extraction(os, archive, dir, progress, previous, std::move(listed)).run();
}

}  // namespace vantrel
