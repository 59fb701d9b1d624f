/*
 * Runs extractAll against a fake machine and checks what it leaves behind, and tries copyFile
 * once. A test first puts files, locks, aliases and hooks on the fake, then builds an archive in
 * memory and passes it to extractInto, which returns the result together with the progress
 * reports. After that it compares the fake's files, its logs of created and replaced paths, and
 * the pauses taken on its clock. Hooks have to be set before the run, because they act in the
 * middle of it, possibly on a writer thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_platform.h"
#include "install/apply/entry_prefetch.h"
#include "install/apply/extraction.h"
#include "install/apply/file_copy.h"
#include "misleading_names.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::kMisleadingNames;
using testing::TestEntry;
using testing::ZipBuilder;

// One progress report. done is the number of entries before the named one, so three entries give
// 0, 1 and 2 of 3, and a successful run ends with 3 of 3 and an empty name. The defaulted
// comparison lets a test match a whole list of reports at once.
struct Call {
    int64_t done, total;
    std::string name;
    bool operator==(const Call&) const = default;
};

struct Run {
    ExtractionResult result;
    std::vector<Call> calls;
};

// The archive may be a temporary, as in extractInto(m, b.build(), ...): it lives until the call
// returns, which is longer than zip needs it.
Run extractInto(FakeMachine& m, const std::vector<uint8_t>& bytes, const std::string& dir) {
    auto zip = ZipArchive::open(bytes);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return void and this function returns a
    // Run. The next lines use zip regardless, so callers must pass an archive that opens.
    EXPECT_TRUE(zip);
    Run run;
    // The callback appends without a lock. That holds only while reports come one at a time, which
    // ProgressComesInOrderOneAtATimeAndStopsAtAFailure checks.
    run.result = extractAll(m.os, *zip, m.folder(dir),
                            [&](int64_t d, int64_t t, const std::string& n) { run.calls.push_back({d, t, n}); });
    return run;
}

TEST(Extraction, WritesEveryFileAndReportsProgress) {
    FakeMachine m;
    auto bytes = ZipBuilder()
                     .add("Vantrel.exe", "new exe")
                     .add("\\README.md", "readme")
                     .add("config\\catalog.json", "{}", 0)
                     .build();
    auto run = extractInto(m, bytes, "C:\\Apps\\Vantrel");
    ASSERT_FALSE(run.result.error);
    EXPECT_EQ(run.result.bytesInPlace, 7u + 6u + 2u);
    EXPECT_EQ(m.fs.read("C:\\Apps\\Vantrel\\Vantrel.exe"), "new exe");
    EXPECT_EQ(m.fs.read("C:\\Apps\\Vantrel\\README.md"), "readme");
    EXPECT_EQ(m.fs.read("C:\\Apps\\Vantrel\\config\\catalog.json"), "{}");
    // Reports carry the name as the archive spells it: the leading backslash of README.md is kept
    // here, though the file itself lands directly in the install folder.
    EXPECT_EQ(run.calls, (std::vector<Call>{{0, 3, "Vantrel.exe"},
                                            {1, 3, "\\README.md"},
                                            {2, 3, "config\\catalog.json"},
                                            {3, 3, ""}}));
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel\\Vantrel.exe.new"));
}

TEST(Extraction, SkipsUnsafeNamesButReportsThem) {
    FakeMachine m;
    auto bytes = ZipBuilder()
                     .add("..\\evil.txt", "x")
                     .add("a/../b.txt", "x")
                     .add("notes..txt", "x")
                     .add("/", "x")
                     .add("/README.md", "ok")
                     .build();
    auto run = extractInto(m, bytes, "C:\\Apps\\Vantrel");
    ASSERT_FALSE(run.result.error);
    // Five entries and the final report. A skipped name still counts as progress, so done reaches
    // total even when only README.md is written.
    EXPECT_EQ(run.calls.size(), 6u);
    EXPECT_EQ(run.calls[0].name, "..\\evil.txt");
    EXPECT_EQ(m.fs.tree("C:\\Apps"), (std::vector<std::string>{"C:\\Apps\\Vantrel", "C:\\Apps\\Vantrel\\README.md"}));
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\evil.txt"));
    EXPECT_EQ(run.result.bytesInPlace, 2u);
}

TEST(Extraction, HostileNamesNeverLeaveTheInstallFolder) {
    FakeMachine m;
    // Gives the machine a second drive, so that a name beginning with D: has somewhere to escape
    // to and the check of that drive's tree below means something.
    m.drives.add('D', 3, 1);
    ZipBuilder b;
    const char* names[] = {"C:/evil.txt",         "D:\\evil.txt",       "\\\\server\\share\\x.txt", "//server/share/y.txt",
                           "a:stream.txt",        "CON",                 "NUL.txt",                  "trailing. ",
                           "..",                  "dir/..",              "\\..\\up.txt",             "x/../../../../up.txt"};
    for (const char* name : names) b.add(name, "x");
    b.add(std::string(300, 'n'), "long");
    auto run = extractInto(m, b.build(), "C:\\Apps\\Vantrel");
    ASSERT_FALSE(run.result.error);
    // Twelve names, the one of 300 characters and the final report make 14. None of them may fail
    // the run.
    EXPECT_EQ(run.calls.size(), std::size(names) + 2);
    for (const std::string& path : m.fs.tree("C:\\")) {
        if (path.starts_with("C:\\Users")) continue;  // the machine's own folders
        EXPECT_TRUE(path == "C:\\Apps" || path.starts_with("C:\\Apps\\Vantrel")) << path;
    }
    EXPECT_TRUE(m.fs.tree("D:\\").empty());
    EXPECT_FALSE(m.fs.exists("C:\\Apps\\Vantrel\\C:\\evil.txt")) << "a colon names a drive or a stream: skipped";
    // Leading separators are dropped, so a network path becomes an ordinary relative one under the
    // install folder.
    EXPECT_TRUE(m.fs.exists("C:\\Apps\\Vantrel\\server\\share\\x.txt"));
}

TEST(Extraction, SparesExistingUserFilesOnly) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\config\\settings.env", "mine");
    m.fs.addFile("C:\\V\\data\\chats\\1.json", "chat");
    auto bytes = ZipBuilder()
                     .add("config\\settings.env", "defaults")
                     .add("config\\custom_models.json", "[]")
                     .add("data\\chats\\1.json", "shipped")
                     .build();
    auto run = extractInto(m, bytes, "C:\\V");
    ASSERT_FALSE(run.result.error);
    EXPECT_EQ(m.fs.read("C:\\V\\config\\settings.env"), "mine");
    EXPECT_EQ(m.fs.read("C:\\V\\data\\chats\\1.json"), "chat");
    EXPECT_EQ(m.fs.read("C:\\V\\config\\custom_models.json"), "[]") << "a missing user file is written";
    // Just the two bytes of "[]" count; the 8 of "defaults" and the 7 of "shipped" were never put
    // in place.
    EXPECT_EQ(run.result.bytesInPlace, 2u) << "spared files add nothing";
}

// A default goes where the user has nothing, and its temporary name never
// truncates or replaces a file the install did not create: in the user's
// folders a name ending in ".new" may well be the user's own.
TEST(Extraction, AUsersDefaultNeverTakesAUsersFileForItsTemporary) {
    struct Case {
        const char* name;
        std::vector<std::string> usersFiles;  // besides data\models\index.json
        const char* temporary;                // the one the default went through
    };
    // The temporary is NAME.new, and while that is taken a number goes before the ending:
    // index.json.1.new, then index.json.2.new. Each case blocks one more name than the case before
    // it.
    const Case cases[] = {
        {"nothing in the way", {}, "C:\\V\\data\\models\\index.json.new"},
        {"the user's index.json.new", {"index.json.new"}, "C:\\V\\data\\models\\index.json.1.new"},
        {"two of them", {"index.json.new", "index.json.1.new"}, "C:\\V\\data\\models\\index.json.2.new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        for (const std::string& name : c.usersFiles) m.fs.addFile("C:\\V\\data\\models\\" + name, "mine: " + name);
        auto bytes = ZipBuilder().add("data\\models\\index.json", "default").add("config\\settings.env", "s").build();
        auto run = extractInto(m, bytes, "C:\\V");
        ASSERT_FALSE(run.result.error) << run.result.error->text;
        EXPECT_EQ(m.fs.read("C:\\V\\data\\models\\index.json"), "default");
        for (const std::string& name : c.usersFiles)
            EXPECT_EQ(m.fs.read("C:\\V\\data\\models\\" + name), "mine: " + name);
        EXPECT_EQ(m.fs.tree("C:\\V\\data\\models").size(), c.usersFiles.size() + 1) << "no temporary stays";
        // The files left at the end can't tell which temporary was used, so the fake's log of
        // created paths is searched for it.
        EXPECT_NE(std::find(m.fs.created.begin(), m.fs.created.end(), c.temporary), m.fs.created.end());
    }
}

// The user's file may appear while the default is being written: it wins.
TEST(Extraction, AUsersFileThatAppearsMeanwhileWinsOverTheDefault) {
    FakeMachine m;
    // The user's file turns up just as the temporary is being created, when the default is already
    // on its way. Moving the temporary into place must therefore not replace what it finds there,
    // however free the name was earlier.
    m.fs.beforeCreate = [&](const std::string& path) {
        if (path.ends_with("settings.env.new")) m.fs.addFile("C:\\V\\config\\settings.env", "mine");
    };
    auto bytes = ZipBuilder().add("config\\settings.env", "default").build();
    auto run = extractInto(m, bytes, "C:\\V");
    ASSERT_FALSE(run.result.error) << run.result.error->text;
    EXPECT_EQ(m.fs.read("C:\\V\\config\\settings.env"), "mine");
    // One path in the tree means that the losing temporary was removed as well.
    EXPECT_EQ(m.fs.tree("C:\\V\\config"), std::vector<std::string>{"C:\\V\\config\\settings.env"});
}

TEST(Extraction, FolderEntriesCreateFoldersOnly) {
    FakeMachine m;
    // This name has no trailing slash; only the DOS directory attribute, 0x10, marks it as a
    // folder. The entry "tools/" beside it covers the other way of marking one.
    TestEntry dosFolder;
    dosFolder.name = "cache";
    dosFolder.externalAttributes = 0x10;
    auto bytes = ZipBuilder().add("tools/", "").add(dosFolder).build();
    auto run = extractInto(m, bytes, "C:\\V");
    ASSERT_FALSE(run.result.error);
    EXPECT_TRUE(m.fs.stat("C:\\V\\tools")->isFolder);
    EXPECT_TRUE(m.fs.stat("C:\\V\\cache")->isFolder);
    EXPECT_EQ(run.result.bytesInPlace, 0u);
    EXPECT_EQ(run.calls.size(), 3u);
}

TEST(Extraction, EmptyArchiveReportsOnce) {
    FakeMachine m;
    auto run = extractInto(m, ZipBuilder().build(), "C:\\V");
    EXPECT_FALSE(run.result.error);
    // With no entries done equals total from the start, and the final report is still made, so a
    // caller waiting for it is not left hanging.
    EXPECT_EQ(run.calls, (std::vector<Call>{{0, 0, ""}}));
}

TEST(Extraction, LockedTargetFailsAfterTenAttemptsAndKeepsTheOldFile) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\Vantrel.exe", "old");
    // Locks only the existing target. The temporary beside it can still be written, so the run
    // fails at the move and not while writing.
    m.fs.node("C:\\V\\Vantrel.exe")->locked = true;
    auto run = extractInto(m, ZipBuilder().add("README.md", "r").add("Vantrel.exe", "new").add("z", "z").build(),
                           "C:\\V");
    ASSERT_TRUE(run.result.error);
    EXPECT_TRUE(run.result.error->text.starts_with("Vantrel.exe: ")) << run.result.error->text;
    EXPECT_EQ(m.clock.sleeps, std::vector<uint32_t>(10, 500)) << "a pause after every attempt, the tenth too";
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), "old");
    // Differs from a corrupt entry, whose temporary is deleted: here the content is complete and
    // only the move was refused.
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe.new"), "new") << "the complete copy waits beside it";
    EXPECT_EQ(run.calls.back().name, "Vantrel.exe") << "no final report after a failure";
    EXPECT_FALSE(m.fs.exists("C:\\V\\z"));
}

TEST(Extraction, TargetThatUnlocksIsWrittenOnALaterAttempt) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\Vantrel.exe", "old");
    m.fs.node("C:\\V\\Vantrel.exe")->locked = true;
    m.clock.onSleep = [&] {
        // The pause in progress is already in sleeps, so the lock goes during the third pause:
        // attempts one to three fail and the fourth succeeds, with no further pause.
        if (m.clock.sleeps.size() == 3) m.fs.node("C:\\V\\Vantrel.exe")->locked = false;
    };
    auto run = extractInto(m, ZipBuilder().add("Vantrel.exe", "new").build(), "C:\\V");
    EXPECT_FALSE(run.result.error);
    EXPECT_EQ(m.clock.sleeps.size(), 3u);
    EXPECT_EQ(m.fs.read("C:\\V\\Vantrel.exe"), "new");
}

TEST(Extraction, CorruptEntryNeverReplacesTheTarget) {
    FakeMachine m;
    m.fs.addFile("C:\\V\\README.md", "old");
    TestEntry bad;
    bad.name = "README.md";
    bad.data = "new content";
    // Records a CRC-32 that does not match the data, so the entry opens and reads normally and
    // fails only when its content is checked.
    bad.crcOverride = 1;
    auto run = extractInto(m, ZipBuilder().add(bad).build(), "C:\\V");
    ASSERT_TRUE(run.result.error);
    EXPECT_EQ(run.result.error->text, "README.md: неверная контрольная сумма CRC-32");
    EXPECT_EQ(m.fs.read("C:\\V\\README.md"), "old");
    EXPECT_FALSE(m.fs.exists("C:\\V\\README.md.new")) << "the temporary file is deleted";
}

TEST(Extraction, LargeEntriesAreWrittenWholeOrNotAtAll) {
    // Many buffers long: the CRC-32 is only known to be wrong at the very end.
    std::string big(3 * 1024 * 1024 + 11, '\0');
    // The i / 1000 term keeps the bytes from repeating every 256, so a buffer written twice or in
    // the wrong place is noticed: byte 0 is 0, while byte 65536 is 65.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7 + i / 1000) & 0xFF);
    TestEntry bad;
    bad.name = "models/broken.bin";
    bad.data = big;
    bad.crcOverride = 1;
    FakeMachine m;
    m.fs.addFile("C:\\V\\models\\broken.bin", "old");
    auto run = extractInto(m, ZipBuilder().add("models/big.bin", big).add(bad).build(), "C:\\V");
    ASSERT_TRUE(run.result.error);
    EXPECT_EQ(run.result.error->text, "models/broken.bin: неверная контрольная сумма CRC-32");
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print three megabytes of binary data.
    EXPECT_TRUE(m.fs.read("C:\\V\\models\\big.bin") == big);
    EXPECT_EQ(m.fs.read("C:\\V\\models\\broken.bin"), "old");
    EXPECT_FALSE(m.fs.exists("C:\\V\\models\\broken.bin.new"));
}

TEST(Extraction, ManySmallFilesAmongLargeOnesAllArriveAndAFailureStopsTheRest) {
    ZipBuilder zip;
    // Just over the limit for prefetched entries, so these files take the other path from the
    // archive to the disk than the small ones around them.
    std::string big(EntryPrefetch::kMaxEntrySize + 5, 'x');
    std::vector<std::string> archiveOrder;  // a large entry takes longer: the next small ones are written first
    // Makes 204 files: 200 small ones of 0 to 7363 bytes in folders p0 to p3, and a large one
    // after i = 0, 60, 120 and 180. archiveOrder lists their paths in the same order as the
    // entries and leaves out the two added after the loop.
    for (int i = 0; i < 200; ++i) {
        zip.add("lib/p" + std::to_string(i / 50) + "/f" + std::to_string(i) + ".dat", std::string(size_t(i) * 37, char('a' + i % 26)));
        archiveOrder.push_back("C:\\V\\lib\\p" + std::to_string(i / 50) + "\\f" + std::to_string(i) + ".dat");
        if (i % 60 == 0) {
            zip.add("models/m" + std::to_string(i) + ".bin", big);
            archiveOrder.push_back("C:\\V\\models\\m" + std::to_string(i) + ".bin");
        }
    }
    TestEntry bad;
    bad.name = "lib/zz/bad.dat";
    bad.data = "broken";
    bad.crcOverride = 3;
    zip.add(bad).add("lib/zz/after.dat", "never");
    FakeMachine m;
    // An update: every file is there already, with other content, and is replaced through NAME.new.
    for (const std::string& path : archiveOrder) m.fs.addFile(path, "an older release's file");
    auto run = extractInto(m, zip.build(), "C:\\V");
    ASSERT_TRUE(run.result.error);
    EXPECT_EQ(run.result.error->text, "lib/zz/bad.dat: неверная контрольная сумма CRC-32");
    EXPECT_EQ(m.clock.sleeps.size(), 10u) << "the failing entry is tried ten times, as always";
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(m.fs.read("C:\\V\\lib\\p" + std::to_string(i / 50) + "\\f" + std::to_string(i) + ".dat"),
                  std::string(size_t(i) * 37, char('a' + i % 26)));
    EXPECT_TRUE(m.fs.read("C:\\V\\models\\m180.bin") == big);
    EXPECT_FALSE(m.fs.exists("C:\\V\\lib\\zz\\bad.dat"));
    EXPECT_FALSE(m.fs.exists("C:\\V\\lib\\zz\\after.dat"));
    EXPECT_FALSE(m.fs.exists("C:\\V\\lib\\zz\\after.dat.new")) << "written ahead, then removed again";
    EXPECT_EQ(run.calls.back().name, "lib/zz/bad.dat") << "progress stops at the failing entry";
    EXPECT_EQ(m.fs.replaced, archiveOrder) << "files are moved into place strictly in archive order";
}

TEST(CopyFile, ReplacesThroughNewAndKeepsAPartialCopyOnFailure) {
    FakeMachine m;
    m.fs.addFile("C:\\a.exe", "program");
    m.fs.addFile("C:\\V\\uninstall.exe", "old");
    // copyFile returns an error or nothing, so false means that the copy succeeded.
    EXPECT_FALSE(copyFile(m.fs, "C:\\a.exe", "C:\\V\\uninstall.exe"));
    EXPECT_EQ(m.fs.read("C:\\V\\uninstall.exe"), "program");
    EXPECT_EQ(m.fs.replaced.back(), "C:\\V\\uninstall.exe");
    EXPECT_TRUE(copyFile(m.fs, "C:\\missing.exe", "C:\\V\\x.exe").has_value());
}

TEST(Extraction, UserFilesSurviveNamesWindowsReadsDifferently) {
    FakeMachine m;
    const std::string dir = "C:\\V";
    // The user's files and their aliases must be there before the run, since the misleading names
    // have to meet them on the disk.
    testing::addUserFilesWithAliases(m.fs, dir);
    ZipBuilder b;
    b.add("Vantrel.exe", "exe");
    for (const std::string& name : kMisleadingNames) b.add(name, "shipped");
    auto run = extractInto(m, b.build(), dir);
    ASSERT_FALSE(run.result.error) << run.result.error->text;
    EXPECT_EQ(run.calls.size(), std::size(kMisleadingNames) + 2) << "skipped names are reported too";
    testing::expectUserFilesUnchanged(m.fs, dir);
    EXPECT_EQ(run.result.bytesInPlace, 3u) << "only Vantrel.exe was written";
}

// A name and the same name plus ".new": every file is written as NAME.new
// first, so the two meet. Whichever writer thread comes first, the outcome is
// the one of a run of one file at a time.
TEST(Extraction, ANameAndItsWritingNameInstallTheSameWhateverThreadComesFirst) {
    // Entry order decides the outcome. With x.txt.new first, it is installed through
    // x.txt.new.new; then x.txt is written through x.txt.new, overwriting that entry, and moved
    // away, so only x.txt remains. With x.txt first, its temporary has already been moved when the
    // entry named .new is put in place, so both remain.
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string heldBack;  // the create a writer is held on, so the other thread comes first
        std::map<std::string, std::string> after;  // "" = absent
        std::map<std::string, std::string> before = {};  // installed already
    } cases[] = {
        {{{"notes\\x.txt.new", "the entry named .new"}, {"notes\\x.txt", "plain"}},
         "C:\\V\\notes\\x.txt.new.new",
         {{"C:\\V\\notes\\x.txt", "plain"}, {"C:\\V\\notes\\x.txt.new", ""}, {"C:\\V\\notes\\x.txt.new.new", ""}}},
        {{{"notes\\X.TXT.NEW", "the entry named .new"}, {"notes\\x.txt", "plain"}, {"z.txt", "z"}},
         "C:\\V\\notes\\X.TXT.NEW.new",
         {{"C:\\V\\notes\\x.txt", "plain"}, {"C:\\V\\notes\\x.txt.new", ""}, {"C:\\V\\z.txt", "z"}}},
        {{{"notes\\x.txt", "plain"}, {"notes\\x.txt.new", "the entry named .new"}},
         "C:\\V\\notes\\x.txt.new",
         {{"C:\\V\\notes\\x.txt", "plain"}, {"C:\\V\\notes\\x.txt.new", "the entry named .new"}}},
        // Over an installed x.txt, written through x.txt.new: the entry of
        // that name waits until x.txt is in place.
        {{{"notes\\x.txt", "plain"}, {"notes\\x.txt.new", "the entry named .new"}},
         "C:\\V\\notes\\x.txt.new",
         {{"C:\\V\\notes\\x.txt", "plain"}, {"C:\\V\\notes\\x.txt.new", "the entry named .new"}},
         {{"C:\\V\\notes\\x.txt", "installed"}}},
    };
    for (auto& c : cases) {
        FakeMachine m;
        for (auto& [path, data] : c.before) m.fs.addFile(path, data);
        // Atomic because two writer threads may be in the hook at once. exchange gives false to
        // the first caller alone, and it is reached only when the path matches, so other creates
        // don't use up the one delay.
        std::atomic<bool> held{false};  // the first create of that name only
        m.fs.beforeCreate = [&](const std::string& path) {
            if (path == c.heldBack && !held.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        ZipBuilder zip;
        for (auto& [name, data] : c.entries) zip.add(name, data);
        auto run = extractInto(m, zip.build(), "C:\\V");
        SCOPED_TRACE(c.entries.front().first);
        ASSERT_FALSE(run.result.error) << run.result.error->text;
        for (auto& [path, data] : c.after) {
            // An empty string means that the path must not exist, so this table can't ask for an
            // empty file.
            if (data.empty())
                EXPECT_FALSE(m.fs.exists(path)) << path;
            else
                EXPECT_EQ(m.fs.read(path), data) << path;
        }
    }
}

// After a failure the folder holds what a run of one file at a time leaves:
// the files and folders up to the failing one, nothing made for later entries.
TEST(Extraction, AFailureLeavesNoFolderMadeForALaterEntry) {
    TestEntry bad;
    bad.name = "lib/zz/bad.dat";
    bad.data = "broken";
    bad.crcOverride = 3;
    ZipBuilder zip;
    zip.add("lib/early/a.dat", "a").add(bad);
    // Small entries in folders of their own, which writers can start on before the failure is
    // known. Each one makes three levels, so a clean-up that removed only the files would leave
    // folders in the tree below.
    for (int i = 0; i < 20; ++i) zip.add("later/p" + std::to_string(i) + "/deep/f.dat", "never");
    zip.add("cache/", "").add("kept/x.dat", "never");
    FakeMachine m;
    // This folder is older than the run and also the target of a later entry. Undoing that entry
    // must take neither the folder nor the user's file in it.
    m.fs.addFile("C:\\V\\kept\\mine.txt", "the user's");
    auto run = extractInto(m, zip.build(), "C:\\V");
    ASSERT_TRUE(run.result.error);
    // lib\zz stays, empty: the failing entry needed it, so a run of one file at a time would have
    // made it too.
    EXPECT_EQ(m.fs.tree("C:\\V"),
              (std::vector<std::string>{"C:\\V\\kept", "C:\\V\\kept\\mine.txt", "C:\\V\\lib", "C:\\V\\lib\\early",
                                        "C:\\V\\lib\\early\\a.dat", "C:\\V\\lib\\zz"}));
}

// Reports in entry order, one at a time, whichever thread makes them; a
// report is never made for an entry after a failed file.
TEST(Extraction, ProgressComesInOrderOneAtATimeAndStopsAtAFailure) {
    TestEntry bad;
    bad.name = "bad.dat";
    bad.data = "broken";
    bad.crcOverride = 3;
    // Each case puts entries that write nothing, spared or skipped, next to ones that do. Having
    // no file to wait for, such an entry could be reported too early, ahead of a file still being
    // written or after one that failed.
    struct Case {
        const char* what;
        std::vector<TestEntry> entries;
        std::vector<std::string> reported;  // names in order; "" is the final report
    } cases[] = {
        {"a spared user file and a skipped name among written ones",
         {{"a.txt", "a"}, {"config\\settings.env", "defaults"}, {"..\\evil.txt", "x"}, {"b.txt", "b"}},
         {"a.txt", "config\\settings.env", "..\\evil.txt", "b.txt", ""}},
        {"a skipped name first and last",
         {{"CON:", "x"}, {"a.txt", "a"}, {"data.", "x"}},
         {"CON:", "a.txt", "data.", ""}},
        {"a spared entry right after a failed file",
         {{"a.txt", "a"}, bad, {"config\\settings.env", "defaults"}, {"c.txt", "c"}},
         {"a.txt", "bad.dat"}},
        {"a skipped name right after a failed file",
         {{"a.txt", "a"}, bad, {"..\\evil.txt", "x"}, {"c.txt", "c"}},
         {"a.txt", "bad.dat"}},
    };
    for (auto& c : cases) {
        FakeMachine m;
        // Being there already is what makes the settings.env entry a spared one in these cases.
        m.fs.addFile("C:\\V\\config\\settings.env", "mine");
        ZipBuilder zip;
        for (auto& e : c.entries) zip.add(e);
        auto bytes = zip.build();
        auto archive = ZipArchive::open(bytes);
        ASSERT_TRUE(archive);
        std::vector<std::string> reported;
        std::atomic<int> inside{0};
        bool overlapped = false;
        extractAll(m.os, *archive, m.folder("C:\\V"), [&](int64_t done, int64_t total, const std::string& name) {
            // inside counts the callbacks now running. fetch_add returns the count before this
            // one, so anything but 0 means that another report has not finished.
            if (inside.fetch_add(1) != 0) overlapped = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // long enough for another to overlap
            EXPECT_EQ(total, int64_t(c.entries.size()));
            // A named report carries the number of reports before it, 0 for the first; the final
            // one, with no name, carries the total.
            EXPECT_EQ(done, name.empty() ? total : int64_t(reported.size())) << c.what;
            reported.push_back(name);
            inside.fetch_sub(1);
        });
        EXPECT_EQ(reported, c.reported) << c.what;
        EXPECT_FALSE(overlapped) << c.what;
    }
}

// A retry writes NAME.new afresh: a writing file that a scanner holds for a
// moment is made again on the next attempt, not given up.
TEST(Extraction, EachAttemptWritesTheFileAfresh) {
    // failingCreates is the attempt after which the temporary's name is freed, in the pause that
    // follows. With 9, the tenth and last attempt succeeds; with 10, the name is freed only after
    // the last attempt, so the old file stays and z.txt is never installed.
    struct Case {
        size_t failingCreates;
        bool installs;
    } cases[] = {{1, true}, {2, true}, {9, true}, {10, false}};
    for (auto& c : cases) {
        FakeMachine m;
        m.fs.addFile("C:\\V\\README.md", "old");
        m.fs.failCreate.insert(testing::FakeFileSystem::key("C:\\V\\README.md.new"));
        m.clock.onSleep = [&] {
            if (m.clock.sleeps.size() == c.failingCreates) m.fs.failCreate.clear();
        };
        auto run = extractInto(m, ZipBuilder().add("README.md", "new").add("z.txt", "z").build(), "C:\\V");
        SCOPED_TRACE(c.failingCreates);
        EXPECT_EQ(!run.result.error, c.installs);
        EXPECT_EQ(m.fs.read("C:\\V\\README.md"), c.installs ? "new" : "old");
        // Each failed attempt is followed by one pause and the successful one by none, so an
        // install after two failures shows two pauses.
        EXPECT_EQ(m.clock.sleeps.size(), c.installs ? c.failingCreates : 10u);
        EXPECT_EQ(m.fs.exists("C:\\V\\z.txt"), c.installs);
        EXPECT_FALSE(m.fs.exists("C:\\V\\README.md.new"));
    }
}

// An 8.3 alias whose long name lies outside the folder being written (a link
// on the way) is never written through.
TEST(Extraction, AnAliasReachingOutsideTheFolderIsNeverWrittenThrough) {
    FakeMachine m;
    m.fs.addFile("C:\\Elsewhere\\notes.txt", "not the installation's");
    m.fs.addFolder("C:\\V");
    // The alias lies inside the install folder but leads out of it, so looking at the entry's name
    // alone would not show where the write ends up.
    m.fs.addAlias("C:\\V\\OUTSID~1", "C:\\Elsewhere");
    auto run = extractInto(m, ZipBuilder().add("OUTSID~1\\notes.txt", "shipped").add("a.txt", "a").build(), "C:\\V");
    ASSERT_FALSE(run.result.error) << run.result.error->text;
    EXPECT_EQ(m.fs.read("C:\\Elsewhere\\notes.txt"), "not the installation's");
    EXPECT_EQ(m.fs.read("C:\\V\\a.txt"), "a");
    EXPECT_EQ(run.calls.size(), 3u) << "the skipped entry is reported like any other";
}

// An alias whose long name no rule can read (a name the archive could not
// carry) belongs to the user as much as their settings do.
TEST(Extraction, AnAliasOfANameNoRuleAcceptsIsLeftAlone) {
    FakeMachine m;
    // Two dots in a row make a name the archive rules refuse, as with notes..txt in
    // SkipsUnsafeNamesButReportsThem. The entry itself has an acceptable name; only its long form
    // does not.
    m.fs.addFile("C:\\V\\my..notes.txt", "the user's notes");
    m.fs.addAlias("C:\\V\\MYNOTE~1.TXT", "C:\\V\\my..notes.txt");
    auto run = extractInto(m, ZipBuilder().add("MYNOTE~1.TXT", "shipped").add("a.txt", "a").build(), "C:\\V");
    ASSERT_FALSE(run.result.error) << run.result.error->text;
    EXPECT_EQ(m.fs.read("C:\\V\\my..notes.txt"), "the user's notes");
    EXPECT_EQ(m.fs.read("C:\\V\\a.txt"), "a");
}

// A default that cannot be moved onto its free name is a failure like any
// other file's, and leaves none of its temporaries among the user's files.
TEST(Extraction, ADefaultThatCannotBeMovedIntoPlaceFails) {
    FakeMachine m;
    // Refuses the move onto this path alone. The name is free and the temporary can be written, so
    // the failure comes at the last step.
    m.fs.failMoveTo.insert(testing::FakeFileSystem::key("C:\\V\\config\\settings.env"));
    auto run = extractInto(m, ZipBuilder().add("Vantrel.exe", "exe").add("config\\settings.env", "defaults").build(),
                           "C:\\V");
    ASSERT_TRUE(run.result.error);
    // rfind from position 0 tests for a prefix. The message spells the name with a forward slash,
    // although the entry was added with a backslash.
    EXPECT_EQ(run.result.error->text.rfind("config/settings.env: ", 0), 0u) << run.result.error->text;
    // Unlike the locked Vantrel.exe, whose finished copy stays beside it, a default leaves nothing
    // behind in the user's folder.
    EXPECT_EQ(m.fs.tree("C:\\V\\config"), std::vector<std::string>{}) << "no default, no temporary";
    EXPECT_EQ(m.clock.sleeps.size(), 10u) << "retried as every file is";
}

}  // namespace
}  // namespace vantrel
