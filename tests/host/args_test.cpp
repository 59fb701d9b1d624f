#include <gtest/gtest.h>

#include "core/args.h"

namespace vantrel {
namespace {

TEST(Args, FlagMatchesWholeElementsIgnoringCase) {
    Args args = {"--Dir", "D:\\X", "/s", "--keep=true"};
    EXPECT_TRUE(flag(args, "/S"));
    EXPECT_TRUE(flag(args, "--dir"));
    // "--keep=true" is one element with a name of its own, so "--keep" is not found in it.
    EXPECT_FALSE(flag(args, "--keep"));
    EXPECT_FALSE(flag(args, "--silent"));
    EXPECT_TRUE(flag({"a", "--SILENT"}, "--silent")) << "the last element counts";
    EXPECT_FALSE(flag({"-silent"}, "--silent"));
}

// Switch names are ASCII, compared by Unicode simple case folding: besides the
// letters in either case, LONG S folds to s and KELVIN SIGN to k, and nothing
// else outside ASCII reaches an ASCII letter.
TEST(Args, SwitchNamesIgnoreCaseByUnicodeSimpleFolding) {
    struct Case {
        const char* arg;
        const char* name;
        bool same;
    } cases[] = {
        {"/\u017F", "/S", true},
        {"/\u017F", "/s", true},
        {"--\u212Aeep", "--keep", true},
        {"--\u212AEEP", "--Keep", true},
        {"--\u017Filent", "--SILENT", true},
        {"/\u0131", "/I", false},         // dotless i folds to itself
        {"/\u0130", "/i", false},         // dotted capital I reaches i only by Turkic or full folding
        {"/\u1E9E", "/ss", false},        // capital sharp s folds to sharp s, not "ss"
        {"/\uFF33", "/S", false},         // fullwidth S folds to fullwidth s
        {"/\xC5\xBF", "/S", true},       // the bytes of LONG S
        {"/\xC5", "/S", false},           // a sequence cut short
        {"/\u017F\u017F", "/s", false},  // two characters are not one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flag({c.arg}, c.name), c.same) << c.arg << " against " << c.name;
        EXPECT_EQ(value({c.arg, "D:\\X"}, c.name), c.same ? "D:\\X" : "") << c.arg << " against " << c.name;
    }
}

TEST(Args, ValueTakesTheElementAfterTheFirstName) {
    struct Case {
        Args args;
        const char* expected;
    } cases[] = {
        {{"--dir", "D:\\A", "--dir", "D:\\B", "--silent"}, "D:\\A"},
        {{"--silent", "--dir"}, ""},
        {{"--dir", "--silent"}, "--silent"},
        {{"--dir", "", "--silent"}, ""},
        {{"--DIR", "D:\\Apps"}, "D:\\Apps"},
        {{"--dir=D:\\X"}, ""},
        {{}, ""},
    };
    // Whatever follows the first match is the value, even another option. A name in last place
    // gives the same "" as an absent one, so the result cannot tell them apart.
    for (auto& c : cases) EXPECT_EQ(value(c.args, "--dir"), c.expected);
}

TEST(Args, QuotingRoundTripsThroughWindowsSplitting) {
    Args argv = {"C:\\Users\\Иван Петров\\AppData\\Local\\Temp\\Vantrel-uninstall-42.exe",
                 "--uninstall-run",
                 "--dir",
                 "C:\\Program Files\\Vantrel\\",
                 "say \"hi\"",
                 "back\\\\slash\\",
                 "tab\there",
                 "a\\\"b",
                 "plain\\path\\",
                 ""};
    std::string line = buildCommandLine(argv);
    EXPECT_EQ(splitCommandLine(line), argv) << line;
    EXPECT_TRUE(line.ends_with(" \"\"")) << "an empty last element stays an argument";
}

TEST(Args, QuotingRules) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"plain", "plain"},         {"C:\\a b\\", "\"C:\\a b\\\\\""},
                 {"", "\"\""},               {"a\"b", "a\\\"b"},
                 {"a\\\"b", "a\\\\\\\"b"}, {"C:\\x\\", "C:\\x\\"}};
    for (auto& c : cases) EXPECT_EQ(quoteArg(c.in), c.out) << c.in;
}

TEST(Args, SplittingFollowsTheStandardRules) {
    EXPECT_EQ(splitCommandLine("\"C:\\Program Files\\x.exe\" /S --dir \"D:\\My Apps\""),
              (Args{"C:\\Program Files\\x.exe", "/S", "--dir", "D:\\My Apps"}));
    // Three backslashes and a quote are read as one backslash and a literal quote.
    EXPECT_EQ(splitCommandLine("x.exe a\\\\\\\"b c\\d \"\""), (Args{"x.exe", "a\\\"b", "c\\d", ""}));
    EXPECT_EQ(splitCommandLine("x.exe   "), (Args{"x.exe"}));
}

TEST(Args, DecimalNumbers) {
    EXPECT_EQ(parseDecimal("4242"), 4242);
    EXPECT_EQ(parseDecimal("-5"), -5);
    EXPECT_EQ(parseDecimal("+7"), 7);
    // Bad or overflowing input gives 0, the same as a real zero.
    for (const char* bad : {"", "12x", "x", "-", "99999999999999999999999"}) EXPECT_EQ(parseDecimal(bad), 0) << bad;
}

}  // namespace
}  // namespace vantrel
