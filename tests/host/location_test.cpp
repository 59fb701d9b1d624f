/*
 * Checks how the setup chooses and measures the folder it installs into, against a FakeMachine
 * whose registry, drives, files and environment each test fills before the call. A recorded
 * InstallLocation counts while Vantrel.exe is found in it, and defaultDir prefers it to a roomier
 * drive; without a record, fixed drives compete by free space. targetDir turns what the user typed
 * into the folder really used, and freeBytes measures the drive behind a folder that may not exist
 * yet. The fake's list of queried paths shows which drives were measured.
 */
#include <gtest/gtest.h>

#include "core/text.h"
#include "fake_platform.h"
#include "install/detect/location.h"
#include "install/rules/product.h"
#include "unicode_case.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
// The 64-bit type carries through the products below: 900 * GiB is about 966 billion, far past 32
// bits.
constexpr uint64_t GiB = uint64_t(1) << 30;

TEST(Installed, ReturnsTheRecordedFolderOnlyWhileItHoldsTheApplication) {
    FakeMachine m;
    EXPECT_EQ(installed(m.os), "");
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\APPS\\Vantrel\\"};
    EXPECT_EQ(installed(m.os), "") << "Vantrel.exe is missing";
    // The record says APPS with a trailing backslash and the disk says Apps: neither difference
    // hides the file, and neither is tidied in the result.
    m.fs.addFile("C:\\Apps\\Vantrel\\Vantrel.exe", "exe");
    EXPECT_EQ(installed(m.os), "C:\\APPS\\Vantrel\\") << "returned exactly as stored";
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {false, "", 7, 4};
    EXPECT_EQ(installed(m.os), "") << "a value of another type counts as absent";
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel", 0, 2};
    EXPECT_EQ(installed(m.os), "C:\\Apps\\Vantrel") << "REG_EXPAND_SZ is read as well";
    // Windows drops the trailing dot and space, so this path reaches C:\Apps\Vantrel, where the
    // file is.
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Apps\\Vantrel. "};
    EXPECT_EQ(installed(m.os), "C:\\Apps\\Vantrel. ") << "found where Windows reads it, returned as stored";
}

TEST(DefaultDir, PicksTheFixedDriveWithMostSpaceOtherThanTheSystemDrive) {
    // type holds Windows' drive type numbers: 2 removable, 3 fixed, 4 network, 6 RAM disk.
    struct Drive {
        char letter;
        unsigned type;
        uint64_t free;
    };
    // C: is never added to the fake drives, so C:\Vantrel is the fallback and not a winner by
    // size, even where SystemDrive is D:. A tie goes to the earlier letter; 0 bytes free loses to
    // the fallback, 1 byte is enough.
    struct Case {
        const char* what;
        std::vector<Drive> drives;
        const char* systemDrive;
        const char* expected;
    } cases[] = {
        {"only C: fixed, D: removable", {{'D', 2, 500 * GiB}}, "C:", "C:\\Vantrel"},
        {"D: and E: equal", {{'D', 3, 80 * GiB}, {'E', 3, 80 * GiB}}, "C:", "D:\\Vantrel"},
        {"E: larger", {{'D', 3, 80 * GiB}, {'E', 3, 81 * GiB}}, "c:", "E:\\Vantrel"},
        {"D: full", {{'D', 3, 0}}, "C:", "C:\\Vantrel"},
        {"one byte beats the system drive", {{'D', 3, 1}}, "C:", "D:\\Vantrel"},
        {"SystemDrive unset", {{'D', 4, 900 * GiB}}, "", "C:\\Vantrel"},
        {"system drive is D:", {{'D', 3, 900 * GiB}}, "D:", "C:\\Vantrel"},
        {"system drive d: in lower case", {{'D', 3, 900 * GiB}, {'E', 3, 200 * GiB}}, "d:", "E:\\Vantrel"},
        {"SystemDrive D:\\ is compared whole, not by letter", {{'D', 3, 900 * GiB}}, "D:\\", "D:\\Vantrel"},
        {"network and RAM drives", {{'N', 4, 900 * GiB}, {'R', 6, 900 * GiB}}, "C:", "C:\\Vantrel"},
    };
    for (auto& c : cases) {
        FakeMachine m;
        for (auto& d : c.drives) m.drives.add(d.letter, d.type, d.free);
        m.env.vars["SystemDrive"] = c.systemDrive;
        EXPECT_EQ(defaultDir(m.os), c.expected) << c.what;
        if (std::string(c.systemDrive).size() > 2) continue;  // no letter is the system drive then
        // An empty SystemDrive counts as C:, and a lower-case letter is raised because the queried
        // paths are compared with a capital.
        char sys = c.systemDrive[0] ? char(std::toupper(c.systemDrive[0])) : 'C';
        for (auto& q : m.drives.queried) EXPECT_NE(q[0], sys) << c.what << ": the system drive is never measured";
    }
}

