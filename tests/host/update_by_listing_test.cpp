// An update decides "unchanged" from the folder's listing alone where it
// safely can: every file an install writes carries its entry's last-write
// time, and a later update leaves alone, without opening it, a file the
// listing shows with the new entry's size and the very time the previous
// release gave it, when that release's entry has the new one's CRC-32 and
// size. Anything else is compared or written as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>

#include "fake_platform.h"
#include "install/apply/extraction.h"
#include "install/apply/install.h"
#include "install/detect/previous_entries.h"
#include "no_progress.h"
#include "setup_builds.h"

namespace vantrel {
namespace {

using testing::FakeFileSystem;
using testing::FakeMachine;
using testing::FakeNode;
using testing::TestEntry;
using testing::ZipBuilder;

const std::string kDir = "C:\\V";
// 2026-01-01 00:00:00 and 2026-07-01 12:30:10 in the MS-DOS fields.
constexpr uint16_t kJanuaryDate = (46 << 9) | (1 << 5) | 1, kJulyDate = (46 << 9) | (7 << 5) | 1;
constexpr uint16_t kMidnight = 0, kHalfPastNoon = (12 << 11) | (30 << 5) | 5;
// The same instants in FILETIME units (UTC).
constexpr uint64_t kJanuaryFileTime = (1767225600ull + 11644473600ull) * 10000000ull;
constexpr uint64_t kJulyFileTime = (1782909010ull + 11644473600ull) * 10000000ull;

// The process's time zone, as the C runtime reads it: the zone a conversion
// through local time would use. Put back when the test ends.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* was = std::getenv("TZ");
        if (was) saved_ = was;
        hadOne_ = was != nullptr;
        set(zone);
    }
    ~TimeZone() { set(hadOne_ ? saved_.c_str() : ""); }
    static void set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone);
        _tzset();
#else
        if (*zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }

private:
    std::string saved_;
    bool hadOne_ = false;
};

struct Release {
    std::string name;  // the setup's file content: names it among the program images
    std::vector<TestEntry> entries;
};

TestEntry file(const std::string& name, const std::string& data, uint16_t date = kJanuaryDate,
               uint16_t time = kMidnight, std::optional<uint32_t> utc = std::nullopt) {
    TestEntry e;
    e.name = name;
    e.data = data;
    e.dosDate = date;
    e.dosTime = time;
    e.utcSeconds = utc;
    return e;
}

std::string zipOf(const Release& r) {
    ZipBuilder b;
    for (const TestEntry& e : r.entries) b.add(e);
    auto bytes = b.build();
    return std::string(bytes.begin(), bytes.end());
}

Status run(FakeMachine& m, const Release& r) {
    const std::string zip = zipOf(r);
    m.images.programs[r.name] = {{{kResourceRcData, "PAYLOAD"}, zip},
                                 {{kResourceManifest, "#1"}, testing::kSetupManifest}};
    m.fs.addFile(m.self.exe, r.name);
    return install(m.os, testing::bytesOf(zip), m.folder(kDir), false, testing::ignoreProgress);
}

bool opened(FakeMachine& m, const std::string& path) {
    for (const std::string& p : m.fs.opened)
        if (FakeFileSystem::key(p) == FakeFileSystem::key(path)) return true;
    return false;
}

// Release 1 and 2 of a product: lib\same.dll keeps its bytes, lib\changed.dll
// gets new bytes of the same size.
const Release kR1{"setup-1", {file("Vantrel.exe", "exe-1"), file("lib\\same.dll", "same bytes"),
                              file("lib\\changed.dll", "old bytes!")}};
const Release kR2{"setup-2", {file("Vantrel.exe", "exe-2"), file("lib\\same.dll", "same bytes"),
                              file("lib\\changed.dll", "new bytes!")}};

