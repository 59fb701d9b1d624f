// Writing only what changes: a file the folder does not have is written once
// under its own name, a file that already holds the entry's bytes is left
// alone, anything else is replaced whole through NAME.new as always.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>

#include "fake_platform.h"
#include "install/apply/entry_prefetch.h"
#include "install/apply/extraction.h"
#include "install/apply/file_writes.h"
#include "no_progress.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ZipBuilder;
using Paths = std::vector<std::string>;

ExtractionResult extractInto(FakeMachine& m, const std::vector<uint8_t>& bytes) {
    auto zip = ZipArchive::open(bytes);
    EXPECT_TRUE(zip);
    return extractAll(m.os, *zip, m.folder("C:\\V"), testing::ignoreProgress);
}

// The one test of a writing name, used wherever a NAME.new is recognised: in
// any letter case (keys are upper case), never the bare suffix.
TEST(WritingNames, NameDotNewInAnyCaseAndNothingElse) {
    struct Case {
        const char* name;
        bool writing;
        const char* of;
    };
    const Case cases[] = {
        {"a.txt.new", true, "a.txt"},      {"LIB\\X.DLL.NEW", true, "LIB\\X.DLL"},
        {"config.nEw", true, "config"},    {".new", false, ""},
        {"a.txt", false, ""},              {"a.txt.new2", false, ""},
        {"a.txt.1.new", true, "a.txt.1"},  {"anew", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endsInWritingSuffix(c.name), c.writing);
        if (c.writing) EXPECT_EQ(withoutWritingSuffix(c.name), c.of);
    }
}

TEST(WriteOnlyChanges, AFreshInstallWritesEachFileOnceUnderItsName) {
    FakeMachine m;
    const std::string big(EntryPrefetch::kMaxEntrySize + 3, 'b');
    auto result = extractInto(m, ZipBuilder().add("Vantrel.exe", "exe").add("lib\\a.dll", "a").add("models\\m.bin", big).build());
    ASSERT_FALSE(result.error) << result.error->text;
    // Two writers create files side by side: the order of the creates is theirs.
    Paths created = m.fs.created;
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (Paths{"C:\\V\\Vantrel.exe", "C:\\V\\lib\\a.dll", "C:\\V\\models\\m.bin"}))
        << "each file created once, no NAME.new";
    EXPECT_TRUE(m.fs.replaced.empty()) << "no rename";
    EXPECT_TRUE(m.fs.opened.empty()) << "nothing to compare";
    EXPECT_EQ(m.fs.read("C:\\V\\models\\m.bin"), big);
    EXPECT_EQ(result.counts.inPlace, 3u);
    EXPECT_EQ(result.bytesInPlace, 3u + 1u + big.size());
}

// Someone else's file that appears between the listing and the write is
// never truncated: it is replaced only by a complete copy.
TEST(WriteOnlyChanges, AFileMadeMeanwhileIsReplacedWholeNeverWrittenOver) {
    FakeMachine m;
    m.fs.addFolder("C:\\V");
    m.fs.beforeCreate = [&](const std::string& path) {
        if (path == "C:\\V\\a.txt") m.fs.addFile("C:\\V\\a.txt", "someone else's, longer than the entry");
    };
    auto result = extractInto(m, ZipBuilder().add("a.txt", "entry").build());
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(m.fs.read("C:\\V\\a.txt"), "entry");
    EXPECT_EQ(m.fs.replaced, Paths{"C:\\V\\a.txt"}) << "through a.txt.new and a rename";
    EXPECT_EQ(result.counts.throughNew, 1u);
}

TEST(WriteOnlyChanges, AnUnchangedFileIsLeftAloneAttributesAndAll) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\same.txt", "same bytes");
    m.fs.setReadOnly("C:\\V\\same.txt", true);
    auto result = extractInto(m, ZipBuilder().add("same.txt", "same bytes").build());
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_TRUE(m.fs.created.empty()) << "nothing written";
    EXPECT_TRUE(m.fs.replaced.empty()) << "nothing renamed";
    EXPECT_TRUE(m.fs.node("C:\\V\\same.txt")->readOnly) << "its attribute kept";
    EXPECT_EQ(result.counts.leftAlone, 1u);
    EXPECT_EQ(result.bytesInPlace, 10u) << "still part of the installation's size";
}

// The archive's CRC would match a file that differs in a way the CRC cannot
// see; only the bytes decide.
TEST(WriteOnlyChanges, ASameSizedFileDifferingInOneByteIsReplaced) {
    const std::string entry = "0123456789abcdef";
    for (size_t at : {size_t(0), entry.size() / 2, entry.size() - 1}) {
        SCOPED_TRACE(at);
        FakeMachine m;
        std::string standing = entry;
        standing[at] = '#';
        m.fs.addFile("C:\\V\\f.bin", standing);
        m.fs.setReadOnly("C:\\V\\f.bin", true);
        auto result = extractInto(m, ZipBuilder().add("f.bin", entry).build());
        ASSERT_FALSE(result.error) << result.error->text;
        EXPECT_EQ(m.fs.read("C:\\V\\f.bin"), entry);
        EXPECT_EQ(m.fs.replaced, Paths{"C:\\V\\f.bin"});
        EXPECT_EQ(result.counts.throughNew, 1u);
    }
}

