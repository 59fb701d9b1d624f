#include <gtest/gtest.h>

#include "core/winpath.h"

namespace vantrel::winpath {
namespace {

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

TEST(WinPath, Join) {
    EXPECT_EQ(join({"D:\\Apps", "Vantrel"}), "D:\\Apps\\Vantrel");
    EXPECT_EQ(join({"D:\\", "Vantrel"}), "D:\\Vantrel");
    EXPECT_EQ(join({"D:", "Vantrel"}), "D:Vantrel") << "no separator after a bare drive";
    EXPECT_EQ(join({"D:\\Apps\\", "", "config/settings.env"}), "D:\\Apps\\config\\settings.env");
    EXPECT_EQ(join({"", ""}), "");
    EXPECT_EQ(join({"", "\\Desktop", "Vantrel.lnk"}), "\\Desktop\\Vantrel.lnk");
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
    for (const char* root : {"D:\\", "\\\\host\\share", "."}) EXPECT_TRUE(isRoot(root)) << root;
    for (const char* notRoot : {"D:\\x", "Apps", "\\\\host\\share\\x"}) EXPECT_FALSE(isRoot(notRoot)) << notRoot;
    EXPECT_TRUE(isAbsolute("D:\\x"));
    EXPECT_TRUE(isAbsolute("\\\\host\\share\\x"));
    EXPECT_FALSE(isAbsolute("D:x"));
    EXPECT_FALSE(isAbsolute("\\x"));
    EXPECT_FALSE(isAbsolute("Apps"));
}

}  // namespace
}  // namespace vantrel::winpath
