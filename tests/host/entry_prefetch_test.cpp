/*
 * Checks the look-ahead reader that hands small archive entries over in archive order. Both tests
 * build a ZIP in memory and call next: the first compares each answer with a list made beside the
 * archive, the second drops the reader early.
 */
#include <gtest/gtest.h>

#include "install/apply/entry_prefetch.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::TestEntry;
using testing::ZipBuilder;

// Neighbouring entries get different text, so one handed over in another's place shows: content(0,
// 3) is "aho" and content(1, 3) is "bip".
std::string content(int i, size_t size) {
    std::string s(size, '\0');
    for (size_t k = 0; k < size; ++k) s[k] = char('a' + (k * 7 + i) % 26);
    return s;
}

std::string text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// More entries than the queue holds, so the producer waits and is woken again.
TEST(EntryPrefetch, GivesSmallEntriesInOrderAndLeavesTheRestToTheCaller) {
    ZipBuilder zip;
    std::vector<std::optional<std::string>> want;
    for (int i = 0; i < 300; ++i) {
        size_t size = size_t(i * 977) % 20000;
        zip.add("f" + std::to_string(i), content(i, size), i % 3 == 0 ? 0 : 8);
        want.push_back(content(i, size));
    }
    // One byte over the limit. An entry the prefetch does not give still takes its turn as an
    // empty answer, so last.txt keeps its own place in want.
    zip.add("big.bin", content(1, EntryPrefetch::kMaxEntrySize + 1));
    want.push_back(std::nullopt);
    zip.add("folder/", "");
    want.push_back(std::nullopt);
    TestEntry corrupt;
    corrupt.name = "corrupt.txt";
    corrupt.data = "payload";
    corrupt.crcOverride = 7;
    zip.add(corrupt);
    want.push_back(std::nullopt);
    TestEntry longer;  // inflates to more than its header says
    longer.name = "longer.txt";
    longer.data = "twelve bytes";
    longer.sizeOverride = 5;
    zip.add(longer);
    want.push_back(std::nullopt);
    zip.add("last.txt", "the end");
    want.push_back("the end");

    auto bytes = zip.build();
    auto archive = ZipArchive::open(bytes);
    ASSERT_TRUE(archive);
    EntryPrefetch prefetch(*archive);
    for (size_t i = 0; i < want.size(); ++i) {
        auto got = prefetch.next();
        ASSERT_EQ(got.has_value(), want[i].has_value()) << "entry " << i;
        if (got) EXPECT_TRUE(text(*got) == *want[i]) << "entry " << i;
    }
}

TEST(EntryPrefetch, StopsCleanlyWhenTheCallerGivesUpEarly) {
    ZipBuilder zip;
    for (int i = 0; i < 500; ++i) zip.add("f" + std::to_string(i), content(i, 4000));
    auto bytes = zip.build();
    auto archive = ZipArchive::open(bytes);
    ASSERT_TRUE(archive);
    // With 0 the destructor follows the constructor at once; with 100, 400 entries are still
    // untaken. A thread that did not stop would show as a hang.
    for (int taken : {0, 1, 100}) {
        EntryPrefetch prefetch(*archive);
        for (int i = 0; i < taken; ++i) ASSERT_TRUE(prefetch.next());
    }  // each destructor ends the thread, whether it waits for room or inflates
}

}  // namespace
}  // namespace vantrel
