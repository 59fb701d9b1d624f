#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "core/winpath.h"

namespace vantrel::winpath {
namespace {

// An empty path means the current folder and a bare drive the current folder on it, hence "." and
// "D:.". A ".." cannot climb above a root, so D:\..\x gives D:\x, but a relative path keeps the
// excess: a\..\..\b gives ..\b. A share keeps its closing backslash if it had one.
TEST(WinPath, Clean) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "."},
        {"D:", "D:."},
        {"D:\\", "D:\\"},
        {"D:/", "D:\\"},
        {"D:\\Games\\", "D:\\Games"},
        {"D:/Apps//Vantrel/", "D:\\Apps\\Vantrel"},
        {"D:\\a\\.\\b\\..\\c", "D:\\a\\c"},
        {"D:\\..\\x", "D:\\x"},
        {"a\\..\\..\\b", "..\\b"},
        {"\\\\host\\share", "\\\\host\\share"},
        {"//host/share/x/", "\\\\host\\share\\x"},
        {"\\\\host\\share\\", "\\\\host\\share\\"},
        {"Apps", "Apps"},
        {".\\", "."},
        {"C:\\Users\\Иван Петров\\Программы\\", "C:\\Users\\Иван Петров\\Программы"},
    };
    for (auto& c : cases) EXPECT_EQ(clean(c.in), c.out) << "clean(" << c.in << ")";
}

// Empty parts add neither text nor a separator, and the result comes out cleaned.
TEST(WinPath, Join) {
    EXPECT_EQ(join({"D:\\Apps", "Vantrel"}), "D:\\Apps\\Vantrel");
    EXPECT_EQ(join({"D:\\", "Vantrel"}), "D:\\Vantrel");
    // D:Vantrel is relative to the current folder on D:. A separator here would turn it into a
    // path from the root.
    EXPECT_EQ(join({"D:", "Vantrel"}), "D:Vantrel") << "no separator after a bare drive";
    EXPECT_EQ(join({"D:\\Apps\\", "", "config/settings.env"}), "D:\\Apps\\config\\settings.env");
    // Nothing to join stays empty, unlike clean(""), which gives ".".
    EXPECT_EQ(join({"", ""}), "");
    EXPECT_EQ(join({"", "\\Desktop", "Vantrel.lnk"}), "\\Desktop\\Vantrel.lnk");
    // Gluing the parts together would give \\host\share, a network path instead of a folder on the
    // current drive.
    EXPECT_EQ(join({"\\", "\\host\\share"}), "\\host\\share") << "two parts never make a share";
}