uint32_t crcOf(const std::string& s) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// The text with one byte changed and four others fixed up so that its CRC-32
// is the text's own: CRC-32 is linear, so the fix-up solves 32 equations over
// GF(2) for the 32 bits of the four bytes.
std::string sameCrcOtherBytes(const std::string& text) {
    const size_t n = text.size(), fix = n - 4;
    const std::string zeros(n, '\0');
    auto effect = [&](size_t byte, uint8_t bits) {  // the CRC change of flipping bits at byte
        std::string v = zeros;
        v[byte] = char(bits);
        return crcOf(v) ^ crcOf(zeros);
    };
    std::string forged = text;
    forged[0] = char(forged[0] ^ 0x5A);
    uint32_t target = effect(0, 0x5A);
    // Rows: the effect of each of the 32 bits, with the bit it stands for.
    std::array<std::pair<uint32_t, uint32_t>, 32> rows;
    for (int b = 0; b < 32; ++b) rows[b] = {effect(fix + b / 8, uint8_t(1 << (b % 8))), 1u << b};
    uint32_t chosen = 0;
    for (int bit = 31, row = 0; bit >= 0; --bit) {
        int pivot = row;
        while (pivot < 32 && !(rows[pivot].first >> bit & 1)) ++pivot;
        if (pivot == 32) continue;
        std::swap(rows[row], rows[pivot]);
        for (int r = 0; r < 32; ++r)
            if (r != row && (rows[r].first >> bit & 1)) rows[r] = {rows[r].first ^ rows[row].first, rows[r].second ^ rows[row].second};
        if (target >> bit & 1) {
            target ^= rows[row].first;
            chosen ^= rows[row].second;
        }
        ++row;
    }
    for (int b = 0; b < 32; ++b)
        if (chosen >> b & 1) forged[fix + b / 8] = char(forged[fix + b / 8] ^ (1 << (b % 8)));
    return forged;
}

// Same size, same CRC-32, other bytes: only a comparison of the bytes tells.
TEST(WriteOnlyChanges, TheArchivesCrcAloneIsNoProof) {
    const std::string entry = "settings of release two, byte for byte";
    const std::string forged = sameCrcOtherBytes(entry);
    ASSERT_NE(forged, entry);
    ASSERT_EQ(crcOf(forged), crcOf(entry));
    FakeMachine m;
    m.fs.addFile("C:\\V\\app.cfg", forged);
    auto result = extractInto(m, ZipBuilder().add("app.cfg", entry).build());
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(m.fs.read("C:\\V\\app.cfg"), entry);
}

TEST(WriteOnlyChanges, AFileOfAnotherSizeIsReplacedWithoutBeingRead) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\edited.txt", "the user edited this shipped file");
    auto result = extractInto(m, ZipBuilder().add("edited.txt", "shipped").build());
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(m.fs.read("C:\\V\\edited.txt"), "shipped");
    EXPECT_TRUE(m.fs.opened.empty());
}

// A file held open so that it cannot be read counts as different: today's
// road through NAME.new, with its ten attempts, whatever it holds.
TEST(WriteOnlyChanges, AFileThatCannotBeReadTakesTodaysRoad) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\held.dll", "same");
    m.fs.node("C:\\V\\held.dll")->locked = true;
    auto result = extractInto(m, ZipBuilder().add("held.dll", "same").build());
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->text.starts_with("held.dll: ")) << result.error->text;
    EXPECT_EQ(m.clock.sleeps.size(), 10u);
    EXPECT_EQ(m.fs.read("C:\\V\\held.dll.new"), "same") << "written whole, waiting to replace it";
}

// The road each entry takes, decided from what stands at its name.
TEST(WriteOnlyChanges, ThePlanFollowsWhatStands) {
    struct Case {
        const char* name;
        bool userOwned;
        std::optional<FileInfo> standing;
        WriteMode mode;
        bool compareFirst, clearReadOnly;
    };
    const Case cases[] = {
        {"nothing there", false, std::nullopt, WriteMode::Fresh, false, false},
        {"same size", false, FileInfo{false, false, false, 7}, WriteMode::Replace, true, false},
        {"same size, read-only", false, FileInfo{false, false, true, 7}, WriteMode::Replace, true, true},
        {"another size", false, FileInfo{false, false, false, 8}, WriteMode::Replace, false, false},
        {"a folder", false, FileInfo{true, false, false, 0}, WriteMode::Replace, false, false},
        {"the user's path", true, std::nullopt, WriteMode::DefaultWhereFree, false, false},
    };
    for (const Case& c : cases) {
        WritePlan plan = planWrite(c.userOwned, c.standing, 7);
        EXPECT_EQ(plan.mode, c.mode) << c.name;
        EXPECT_EQ(plan.compareFirst, c.compareFirst) << c.name;
        EXPECT_EQ(plan.clearReadOnly, c.clearReadOnly) << c.name;
    }
}

}  // namespace
}  // namespace vantrel
