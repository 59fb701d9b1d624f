#include <gtest/gtest.h>

#include "install/rules/folder_listings.h"

namespace vantrel {
namespace {

FolderEntry entry(std::string name, bool folder, bool link, bool readOnly, uint64_t size, uint64_t time) {
    FolderEntry e;
    e.name = std::move(name);
    e.info.isFolder = folder;
    e.info.isLink = link;
    e.info.readOnly = readOnly;
    e.info.size = size;
    e.info.lastWriteTime = time;
    return e;
}

void expectSame(const std::vector<FolderEntry>& want, const std::vector<FolderEntry>& got) {
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].name, got[i].name) << i;
        EXPECT_EQ(want[i].info.isFolder, got[i].info.isFolder) << want[i].name;
        EXPECT_EQ(want[i].info.isLink, got[i].info.isLink) << want[i].name;
        EXPECT_EQ(want[i].info.readOnly, got[i].info.readOnly) << want[i].name;
        EXPECT_EQ(want[i].info.size, got[i].info.size) << want[i].name;
        EXPECT_EQ(want[i].info.lastWriteTime, got[i].info.lastWriteTime) << want[i].name;
    }
}

// What the extraction decides from (a name, what it is, its size and time)
// comes back exactly as the listing gave it.
TEST(FolderListings, GiveBackEachEntryAsListed) {
    const std::vector<FolderEntry> lib = {
        entry("a.dll", false, false, false, 1, 133000000000000000ull),
        entry("models", true, false, false, 0, 7),
        entry("junction", true, true, false, 0, 0),
        entry("link.txt", false, true, false, 12, 3),
        entry("locked.ini", false, false, true, 5, 4),
        entry("Модель с очень длинным именем файла.bin", false, false, false, 0xFFFFFFFFFFull, ~0ull),
        entry("x.dll.new", false, false, false, 9, 9),
    };
    FolderListings kept(1 << 20);
    kept.keep("lib", lib);
    kept.keep("", {entry("Vantrel.exe", false, false, false, 3, 3)});
    kept.keep("empty", {});

    auto found = kept.find("lib");
    ASSERT_TRUE(found);
    expectSame(lib, *found);
    auto again = kept.take("lib");
    ASSERT_TRUE(again) << "finding a listing keeps it";
    expectSame(lib, *again);
    EXPECT_FALSE(kept.find("lib")) << "a listing taken is kept no longer";
    EXPECT_FALSE(kept.take("lib"));

    ASSERT_TRUE(kept.find("empty"));
    EXPECT_TRUE(kept.find("empty")->empty()) << "a folder listed empty is known empty, not unknown";
    EXPECT_FALSE(kept.find("LIB")) << "keys are matched as given: the callers pass fileNameKey";
    EXPECT_FALSE(kept.find("li"));
}

TEST(FolderListings, AFolderKeptAgainIsReplacedAndADroppedOneGoes) {
    FolderListings kept(1 << 20);
    kept.keep("b", {entry("old", false, false, false, 1, 1)});
    kept.keep("a", {entry("one", false, false, false, 1, 1)});
    kept.keep("c", {entry("three", false, false, false, 1, 1)});
    kept.keep("b", {entry("new", false, false, false, 2, 2)});
    ASSERT_TRUE(kept.find("b"));
    ASSERT_EQ(kept.find("b")->size(), 1u);
    EXPECT_EQ(kept.find("b")->front().name, "new");
    kept.drop("a");
    EXPECT_FALSE(kept.find("a"));
    EXPECT_TRUE(kept.find("c")) << "the others stay, whatever order they came in";
    kept.drop("b");
    kept.drop("c");
    EXPECT_TRUE(kept.empty());
}

// The listings kept stay within their budget whatever the release's size: a
// folder past it is not kept, and a later stage lists it again.
TEST(FolderListings, KeepNoMoreThanTheirBudget) {
    std::vector<FolderEntry> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(entry("f" + std::to_string(10000 + i) + ".dat", false, false, false, 1, 1));
    FolderListings kept(4 * 1024);  // a folder of a hundred files takes about 3.3 KB
    kept.keep("a", hundred);
    kept.keep("b", hundred);
    EXPECT_TRUE(kept.find("a"));
    EXPECT_FALSE(kept.find("b")) << "past the budget";
    EXPECT_TRUE(kept.take("a"));
    EXPECT_TRUE(kept.empty());

    FolderListings none;
    none.keep("a", hundred);
    EXPECT_TRUE(none.empty()) << "without a budget nothing is kept";
}

}  // namespace
}  // namespace vantrel