TEST(WinPath, ParentAndLastElement) {
    struct Case {
        const char* in;
        const char* parent;
        const char* last;
    } cases[] = {
        {"D:\\New\\Deeper", "D:\\New", "Deeper"},
        {"D:\\New", "D:\\", "New"},
        {"D:\\", "D:\\", "\\"},
        {"Apps", ".", "Apps"},
        {"", ".", "."},
        {"D:\\Games\\", "D:\\Games", "Games"},
        {"\\\\host\\share\\x", "\\\\host\\share\\", "x"},
        {"\\\\host\\share", "\\\\host\\share", "\\"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(parent(c.in), c.parent) << "parent(" << c.in << ")";
        EXPECT_EQ(lastElement(c.in), c.last) << "lastElement(" << c.in << ")";
    }
}

TEST(WinPath, RootsAndAbsolutePaths) {
    // "." counts as a root because it is where the parents of a relative path end: parent("Apps")
    // is ".".
    for (const char* root : {"D:\\", "\\\\host\\share", "."}) EXPECT_TRUE(isRoot(root)) << root;
    for (const char* notRoot : {"D:\\x", "Apps", "\\\\host\\share\\x"}) EXPECT_FALSE(isRoot(notRoot)) << notRoot;
    EXPECT_TRUE(isAbsolute("D:\\x"));
    EXPECT_TRUE(isAbsolute("\\\\host\\share\\x"));
    // D:x depends on the current folff of D: and \x on the current drive, so neither names one
    // fixed place.
    EXPECT_FALSE(isAbsolute("D:x"));
    EXPECT_FALSE(isAbsolute("\\x"));
    EXPECT_FALSE(isAbsolute("Apps"));
}

// Paths Windows hands over in extended or device form: the prefix is part of
// the volume, so cleaning and joining never make them relative.
TEST(WinPath, DevicePrefixesBelongToTheVolume) {
    struct Case {
        const char* in;
        const char* clean;
        const char* parent;
        const char* joined;  // with "uninstall.exe"
    } cases[] = {
        {"\\\\?\\C:\\Apps\\Vantrel\\", "\\\\?\\C:\\Apps\\Vantrel", "\\\\?\\C:\\Apps\\Vantrel", "\\\\?\\C:\\Apps\\Vantrel\\uninstall.exe"},
        {"\\\\?\\unix\\tmp\\x\\VantrelSetup.exe", "\\\\?\\unix\\tmp\\x\\VantrelSetup.exe", "\\\\?\\unix\\tmp\\x",
         "\\\\?\\unix\\tmp\\x\\VantrelSetup.exe\\uninstall.exe"},
        {"\\\\?\\UNC\\host\\share\\Apps", "\\\\?\\UNC\\host\\share\\Apps", "\\\\?\\UNC\\host\\share\\",
         "\\\\?\\UNC\\host\\share\\Apps\\uninstall.exe"},
        {"//?/c:/a/../b", "\\\\?\\c:\\b", "\\\\?\\c:\\", "\\\\?\\c:\\b\\uninstall.exe"},
        {"\\\\.\\C:\\x", "\\\\.\\C:\\x", "\\\\.\\C:\\", "\\\\.\\C:\\x\\uninstall.exe"},
        {"\\\\?\\C:\\", "\\\\?\\C:\\", "\\\\?\\C:\\", "\\\\?\\C:\\uninstall.exe"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(clean(c.in), c.clean);
        EXPECT_EQ(parent(c.in), c.parent);
        // The closing backslash of the first row must not be doubled by the join.
        EXPECT_EQ(join({c.in, "uninstall.exe"}), c.joined);
        EXPECT_TRUE(isAbsolute(c.in));
    }
    EXPECT_TRUE(isRoot("\\\\?\\C:\\"));
    EXPECT_TRUE(isRoot("\\\\?\\UNC\\host\\share"));
    EXPECT_FALSE(isRoot("\\\\?\\C:\\x"));
    EXPECT_EQ(lastElement("\\\\?\\C:\\Apps\\Vantrel"), "Vantrel");
}

TEST(WinPath, ExtendedLengthFormForFileCalls) {
    struct Case {
        const char* in;
        const char* extended;
    } cases[] = {
        {"C:\\Apps\\Vantrel\\runtime\\x.py", "\\\\?\\C:\\Apps\\Vantrel\\runtime\\x.py"},
        {"C:/Apps//Vantrel/", "\\\\?\\C:\\Apps\\Vantrel"},
        {"C:\\", "\\\\?\\C:\\"},
        {"\\\\host\\share\\Apps\\x", "\\\\?\\UNC\\host\\share\\Apps\\x"},
        {"\\\\?\\C:\\x", "\\\\?\\C:\\x"},
        {"\\\\?\\unix\\tmp\\x", "\\\\?\\unix\\tmp\\x"},
        {"\\\\.\\NUL", "\\\\.\\NUL"},
        {"Apps\\x", "Apps\\x"},
        {"C:x", "C:x"},
        {"\\x", "\\x"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(extendedLengthPath(c.in), c.extended) << c.in;
        // The way back is compared only for full paths that had no prefix. \\?\C:\x would fail
        // here: its ordinary form is C:\x, while clean keeps the prefix.
        if (isAbsolute(c.in) && !devicePrefixLength(c.in)) EXPECT_EQ(ordinaryPath(c.extended), clean(c.in)) << c.in;
    }
    EXPECT_EQ(ordinaryPath("\\\\?\\unix\\tmp\\x"), "\\\\?\\unix\\tmp\\x") << "no ordinary form names it";
    // The separator is added because C: alone would mean the current folder on that drive.
    EXPECT_EQ(ordinaryPath("\\\\?\\C:"), "C:\\");
    EXPECT_EQ(ordinaryPath("\\\\.\\C:\\x"), "\\\\.\\C:\\x");
}

TEST(WinPath, WindowsFormIsWhatAnOrdinaryPathReaches) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\Games4", "C:\\Games4"},
        {"C:\\Games4.", "C:\\Games4"},
        {"C:\\Games4 ", "C:\\Games4"},
        {"C:\\Games4.\\", "C:\\Games4"},
        {"C:\\Games4. .\\x. ", "C:\\Games4\\x"},
        {"c:/a./b", "c:\\a\\b"},
        {"C:\\ .", "C:\\"},
        {"C:\\...", "C:\\"},
        {"\\\\?\\C:\\Apps", "C:\\Apps"},
        {"\\\\?\\C:\\Apps.", "\\\\?\\C:\\Apps."},  // only this form reaches a name that ends in a dot
        {"\\\\?\\UNC\\host\\share\\x", "\\\\host\\share\\x"},
        {"\\\\host\\share\\x.", "\\\\host\\share\\x"},
        {"\\\\?\\unix\\tmp\\x", "\\\\?\\unix\\tmp\\x"},
        {"Apps.", "Apps"},
        {"D:x.", "D:x"},
        {"", "."},
    };
    for (auto& c : cases) EXPECT_EQ(windowsForm(c.in), c.out) << c.in;
}

TEST(WinPath, RelativeInsideComparesAsWindowsDoes) {
    struct Case {
        const char* folder;
        const char* path;
        // Empty optional when the path is not strictly below the folder; the folder itself counts
        // as outside.
        std::optional<std::string> rest;
    } cases[] = {
        {"C:\\Apps\\Vantrel", "C:\\Apps\\Vantrel\\runtime\\x.exe", "runtime\\x.exe"},
        {"C:\\Apps\\Vantrel", "c:\\APPS\\VANTREL\\x.exe", "x.exe"},
        {"C:/Apps/Vantrel/", "C:\\Apps\\Vantrel\\x.exe", "x.exe"},
        {"D:\\Программы\\Вантрел", "D:\\ПРОГРАММЫ\\ВАНТРЕЛ\\python.exe", "python.exe"},
        {"C:\\Apps\\Vantrel", "C:\\Apps\\Vantrel2\\x.exe", std::nullopt},  // a sibling that starts alike
        {"C:\\Apps\\Vantrel", "C:\\Apps\\Vantrel", std::nullopt},          // the folder itself
        {"C:\\Apps\\Vantrel", "C:\\Apps\\Vantrel\\..\\x.exe", std::nullopt},
        {"C:\\Apps\\Vantrel", "C:\\Apps", std::nullopt},
        {"C:\\", "C:\\x.exe", "x.exe"},
        {"\\\\host\\share", "\\\\HOST\\share\\a\\b", "a\\b"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(relativeInside(c.folder, c.path), c.rest) << c.folder << " | " << c.path;
        // Both functions must give the same verdict on each row.
        EXPECT_EQ(isInside(c.folder, c.path), c.rest.has_value()) << c.folder << " | " << c.path;
    }
}

// Narrower than isAbsolute: a share is a full path but has no drive letter, so it is refused, also
// in its \\?\UNC form. The letter has to open the path, which rules out Apps\C:\x.
TEST(WinPath, AbsoluteOnDriveIsAFullPathOnALetter) {
    for (const char* yes : {"C:\\", "D:\\Vantrel", "d:/x", "\\\\?\\C:\\x"}) EXPECT_TRUE(isAbsoluteOnDrive(yes)) << yes;
    for (const char* no : {"", "Apps", "D:", "D:Apps", "\\\\server\\share\\x", "\\\\?\\UNC\\h\\s\\x", "Apps\\C:\\x",
                           "\\\\?\\unix\\tmp", "\\x"})
        EXPECT_FALSE(isAbsoluteOnDrive(no)) << no;
}

TEST(WinPath, NearestExistingWalksUpToTheRoot) {
    std::set<std::string> there = {"D:\\", "D:\\Games"};
    auto exists = [&](const std::string& p) { return there.count(p) > 0; };
    EXPECT_EQ(nearestExisting("D:\\Games\\New\\Deeper", exists), "D:\\Games");
    EXPECT_EQ(nearestExisting("D:\\Games", exists), "D:\\Games");
    EXPECT_EQ(nearestExisting("D:\\Other", exists), "D:\\");
    EXPECT_EQ(nearestExisting("Q:\\Nowhere\\x", exists), "Q:\\") << "the root, even when it is missing too";
    // Empty input comes back as it is, not as the "." that parent would give.
    EXPECT_EQ(nearestExisting("", exists), "");
}

}  // namespace
}  // namespace vantrel::winpath
