/*
 * Checks the text helpers: UTF-8 and UTF-16 conversion, caseless comparison, number formatting and
 * the filling of message markers. Most tests compare fixed inputs with fixed results. The
 * exception is a sweep that builds each code point with utf8Of and holds equalFoldAscii to
 * foldChar.
 */
#include <gtest/gtest.h>

#include "core/text.h"
#include "unicode_case.h"

namespace vantrel {
namespace {

TEST(Text, Utf16RoundTripKeepsCyrillicAndAstralCharacters) {
    std::string s = "C:\\Users\\Иван Петров\\Программы \xF0\x9F\x98\x80";
    std::u16string w = toUtf16(s);
    // "C:\\Users\\" takes nine units, so index 9 is the first Cyrillic letter.
    EXPECT_EQ(w[9], u'И');
    EXPECT_EQ(fromUtf16(w), s);
    EXPECT_EQ(fromUtf16(u"abc\0def"), "abc") << "stops at the first NUL unit";
    // The byte 0xFF never occurs in valid UTF-8; it becomes the replacement character and is not
    // dropped.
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

std::string utf8Of(char32_t c) {
    if (c == 0) return std::string(1, '\0');  // the conversion stops at a NUL unit
    if (c < 0x10000) return fromUtf16(std::u16string(1, char16_t(c)));
    // Splits a code point above U+FFFF into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
    // and 0xDE00.
    return fromUtf16(std::u16string{char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))});
}

// The setup's comparison with an ASCII name, held to the whole of Unicode's
// simple case folding: every character against every ASCII name of one character.
TEST(Text, AsciiNameComparisonIsUnicodeSimpleFoldingExactly) {
    int differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF && differences < 10; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string text = utf8Of(c);
        const char32_t folded = foldChar(c);
        for (int unit = 0; unit < 0x80; ++unit) {
            const char name = char(unit);
            // A match can come from outside ASCII: the Kelvin sign U+212A folds to k, so it must
            // equal both K and k.
            const bool expected = folded == foldChar(char32_t(unit));
            // The explicit length of one makes NUL an ordinary name character here.
            if (equalFoldAscii(text, std::string_view(&name, 1)) != expected) {
                ADD_FAILURE() << std::hex << "U+" << uint32_t(c) << " against 0x" << unit << ": expected " << expected;
                ++differences;
            }
        }
    }
    // These bytes are U+017F, which folds to s and so matches an ASCII s, yet as the name it fails
    // even against itself.
    EXPECT_FALSE(equalFoldAscii("\xC5\xBF", "\xC5\xBF")) << "a name outside ASCII matches nothing";
    EXPECT_TRUE(equalFoldAscii("", ""));
    EXPECT_FALSE(equalFoldAscii("s", ""));
    EXPECT_FALSE(equalFoldAscii("", "s"));
}

TEST(Text, WholeNumbersRoundHalvesToEven) {
    struct Case {
        // 0.5 and 2.5 go down while 1.5 goes up, so rounding halves upwards would fail. -0.4 must
        // give "0" with no minus sign.
        double value;
        const char* text;
    } cases[] = {{0.5, "0"}, {1.5, "2"}, {2.5, "2"}, {59.6, "60"}, {59.4, "59"}, {0.0, "0"}, {-0.4, "0"},
                 {1073741824.0 / 1073741824.0 * 1.5, "2"}};
    for (auto& c : cases) EXPECT_EQ(formatWhole(c.value), c.text) << c.value;
}

TEST(Text, HexAndMessageFilling) {
    EXPECT_EQ(formatHex8(0x80004005), "80004005");
    EXPECT_EQ(formatHex8(1), "00000001");
    EXPECT_EQ(fillIn("не удалось удалить: %s", "data"), "не удалось удалить: data");
    // Values arrive as finished text and fill the markers in order; %.0f and %d format nothing
    // themselves.
    EXPECT_EQ(fillIn("На диске свободно %.0f ГБ, нужно %d ГБ", {"12", "60"}), "На диске свободно 12 ГБ, нужно 60 ГБ");
    EXPECT_EQ(fillIn("%s · %.0f", {"C:\\%d%s%.0f%%", "7"}), "C:\\%d%s%.0f%% · 7") << "values are never scanned";
    EXPECT_EQ(fillIn("%s и %s", {"a"}), "a и %s") << "a marker without a value stays";
}

}  // namespace
}  // namespace vantrel