TEST(UpdateByListing, TheInstallGivesEachFileItsEntrysTime) {
    struct Case {
        const char* name;
        TestEntry entry;
        uint64_t expected;
    };
    const Case cases[] = {
        {"the DOS fields, read as UTC", file("a.txt", "a", kJulyDate, kHalfPastNoon), kJulyFileTime},
        {"the extended timestamp first", file("a.txt", "a", kJulyDate, kHalfPastNoon, 1767225600), kJanuaryFileTime},
        {"no valid date: the time of the write", file("a.txt", "a", 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        const uint64_t before = m.fs.tick();
        ASSERT_FALSE(run(m, Release{"setup", {file("Vantrel.exe", "exe"), c.entry}}));
        const uint64_t after = m.fs.tick();
        const uint64_t written = m.fs.node(kDir + "\\a.txt")->writeTime;
        if (c.expected) {
            EXPECT_EQ(written, c.expected);
        } else {
            EXPECT_GT(written, before) << "the time of the write, during the install";
            EXPECT_LT(written, after) << "the time of the write, during the install";
        }
    }
}

// The update's decision for one file, lib\same.dll or lib\changed.dll, after
// what happened to the folder between release 1's install and release 2's.
TEST(UpdateByListing, TheDecisionAsATable) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void(FakeMachine&)> between;  // after release 1, before release 2
        bool read;                                    // opened by the update
        std::string after;                            // the file's bytes after it
        bool replaced;                                // another file now stands at the name
    };
    const std::string same = kDir + "\\lib\\same.dll", changed = kDir + "\\lib\\changed.dll";
    const Case cases[] = {
        {"same size, time and CRC: left alone unread", same, [](FakeMachine&) {}, false, "same bytes", false},
        {"edited by the user, same size: compared and replaced", same,
         [&](FakeMachine& m) { m.fs.edit(same, "user bytes"); }, true, "same bytes", true},
        {"touched, bytes unchanged: compared and left alone", same,
         [&](FakeMachine& m) { m.fs.node(same)->writeTime = m.fs.tick(); }, true, "same bytes", false},
        {"the time the same, the previous entry's CRC another: written", changed, [](FakeMachine&) {}, true,
         "new bytes!", true},
        {"no previous list: compared as before", same,
         [](FakeMachine& m) { m.fs.edit(kDir + "\\uninstall.exe", "not a setup"); }, true, "same bytes", false},
        {"a time-zone change between install and update: the same decision", same,
         [](FakeMachine&) { TimeZone::set("JST-9"); }, false, "same bytes", false},
        {"a daylight-saving change between install and update: the same decision", same,
         [](FakeMachine&) { TimeZone::set("CEST-2"); }, false, "same bytes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeZone zone("CET-1");
        FakeMachine m;
        ASSERT_FALSE(run(m, kR1));
        c.between(m);
        FakeNode* before = m.fs.node(c.path);
        const auto body = before->body;
        m.fs.opened.clear();
        ASSERT_FALSE(run(m, kR2));
        EXPECT_EQ(opened(m, c.path), c.read);
        EXPECT_EQ(m.fs.read(c.path), c.after);
        EXPECT_EQ(m.fs.node(c.path)->body != body, c.replaced) << "a file written anew stands there";
        EXPECT_EQ(m.fs.read(kDir + "\\Vantrel.exe"), "exe-2");
    }
}

// A file left alone on the listing goes to no writer thread, yet counts as
// every file in place does, and its progress report comes in entry order.
TEST(UpdateByListing, AFileLeftAloneOnTheListingIsCountedAndReportedInOrder) {
    FakeMachine m;
    ASSERT_FALSE(run(m, kR1));
    const std::string zip = zipOf(kR2);
    auto archive = ZipArchive::open(testing::bytesOf(zip));
    ASSERT_TRUE(archive);
    const PreviousEntries previous = PreviousEntries::read(m.os, m.folder(kDir));
    std::vector<int64_t> reports;
    std::mutex reported;
    m.fs.opened.clear();
    ExtractionResult result = extractAll(m.os, *archive, m.folder(kDir), [&](int64_t done, int64_t, const std::string&) {
        std::lock_guard lock(reported);
        reports.push_back(done);
    }, &previous);
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(reports, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(result.counts.leftAlone, 1u) << "lib\\same.dll";
    EXPECT_EQ(result.counts.throughNew, 2u) << "Vantrel.exe and lib\\changed.dll";
    EXPECT_EQ(result.bytesInPlace, uint64_t(5 + 10 + 10)) << "the file left alone counts as before";
    EXPECT_FALSE(opened(m, kDir + "\\lib\\same.dll"));
}

// A file whose new bytes keep the old size and whose time was put back to
// the one the release gave it is indistinguishable in the listing: the
// shortcut trusts the time, as MSI, rsync and robocopy do.
TEST(UpdateByListing, ATimePutBackIsTrusted) {
    FakeMachine m;
    ASSERT_FALSE(run(m, kR1));
    const std::string same = kDir + "\\lib\\same.dll";
    const uint64_t given = m.fs.node(same)->writeTime;
    m.fs.edit(same, "damaged!!!");
    m.fs.node(same)->writeTime = given;
    ASSERT_FALSE(run(m, kR2));
    EXPECT_EQ(m.fs.read(same), "damaged!!!");
}

}  // namespace
}  // namespace vantrel
