// The Win32 layer under Wine: does the real system do what the portable logic assumes?
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/winpath.h"
#include "no_progress.h"
#include "uninstall_archive.h"
#include "install/apply/dropped_files.h"
#include "install/apply/extraction.h"
#include "install/apply/file_copy.h"
#include "install/apply/removal.h"
#include "install/detect/location.h"
#include "install/detect/processes.h"
#include "install/detect/release_lists.h"
#include "install/registration/shortcuts.h"
#include "install/rules/names.h"
#include "install/rules/setup_copies.h"
#include "os/win32/wide.h"
#include "os/win32/win32_platform.h"
#include "resolved_folder.h"
#include "unicode_case.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using win32::narrow;
using win32::wide;

// A real machine whose clock only counts pauses, so retries cost no time.
class CountingClock : public Clock {
public:
    // The pauses asked for, in order, so that a test can check both how many there were and how
    // long each would have lasted.
    std::vector<uint32_t> sleeps;
    void sleepMs(uint32_t ms) override { sleeps.push_back(ms); }
    // The same day on every run, whatever the machine's own date.
    std::string localDate() override { return "20261215"; }
};

class Win32Test : public ::testing::Test {
protected:
    void SetUp() override {
        // A test run once more under another time zone (TZ) gets a folder of its own.
        const char* zone = std::getenv("TZ");
        dir = winpath::join({real.platform().self.tempFolder(),
                             std::string("vantrel-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 (zone ? std::string("-") + zone : std::string())});
        fs.removeAll(dir);
        ASSERT_FALSE(fs.makeFolders(dir));
    }
    void TearDown() override { fs.removeAll(dir); }

    // Makes the parent folders as well, so a test can write at any depth in one call. An existing
    // file is replaced.
    void write(const std::string& path, const std::string& data) {
        fs.makeFolders(winpath::parent(path));
        auto out = fs.create(path);
        // A failed assertion leaves this helper but not the test that called it, which goes on to
        // its next check.
        ASSERT_TRUE(out);
        (*out)->write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        (*out)->close();
    }
    // A file that cannot be opened gives a marker in place of its content, so that a comparison
    // fails readably and a missing file is not taken for an empty one.
    std::string read(const std::string& path) {
        auto in = fs.openRead(path);
        if (!in) return "<missing>";
        std::string data;
        uint8_t buffer[4096];
        // The loop ends on a read error as well as at the end of the file, which is a successful
        // read of 0 bytes. In both cases the bytes gathered so far are returned.
        while (auto n = (*in)->read(buffer, sizeof buffer)) {
            if (*n == 0) break;
            data.append(reinterpret_cast<char*>(buffer), *n);
        }
        return data;
    }

    // Members are constructed in the order written: fs and os take their parts from this object,
    // and os also takes clock, so both must stand before it.
    win32::Win32Platform real;
    FileSystem& fs = real.platform().fs;
    CountingClock clock;
    Platform os{real.platform().fs,        real.platform().drives, real.platform().registry,
                real.platform().env,       clock,                  real.platform().processes,
                real.platform().self,      real.platform().shell,  real.platform().session,
                real.platform().images};
    std::string dir;
};

TEST_F(Win32Test, ExistenceAndFreeSpace) {
    write(dir + "\\file.txt", "x");
    EXPECT_TRUE(fileExists(fs, dir + "\\file.txt"));
    // A folder counts as existing too, not just a file.
    EXPECT_TRUE(fileExists(fs, dir));
    EXPECT_FALSE(fileExists(fs, dir + "\\missing"));
    uint64_t free = freeBytes(os, "C:\\");
    EXPECT_GT(free, 0u);
    EXPECT_GT(freeBytes(os, dir + "\\not\\yet\\made"), 0u) << "measured at the nearest existing folder";
    // Relies on the machine having no drive Q. With no existing folder to measure at, the answer
    // is 0 and not an error.
    EXPECT_EQ(freeBytes(os, "Q:\\Nowhere"), 0u);
}

TEST_F(Win32Test, ExtractAndCopyReplaceThroughNew) {
    auto bytes = testing::ZipBuilder().add("Vantrel.exe", std::string(300000, 'n')).build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    std::string target = dir + "\\Vantrel.exe";
    write(target, "old");
    // An entry written as the extraction writes one too large for its prefetch: streamed through NAME.new.
    EXPECT_FALSE(writeThroughNew(fs, target, [&](OutputFile& out) -> Status {
        auto reader = zip->openEntry(zip->entries()[0]);
        if (!reader) return reader.error();
        return pump(**reader, out);
    }));
    EXPECT_EQ(read(target), std::string(300000, 'n'));
    EXPECT_FALSE(fileExists(fs, target + ".new"));

    write(dir + "\\src.bin", "copy me");
    write(target + ".new", std::string(400000, 'x'));  // left by an earlier failed attempt: truncated, not kept
    EXPECT_FALSE(copyFile(fs, dir + "\\src.bin", target));
    EXPECT_EQ(read(target), "copy me");
    EXPECT_FALSE(fileExists(fs, target + ".new"));
}

// The time an install gives each file reads back through the folder's
// listing exactly as the next update compares it, in any time zone of the
// installing process: ctest runs this test once more under each of two zones
// (TZ), and EXPECTED_BIAS, when set, shows that the zone has taken.
TEST_F(Win32Test, TheTimeAnInstallGivesReadsBackThroughTheListing) {
    if (const char* bias = std::getenv("EXPECTED_BIAS")) {
        TIME_ZONE_INFORMATION zone;
        ::GetTimeZoneInformation(&zone);
        ASSERT_EQ(zone.Bias, std::atol(bias)) << "the process runs in the zone the test is meant for";
    }
    constexpr uint16_t kJuly = (46 << 9) | (7 << 5) | 1, kHalfPastNoon = (12 << 11) | (30 << 5) | 5;
    constexpr uint64_t kJulyFileTime = (1782909010ull + 11644473600ull) * 10000000ull;
    constexpr uint64_t kJanuaryFileTime = (1767225600ull + 11644473600ull) * 10000000ull;
    auto entry = [&](const char* name, std::optional<uint32_t> utc) {
        testing::TestEntry e;
        e.name = name;
        e.data = std::string(5000, name[0]);
        e.dosDate = kJuly;
        e.dosTime = kHalfPastNoon;
        e.utcSeconds = utc;
        return e;
    };
    // Written new, and written over an existing file through NAME.new.
    auto bytes = testing::ZipBuilder()
                     .add(entry("dos.txt", std::nullopt))
                     .add(entry("utc.txt", 1767225600))
                     .add(entry("replaced.txt", std::nullopt))
                     .build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    write(dir + "\\replaced.txt", "an older file of another size");
    auto result = extractAll(os, *zip, testing::resolvedFolder(os, dir), testing::ignoreProgress);
    ASSERT_FALSE(result.error) << result.error->text;
    auto listing = fs.list(dir);
    ASSERT_TRUE(listing);
    const std::map<std::string, uint64_t> expected = {
        {"dos.txt", kJulyFileTime}, {"utc.txt", kJanuaryFileTime}, {"replaced.txt", kJulyFileTime}};
    for (const ZipEntry& e : zip->entries()) {
        SCOPED_TRACE(e.storedName);
        EXPECT_EQ(e.lastWriteTime, expected.at(e.storedName)) << "the entry's time, the same in every zone";
        auto listed = std::find_if(listing->begin(), listing->end(),
                                   [&](const FolderEntry& f) { return f.name == e.storedName; });
        ASSERT_NE(listed, listing->end());
        EXPECT_EQ(listed->info.lastWriteTime, e.lastWriteTime) << "as the listing reads it back";
        EXPECT_EQ(fs.stat(dir + "\\" + e.storedName)->lastWriteTime, e.lastWriteTime);
        EXPECT_TRUE(unchangedByListing(listed->info, e, PreviousEntry{e.crc32, e.size, e.lastWriteTime}))
            << "an update of the same release leaves it alone on the listing";
    }
}

TEST_F(Win32Test, TargetHeldOpenFailsAllTenAttempts) {
    std::string target = dir + "\\Vantrel.exe";
    write(target, "old");
    HANDLE held = ::CreateFileW(wide(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto bytes = testing::ZipBuilder().add("Vantrel.exe", "new").build();
    auto zip = ZipArchive::open(bytes);
    auto result = extractAll(os, *zip, testing::resolvedFolder(os, dir), testing::ignoreProgress);
    ::CloseHandle(held);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->text.starts_with("Vantrel.exe: ")) << result.error->text;
    EXPECT_GT(result.error->text.size(), std::string("Vantrel.exe: ").size()) << "the system's message follows";
    EXPECT_EQ(result.error->text.find('\n'), std::string::npos);
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(10, 500));
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(read(target + ".new"), "new");
}

// Each hostile name alone: written inside the folder, or refused with an error
// that names the entry; never anything outside.
TEST_F(Win32Test, HostileNamesStayInsideOrFailNamingTheEntry) {
    const std::string outside = dir + "\\outside";
    const std::string inside = outside + "\\Vantrel";
    const std::string longName(300, 'n');
    const char* names[] = {"C:/evil1.txt", "C:evil2.txt", "\\\\?\\C:\\evil3.txt", "\\\\server\\share\\evil4.txt",
                           "a:stream.txt", "CON",         "NUL.txt",           "trailing. ",
                           "..\\evil5.txt", "sub\\..\\..\\evil6.txt", longName.c_str()};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        fs.removeAll(outside);
        ASSERT_FALSE(fs.makeFolders(inside));
        auto bytes = testing::ZipBuilder().add(name, "hostile").build();
        auto zip = ZipArchive::open(bytes);
        ASSERT_TRUE(zip);
        clock.sleeps.clear();
        auto result = extractAll(os, *zip, testing::resolvedFolder(os, inside), testing::ignoreProgress);
        if (result.error) {
            auto written = RelativeName::of(name);
            ASSERT_TRUE(written) << "a refused name is never written, so it cannot fail";
            std::string shown = written->text();
            std::replace(shown.begin(), shown.end(), '\\', '/');
            EXPECT_TRUE(result.error->text.starts_with(shown + ": ")) << result.error->text;
        }
        auto around = fs.list(outside);
        ASSERT_TRUE(around);
        ASSERT_EQ(around->size(), 1u) << "only the install folder beside it";
        EXPECT_FALSE(fileExists(fs, "C:\\evil1.txt"));
        EXPECT_FALSE(fileExists(fs, "C:\\evil3.txt"));
    }
}

// The names Windows reads as other names, on the real file system: the user's
// files stay byte for byte through an update and a keep-data removal.
TEST_F(Win32Test, NamesThatReachUserFilesOnDiskNeverTouchThem) {
    write(dir + "\\Vantrel.exe", "old exe");
    write(dir + "\\config\\settings.env", "mine");
    write(dir + "\\config\\custom_models.json", "my models");
    write(dir + "\\data\\chats\\1.json", "chat");
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_NE(::GetShortPathNameW(wide(dir + "\\config\\custom_models.json").c_str(), shortName, MAX_PATH), 0u);
    std::string alias = winpath::lastElement(narrow(shortName, wcslen(shortName)));
    ASSERT_NE(alias, "custom_models.json") << "the file system made no 8.3 alias";
    const std::string names[] = {std::string("config\\settings.env\0x", 21), "config\\settings.env.",
                                 "config\\settings.env ", "config.\\settings.env", "data.\\chats\\1.json",
                                 "config\\" + alias};
    // Windows itself reads each of them as the user's file: the rules exist for that.
    for (const std::string& name : {std::string("config\\settings.env."), "config\\" + alias})
        EXPECT_NE(::GetFileAttributesW(wide(dir + "\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    testing::ZipBuilder b;
    b.add("Vantrel.exe", "new exe");
    for (const std::string& name : names) b.add(name, "shipped");
    auto bytes = b.build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    auto result = extractAll(os, *zip, testing::resolvedFolder(os, dir), testing::ignoreProgress);
    ASSERT_FALSE(result.error) << result.error->text;
    EXPECT_EQ(read(dir + "\\Vantrel.exe"), "new exe");
    auto userFilesUnchanged = [&] {
        EXPECT_EQ(read(dir + "\\config\\settings.env"), "mine");
        EXPECT_EQ(read(dir + "\\config\\custom_models.json"), "my models");
        EXPECT_EQ(read(dir + "\\data\\chats\\1.json"), "chat");
    };
    userFilesUnchanged();
    EXPECT_FALSE(uninstall(os, bytes, testing::resolvedFolder(os, dir), true));
    userFilesUnchanged();
    EXPECT_FALSE(fileExists(fs, dir + "\\Vantrel.exe"));
}

// Python environments under runtime go deeper than 260 characters; Windows
// refuses such paths in the ordinary form (Wine does not), so every file call
// takes the extended-length form.
TEST_F(Win32Test, TreesDeeperThanThreeHundredCharactersInstallAndGo) {
    std::string deep = "runtime\\envs\\comfyui";
    while (deep.size() < 300) deep += "\\site-packages-" + std::to_string(deep.size());
    const std::string deepFile = deep + "\\__init__.py";
    auto bytes = testing::ZipBuilder().add("Vantrel.exe", "e").add("lib\\" + deepFile, "shipped").build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    auto result = extractAll(os, *zip, testing::resolvedFolder(os, dir), testing::ignoreProgress);
    ASSERT_FALSE(result.error) << result.error->text;
    ASSERT_GT((dir + "\\lib\\" + deepFile).size(), 300u);
    EXPECT_EQ(read(dir + "\\lib\\" + deepFile), "shipped");
    write(dir + "\\" + deepFile, "the user's environment");
    EXPECT_EQ(read(dir + "\\" + deepFile), "the user's environment");
    EXPECT_FALSE(uninstall(os, bytes, testing::resolvedFolder(os, dir), false));
    EXPECT_FALSE(fileExists(fs, dir)) << "everything went, the deep runtime included";
}

TEST_F(Win32Test, RemoveAllDeletesReadOnlyFilesAndReportsHeldOnes) {
    write(dir + "\\tree\\ro.txt", "r");
    ::SetFileAttributesW(wide(dir + "\\tree\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Windows refuses to delete a read-only file, so the attribute has to be cleared on the way.
    EXPECT_FALSE(fs.removeAll(dir + "\\tree"));
    EXPECT_FALSE(fileExists(fs, dir + "\\tree"));

    write(dir + "\\runtime\\a.txt", "a");
    write(dir + "\\runtime\\sub\\held.txt", "h");
    HANDLE held = ::CreateFileW(wide(dir + "\\runtime\\sub\\held.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // A file that cannot be deleted does not end the walk: the others still go, and the error is
    // returned at the end. The folders above the held file stay because they are not empty.
    auto err = fs.removeAll(dir + "\\runtime");
    ::CloseHandle(held);
    EXPECT_TRUE(err.has_value());
    EXPECT_FALSE(fileExists(fs, dir + "\\runtime\\a.txt")) << "the rest is removed";
    EXPECT_TRUE(fileExists(fs, dir + "\\runtime\\sub\\held.txt"));
    EXPECT_FALSE(fs.removeAll(dir + "\\missing")) << "a missing path counts as removed";
}

// Wine lets a rename over a read-only file and RemoveDirectoryW on a read-only
// folder through, NTFS refuses both: what matters here is that the attribute
// really goes, and comes back on whatever stays.
TEST_F(Win32Test, ReadOnlyIsClearedWhereWindowsNeedsItAndPutBackOnWhatStays) {
    // Asks Windows directly, so that the layer's own answer is not the only witness.
    auto attributes = [](const std::string& path) { return ::GetFileAttributesW(wide(path).c_str()); };
    write(dir + "\\shipped.txt", "old");
    ::SetFileAttributesW(wide(dir + "\\shipped.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(fs.stat(dir + "\\shipped.txt")->readOnly);
    EXPECT_FALSE(fs.setReadOnly(dir + "\\shipped.txt", false));
    EXPECT_EQ(attributes(dir + "\\shipped.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(fs.stat(dir + "\\shipped.txt")->readOnly);
    // Creating a file over a read-only one is refused, so this write depends on the attribute
    // having been cleared just before.
    write(dir + "\\shipped.txt", "new");
    EXPECT_EQ(read(dir + "\\shipped.txt"), "new");

    // The file inside is there to keep the folder from being empty, so that removing the folder
    // fails and its attribute has to be put back.
    write(dir + "\\icon\\desktop.ini", "[.ShellClassInfo]");
    ASSERT_FALSE(fs.setReadOnly(dir + "\\icon", true));
    EXPECT_NE(attributes(dir + "\\icon") & FILE_ATTRIBUTE_DIRECTORY, 0u) << "still a folder";
    // Wine 8 keeps no read-only attribute on a folder (NTFS does): the check
    // that it is put back can only run where it was kept.
    const bool folderKeepsIt = attributes(dir + "\\icon") & FILE_ATTRIBUTE_READONLY;
    EXPECT_TRUE(fs.removeOne(dir + "\\icon")) << "not empty";
    if (folderKeepsIt) EXPECT_NE(attributes(dir + "\\icon") & FILE_ATTRIBUTE_READONLY, 0u) << "a folder that stays keeps it";
    write(dir + "\\held\\x.txt", "x");
    fs.setReadOnly(dir + "\\held\\x.txt", true);
    // Held without sharing, so the deletion fails after the attribute was cleared for it.
    HANDLE held = ::CreateFileW(wide(dir + "\\held\\x.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(fs.removeOne(dir + "\\held\\x.txt")) << "held open";
    ::CloseHandle(held);
    EXPECT_NE(attributes(dir + "\\held\\x.txt") & FILE_ATTRIBUTE_READONLY, 0u) << "a file that stays keeps it";
    // The read-only folder can go once its one file is gone, which is the other half of the case
    // above.
    ASSERT_FALSE(fs.removeOne(dir + "\\icon\\desktop.ini"));
    EXPECT_FALSE(fs.removeOne(dir + "\\icon"));
    EXPECT_FALSE(fileExists(fs, dir + "\\icon"));

    // Read-only at both levels: the file has to be cleared to go, and then the folder around it.
    write(dir + "\\tree\\ro\\a.txt", "a");
    fs.setReadOnly(dir + "\\tree\\ro\\a.txt", true);
    fs.setReadOnly(dir + "\\tree\\ro", true);
    EXPECT_FALSE(fs.removeAll(dir + "\\tree"));
    EXPECT_FALSE(fileExists(fs, dir + "\\tree"));
}

// The installed uninstall.exe tells an update what the previous version
// shipped: its resources are read without running it, and the file can be
// replaced as soon as that is done.
TEST_F(Win32Test, AnInstalledSetupsPayloadIsReadWithoutRunningIt) {
    const std::string setup = narrow(VANTREL_SETUP_EXE_W);
    {
        // The image is open until the end of this block, and the payload is read through it.
        auto image = real.platform().images.open(setup);
        ASSERT_TRUE(image) << image.error().text;
        auto payload = (*image)->resource(kResourceRcData, "PAYLOAD");
        ASSERT_GT(payload.size(), 4u);
        // A zip archive begins with these two letters.
        EXPECT_EQ(std::string(payload.begin(), payload.begin() + 2), "PK");
        // "#1" is the way Windows writes the numeric id 1 where a resource's name is text.
        auto manifest = (*image)->resource(kResourceManifest, "#1");
        EXPECT_NE(std::string(manifest.begin(), manifest.end()).find("name=\"Kestrune.Setup\""), std::string::npos);
        // A resource that does not exist gives no bytes and is not an error.
        EXPECT_TRUE((*image)->resource(kResourceRcData, "NOTHING").empty());
    }
    const std::string installed = dir + "\\uninstall.exe";
    ASSERT_FALSE(copyFile(fs, setup, installed));
    auto files = listedFiles(os, testing::resolvedFolder(os, dir));
    ASSERT_TRUE(files);
    EXPECT_TRUE(std::any_of(files->begin(), files->end(),
                            [](const RelativeName& name) { return name.text() == "Vantrel.exe"; }));
    // Replacing the file works only if the listing above has closed it, which an update needs
    // before it puts the new uninstall.exe there.
    EXPECT_FALSE(copyFile(fs, setup, installed)) << "released again once read";

    // The first 65536 bytes of a real setup begin like a program but lack the rest. The second
    // content does not even begin like one.
    std::string head = read(setup).substr(0, 64 * 1024);
    for (const std::string& content : {head, std::string("not a program at all")}) {
        write(installed, content);
        // No list at all, which a caller can tell from a list without entries.
        EXPECT_FALSE(listedFiles(os, testing::resolvedFolder(os, dir))) << content.size() << " bytes";
    }
    fs.removeOne(installed);
    EXPECT_FALSE(listedFiles(os, testing::resolvedFolder(os, dir)));
    EXPECT_FALSE(real.platform().images.open(dir + "\\missing.exe"));
}

TEST_F(Win32Test, RegistryValuesRoundTrip) {
    const std::string key = "Software\\VantrelTests\\RoundTrip";
    {
        auto k = real.platform().registry.createKey(key);
        ASSERT_TRUE(k);
        (*k)->setString("InstallLocation", "C:\\Программы\\Vantrel");
        (*k)->setDword("EstimatedSize", 8523);
    }
    EXPECT_EQ(real.platform().registry.readString(key, "InstallLocation"), "C:\\Программы\\Vantrel");
    EXPECT_EQ(real.platform().registry.readString(key, "EstimatedSize"), std::nullopt) << "a DWORD is no text";
    // Readers that take the stored size as the length (not up to the first NUL)
    // need the terminating NUL inside it: 2 bytes per UTF-16 unit, plus 2.
    DWORD type = 0, size = 0;
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, KEY_QUERY_VALUE, &raw), ERROR_SUCCESS);
    std::vector<uint8_t> bytes(256);
    // Goes in as the room in the buffer and comes back as the stored size, both in bytes.
    size = DWORD(bytes.size());
    ASSERT_EQ(::RegQueryValueExW(raw, L"InstallLocation", nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
    ::RegCloseKey(raw);
    EXPECT_EQ(type, DWORD(REG_SZ));
    const size_t units = wide("C:\\Программы\\Vantrel").size();
    // The path has 20 units, so 42 bytes are stored, and the terminating NUL takes up bytes 40 and
    // 41.
    EXPECT_EQ(size, 2 * units + 2);
    EXPECT_EQ(bytes[2 * units], 0);
    EXPECT_EQ(bytes[2 * units + 1], 0);
    real.platform().registry.deleteKey(key);
    EXPECT_EQ(real.platform().registry.readString(key, "InstallLocation"), std::nullopt);
}

TEST_F(Win32Test, ShortcutLoadsBackWithItsProperties) {
    // Wine keeps a link's target in the ANSI code page, so the target stays ASCII
    // here; the working folder is stored as UTF-16 and may be Cyrillic.
    std::string target = dir + "\\Apps\\Vantrel.exe";
    write(target, "exe");
    // Neither folder of this path exists yet, so shortcut has to make both before it saves the
    // link.
    std::string lnk = dir + "\\links\\deeper\\Vantrel.lnk";
    ASSERT_FALSE(shortcut(os, lnk, target, dir + "\\Иван Петров"));

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    // The link is read back through the shell's own object, so a mistake in how the layer writes
    // it cannot be hidden by the same mistake in reading.
    ASSERT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    // The same object seen through its second interface: this one loads the file, and the
    // properties are then asked of link.
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(file->Load(wide(lnk).c_str(), STGM_READ), S_OK);
    wchar_t text[MAX_PATH] = {};
    link->GetPath(text, MAX_PATH, nullptr, 0);
    // Compared without regard to case, since the shell may return the path in another spelling.
    EXPECT_TRUE(equalFold(narrow(text, wcslen(text)), target)) << narrow(text, wcslen(text));
    link->GetWorkingDirectory(text, MAX_PATH);
    EXPECT_EQ(narrow(text, wcslen(text)), dir + "\\Иван Петров");
    link->GetDescription(text, MAX_PATH);
    EXPECT_EQ(narrow(text, wcslen(text)), "Vantrel");
    // Starts at a value the link does not hold, so that the 0 below must have come from the file.
    int icon = -1;
    link->GetIconLocation(text, MAX_PATH, &icon);
    EXPECT_TRUE(equalFold(narrow(text, wcslen(text)), target));
    EXPECT_EQ(icon, 0);
    // Both interfaces are released before COM is shut down, because the object must not be used
    // after that.
    file->Release();
    link->Release();
    ::CoUninitialize();

    // Writing again replaces the file.
    EXPECT_FALSE(shortcut(os, lnk, target, dir));
}

TEST_F(Win32Test, ShortcutThatCannotBeWrittenFailsAtTheSave) {
    // A file stands where the link's folder would be made: every step up to
    // the write succeeds, and the write's failure is the one reported.
    std::string target = dir + "\\Apps\\Vantrel.exe";
    write(dir + "\\blocked", "not a folder");
    std::string lnk = dir + "\\blocked\\Vantrel.lnk";
    // Calls the shell layer directly, since shortcut passes on just the text and not the step that
    // failed.
    auto failure = real.platform().shell.save(lnk, Shortcut{target, dir, "Vantrel", target, 0});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, LinkStep::Save);
    // The host tests' fake answers a missing link folder with this code too.
    EXPECT_EQ(uint32_t(failure->hresult), 0x80070003u) << std::hex << uint32_t(failure->hresult);
    auto err = shortcut(os, lnk, target, dir);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text, "HRESULT 0x80070003");
    EXPECT_EQ(read(dir + "\\blocked"), "not a folder");
}

TEST_F(Win32Test, KnownFoldersResolve) {
    // The folder's end is compared and not the whole path, which depends on the user's name.
    std::string programs = startMenuDir(os);
    EXPECT_TRUE(programs.ends_with("\\Start Menu\\Programs")) << programs;
    EXPECT_TRUE(winpath::isAbsolute(desktopDir(os))) << desktopDir(os);
}

// Starts a copy of the stand-in application; it keeps running until ended.
// Wine under load has refused a start now and then (once in a full run): a
// few attempts, and the reason printed when all of them fail.
uint32_t startCopy(const std::string& exe, const std::string& folder) {
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    // Kept in a string of its own because CreateProcessW may write into the command line it is
    // given. The quotes keep a path with spaces in one piece.
    std::wstring line = L"\"" + wide(exe) + L"\"";
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(wide(exe).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             wide(folder).c_str(), &si, &pi))
            break;
        // The fifth refusal is the last, after four pauses of 300 ms. The 0 returned is what
        // callers test for, as no started process has that id.
        if (attempt == 5) {
            std::printf("could not start %s: error %lu\n", exe.c_str(), ::GetLastError());
            return 0;
        }
        ::Sleep(300);
    }
    ::WaitForInputIdle(pi.hProcess, 5000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Closing the handles does not end the process. The id is a plain number in pi and can still
    // be returned.
    return pi.dwProcessId;
}

// An id may still open after its process has ended, as long as somebody holds a handle to it.
// Hence the wait of 0 ms, which times out only while the process is running.
bool alive(uint32_t pid) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return false;
    bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return running;
}

TEST_F(Win32Test, RealProcessesAreFoundAndStopped) {
    std::string app = dir + "\\Vantrel";
    // Vantrel2 begins with the install folder's whole name, so a comparison of bare prefixes would
    // take its program for one of ours.
    for (const char* folder : {"\\Vantrel", "\\Vantrel\\runtime\\bin", "\\Vantrel2"}) fs.makeFolders(dir + folder);
    ASSERT_FALSE(copyFile(fs, VANTREL_APP_EXE, app + "\\Vantrel.exe")) << "needs " VANTREL_APP_EXE;
    ASSERT_FALSE(copyFile(fs, VANTREL_APP_EXE, app + "\\runtime\\bin\\python.exe"));
    ASSERT_FALSE(copyFile(fs, VANTREL_APP_EXE, dir + "\\Vantrel2\\Vantrel.exe"));

    uint32_t main = startCopy(app + "\\Vantrel.exe", app);
    uint32_t helper = startCopy(app + "\\runtime\\bin\\python.exe", app);
    uint32_t other = startCopy(dir + "\\Vantrel2\\Vantrel.exe", dir + "\\Vantrel2");
    // The assertion below leaves the test at once, so after a failed start the copies that did
    // start are ended first.
    if (!(main && helper && other))  // nothing left running to hold the test's output open
        for (uint32_t pid : {main, helper, other})
            if (pid) real.platform().processes.terminate(pid, 5000);
    ASSERT_TRUE(main && helper && other);

    auto found = runningIn(os, testing::resolvedFolder(os, app));
    // The order in which the system lists processes is not promised, so both sides are sorted
    // before they are compared.
    std::sort(found.begin(), found.end());
    std::vector<uint32_t> expected = {main, helper};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(equalFold(real.platform().processes.imagePath(main), app + "\\Vantrel.exe"));

    stopRunning(os, testing::resolvedFolder(os, app));
    // Two pauses of one second were asked for. They are only recorded, so the processes must be
    // gone without that time having passed.
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{1000, 1000}));
    EXPECT_FALSE(alive(main));
    EXPECT_FALSE(alive(helper));
    EXPECT_TRUE(alive(other)) << "a process of another folder is left alone";
    // Ended here because Windows does not delete the file of a running program, and the test's
    // folder could not be removed.
    real.platform().processes.terminate(other, 5000);
    EXPECT_FALSE(alive(other));
}

// What an install relies on when uninstall.exe is running (a removal's starter
// waiting for it): the file cannot be replaced or deleted, but it can be
// renamed, and the new one then goes in its place. The fake file system's
// running programs behave so.
TEST_F(Win32Test, ARunningProgramIsRenamedAsideButNeverReplacedOrDeleted) {
    const std::string running = dir + "\\uninstall.exe", aside = dir + "\\uninstall.exe.old";
    const std::string setup = narrow(VANTREL_SETUP_EXE_W);
    ASSERT_FALSE(copyFile(fs, VANTREL_APP_EXE, running)) << "needs " VANTREL_APP_EXE;
    uint32_t pid = startCopy(running, dir);
    ASSERT_TRUE(pid);
    // An error is expected here and in the next check: Windows lets nobody overwrite or delete the
    // file of a running program.
    EXPECT_TRUE(copyFile(fs, setup, running)) << "replaced while running";
    EXPECT_TRUE(fs.removeFile(running)) << "deleted while running";
    write(aside, "an earlier one");
    // Renaming does not replace a file that is already there, so an older one has to be removed
    // first, as the next step does.
    EXPECT_TRUE(fs.renameFile(running, aside)) << "renamed over an existing file";
    ASSERT_FALSE(fs.removeFile(aside));
    ASSERT_FALSE(fs.renameFile(running, aside));
    EXPECT_FALSE(copyFile(fs, setup, running));
    EXPECT_EQ(read(running), read(setup));
    // The process keeps hold of the file itself and not of its name, so renaming does not make it
    // deletable. That comes with the end of the process.
    EXPECT_TRUE(fs.removeFile(aside)) << "deleted while running, under its new name";
    real.platform().processes.terminate(pid, 5000);
    EXPECT_FALSE(fs.removeFile(aside));
}

TEST_F(Win32Test, LaunchStartsTheApplicationInItsFolder) {
    // A space and Cyrillic letters in the folder's name test the quoting and the wide-character
    // calls on the way to the new process.
    std::string app = dir + "\\Мой Vantrel";
    fs.makeFolders(app);
    ASSERT_FALSE(copyFile(fs, VANTREL_APP_EXE, app + "\\Vantrel.exe"));
    launch(os, testing::resolvedFolder(os, app));
    std::string log = app + "\\data\\logs\\launcher.log";
    // A real pause, for up to ten seconds in all: the log is written by another process, which the
    // counting clock would not wait for.
    for (int i = 0; i < 100 && !fileExists(fs, log); ++i) ::Sleep(100);
    EXPECT_NE(read(log).find("Vantrel started"), std::string::npos);
    // The application has to end before its folder can be deleted.
    stopRunning(os, testing::resolvedFolder(os, app));
    launch(os, testing::resolvedFolder(os, dir + "\\nowhere"));  // nothing happens, nothing is reported
}

}  // namespace
}  // namespace vantrel
