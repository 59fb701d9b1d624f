/*
 * Pins down the text helpers that the rest of the setup builds on: conversion between UTF-8 and
 * UTF-16, comparison without regard to case, rounding to whole numbers, and filling values into
 * messages. The helpers are called directly with literal input and keep no state between calls.
 */
#include <gtest/gtest.h>

#include "core/text.h"

namespace vantrel {
namespace {

TEST(Text, Utf16RoundTripKeepsCyrillicAndAstralCharacters) {
    std::string s = "C:\\Users\\Иван Петров\\Программы \xF0\x9F\x98\x80";
    std::u16string w = toUtf16(s);
    EXPECT_EQ(w[9], u'И');
    EXPECT_EQ(fromUtf16(w), s);
    EXPECT_EQ(fromUtf16(u"abc\0def"), "abc") << "stops at the first NUL unit";
    // The byte FF can't occur in UTF-8, so it becomes the replacement character.
    EXPECT_EQ(toUtf16("\xFF"), u"\uFFFD");
}

TEST(Text, CaseRulesCoverAllOfUnicode) {
    EXPECT_EQ(toLower("C:\\APPS\\ПРОГРАММЫ\\Ёлка"), "c:\\apps\\программы\\ёлка");
    EXPECT_TRUE(equalFold("--SILENT", "--silent"));
    EXPECT_TRUE(equalFold("D:\\ВАНТРЕЛ", "d:\\вантрел"));
    EXPECT_TRUE(equalFold("\xC3\x9F", "\xC3\x9F"));
    EXPECT_FALSE(equalFold("--silent", "-silent"));
    EXPECT_FALSE(equalFold("abc", "abcd"));
    EXPECT_TRUE(equalFold("ΣΑΣ", "σας")) << "final sigma folds like sigma";
}

TEST(Text, WholeNumbersRoundHalvesToEven) {
    struct Case {
        double value;
        // A half goes to the even neighbour, so 1.5 and 2.5 both give 2, and -0.4 must give 0
        // without a minus sign.
        const char* text;
    } cases[] = {{0.5, "0"}, {1.5, "2"}, {2.5, "2"}, {59.6, "60"}, {59.4, "59"}, {0.0, "0"}, {-0.4, "0"},
                 {1073741824.0 / 1073741824.0 * 1.5, "2"}};
    for (auto& c : cases) EXPECT_EQ(formatWhole(c.value), c.text) << c.value;
}

TEST(Text, HexAndMessageFilling) {
    EXPECT_EQ(formatHex8(0x80004005), "80004005");
    EXPECT_EQ(formatHex8(1), "00000001");
    EXPECT_EQ(fillIn("не удалось удалить: %s", "data"), "не удалось удалить: data");
    EXPECT_EQ(fillIn("На диске свободно %.0f ГБ, нужно %d ГБ", {"12", "60"}), "На диске свободно 12 ГБ, нужно 60 ГБ");
    // The path holds markers of its own. Rescanning the filled text would put the 7 into the path
    // instead of the last marker.
    EXPECT_EQ(fillIn("%s · %.0f", {"C:\\%d%s%.0f%%", "7"}), "C:\\%d%s%.0f%% · 7") << "values are never scanned";
    EXPECT_EQ(fillIn("%s и %s", {"a"}), "a и %s") << "a marker without a value stays";
}

}  // namespace
}  // namespace vantrel
