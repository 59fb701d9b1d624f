#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "install/rules/names.h"
#include "misleading_names.h"
#include "name_cases.h"

namespace vantrel {
namespace {

std::string decoded(std::string text) {
    for (auto [token, value] : {std::pair<std::string, std::string>{"<NUL>", std::string(1, '\0')},
                                {"<LF>", "\n"},
                                {"<SP>", " "}})
        for (size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), value);
    return text;
}

// The cases of one kind in tests/shared/name_cases.txt, the file the build's
// payload check is tested with as well.
std::vector<std::string> cases(const std::string& kind) {
    std::vector<std::string> out;
    std::istringstream lines(testing::kNameCases);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(kind + " ")) out.push_back(decoded(line.substr(kind.size() + 1)));
    EXPECT_FALSE(out.empty()) << kind;
    return out;
}

std::pair<std::string, std::string> split(const std::string& text, const std::string& separator) {
    size_t at = text.find(separator);
    return {text.substr(0, at), text.substr(at + separator.size())};
}

TEST(NameCases, EveryArchiveNameHasOneFormOrNone) {
    for (const std::string& c : cases("form")) {
        auto [stored, form] = split(c, " => ");
        auto name = RelativeName::of(stored);
        if (form == "refused")
            EXPECT_FALSE(name) << stored << " gave " << (name ? name->text() : "");
        else
            EXPECT_EQ(name ? name->text() : "<refused>", form) << stored;
    }
}

TEST(NameCases, NamesCompareAsTheFileSystemComparesThem) {
    for (auto [kind, equal] : {std::pair<std::string, bool>{"same", true}, {"apart", false}})
        for (const std::string& c : cases(kind)) {
            auto [a, b] = split(c, " | ");
            EXPECT_EQ(sameFileName(a, b), equal) << a << " | " << b;
            EXPECT_EQ(RelativeName::of(a)->sameAs(*RelativeName::of(b)), equal) << a << " | " << b;
        }
}

TEST(NameCases, TheUsersPaths) {
    for (auto [kind, owned] : {std::pair<std::string, bool>{"owned", true}, {"shipped", false}})
        for (const std::string& name : cases(kind)) EXPECT_EQ(isUserOwned(*RelativeName::of(name)), owned) << name;
}

// One entry for each file: the setup refuses what the build's payload check refuses.
TEST(NameCases, TwoEntriesForOnePathOnDisk) {
    for (const std::string& c : cases("entries")) {
        auto [list, want] = split(c, " => ");
        std::vector<std::pair<std::string, bool>> entries;
        for (size_t from = 0;;) {
            size_t at = list.find(" ; ", from);
            std::string stored = list.substr(from, at == std::string::npos ? std::string::npos : at - from);
            entries.emplace_back(stored, stored.ends_with('/'));
            if (at == std::string::npos) break;
            from = at + 3;
        }
        auto clash = entryClash(entries);
        EXPECT_EQ(clash ? clash->first + " | " + clash->second : "none", want) << list;
    }
}

// Every spelling of a user's path that an archive may carry is the user's in
// its one form: the rule and the write cannot see two names.
TEST(NameRules, EverySpellingOfAUsersPathIsTheUsers) {
    for (const char* stored : {"config//settings.env", "\\\\data\\chats\\1.json", "//data/chats/1.json",
                               "config\\.\\custom_models.json" /* refused, see below */, "/runtime//x.py"}) {
        auto name = RelativeName::of(stored);
        if (!name) continue;
        EXPECT_TRUE(isUserOwned(*name)) << stored << " as " << name->text();
    }
}

TEST(NameRules, NamesWindowsReadsAsAnotherNameAreRefused) {
    for (const std::string& name : testing::kMisleadingNames) {
        if (name.find('~') != std::string::npos) continue;  // aliases are judged on disk, not by text
        EXPECT_FALSE(RelativeName::of(name)) << name;
    }
}

TEST(NameRules, TheUpcaseTableIsNotUnicodesUppercase) {
    // Unicode's simple mappings would make each pair one name; the file system keeps them apart.
    for (auto [a, b] : {std::pair<char16_t, char16_t>{0x212A, u'k'}, {0x0131, u'i'}, {0x017F, u's'},
                        {0x1E9E, 0x00DF}, {0x03C2, 0x03C3}, {0x00B5, 0x03BC}})
        EXPECT_NE(upcaseUnit(a), upcaseUnit(b)) << std::hex << unsigned(a) << " " << unsigned(b);
    for (auto [lower, upper] : {std::pair<char16_t, char16_t>{u'z', u'Z'}, {0x0451, 0x0401}, {0x00E9, 0x00C9},
                                {0x03C3, 0x03A3}, {0x01C6, 0x01C4}, {0xFF41, 0xFF21}})
        EXPECT_EQ(upcaseUnit(lower), upper) << std::hex << unsigned(lower);
    EXPECT_EQ(upcaseUnit(0xD83D), 0xD83D) << "surrogates stay";
    EXPECT_EQ(fileNameKey("😀a"), "😀A") << "characters beyond the BMP stay, the rest is upper-cased";
}

// The setup carries the upcase table as runs; the reference is the table's
// every pair, written from the same data (tools/gen_upcase_table.py).
TEST(NameRules, TheUpcaseRunsGiveTheWholeTable) {
    struct Pair {
        char16_t unit, upper;
    };
    static constexpr Pair kTable[] = {
#include "upcase_table.inc"
    };
    std::vector<char16_t> expected(0x10000);
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) expected[unit] = char16_t(unit);
    for (const Pair& p : kTable) expected[p.unit] = p.upper;
    int differences = 0;
    for (uint32_t unit = 0; unit <= 0xFFFF && differences < 10; ++unit) {
        if (upcaseUnit(char16_t(unit)) == expected[unit]) continue;
        ADD_FAILURE() << std::hex << "U+" << unit << ": " << unsigned(upcaseUnit(char16_t(unit))) << ", the table says "
                      << unsigned(expected[unit]);
        ++differences;
    }
}

}  // namespace
}  // namespace vantrel