TEST(DefaultDir, PrefersTheRecordedInstallation) {
    FakeMachine m;
    // Without the record D: would win on space, so C:\Tools can come from the record alone.
    m.drives.add('D', 3, 900 * GiB);
    m.fs.addFile("C:\\Tools\\Vantrel.exe", "exe");
    m.registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, "C:\\Tools"};
    EXPECT_EQ(defaultDir(m.os), "C:\\Tools");
}

TEST(FreeBytes, MeasuresTheNearestExistingAncestor) {
    FakeMachine m;
    m.drives.add('D', 3, 42 * GiB);
    // Neither New nor Deeper exists, so the walk up ends at the drive's root.
    EXPECT_EQ(freeBytes(m.os, "D:\\New\\Deeper"), 42 * GiB);
    EXPECT_EQ(m.drives.queried.back(), "D:\\");
    EXPECT_EQ(freeBytes(m.os, "Q:\\Nowhere\\x"), 0u) << "a missing drive letter gives 0";
    EXPECT_EQ(m.drives.queried.back(), "Q:\\");
}

TEST(TargetDir, FollowsTheFolderRules) {
    FakeMachine m;
    m.drives.add('D', 3, 100 * GiB);
    m.fs.addFile("D:\\Games\\other.txt", "x");
    m.fs.addFolder("D:\\Empty");
    // The folder's own name is enough, whatever its case: notes.txt does not lead to
    // D:\vantrel\Vantrel.
    m.fs.addFile("D:\\vantrel\\notes.txt", "x");
    // This folder and the next two hold no Vantrel.exe, but one file an installation leaves is
    // enough for the folder to be used as it is.
    m.fs.addFile("D:\\Old\\data\\logs\\launcher.log", "x");
    m.fs.addFile("D:\\Kept\\config\\settings.env", "x");
    m.fs.addFile("D:\\Env\\runtime\\state.json", "x");
    // Here Vantrel is a parent and not the last element, so sub is an ordinary non-empty folder
    // and gets \Vantrel added.
    m.fs.addFile("D:\\Tools\\Vantrel\\sub\\x.txt", "x");
    m.fs.addFile("D:\\Full\\Vantrel.exe", "x");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  D:\\Games\\  ", "D:\\Games\\Vantrel"},
        {"D:\\Empty", "D:\\Empty"},
        {"D:\\Missing\\Folder", "D:\\Missing\\Folder"},
        {"D:\\", "D:\\Vantrel"},
        {"D:/", "D:\\Vantrel"},
        {"D:\\vantrel", "D:\\vantrel"},
        {"D:\\Old", "D:\\Old"},
        {"D:\\Kept\\", "D:\\Kept"},
        {"D:\\Env", "D:\\Env"},
        {"D:\\Full", "D:\\Full"},
        {"D:\\Tools\\Vantrel\\sub", "D:\\Tools\\Vantrel\\sub\\Vantrel"},
        // Looked at as Windows will use them: the user's non-empty folder.
        {"D:\\Games.", "D:\\Games\\Vantrel"},
        {"D:\\Games .\\", "D:\\Games\\Vantrel"},
        {"D:\\Old. ", "D:\\Old"},
        {"\\\\?\\D:\\Games", "D:\\Games\\Vantrel"},
        {"", "Vantrel"},
        {"   ", "Vantrel"},
    };
    for (auto& c : cases) EXPECT_EQ(targetDir(m.os, c.in), c.out) << "targetDir(" << c.in << ")";
}

}  // namespace
}  // namespace vantrel
