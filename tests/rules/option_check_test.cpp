// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/name_context.h"
#include "rules/new_name.h"
#include "rules/option_check.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Checks that rename options with a broken regular expression are refused with a message that
// tells the user where to look. Each case runs one Find list through CheckRenameOptions twice,
// once with the English text and once with the built-in Chinese one, and compares the whole
// message. FirstInvalidFindLine must agree with the verdict each time. A last test shows that
// computing a name goes on without the broken rule.
struct RegexCheckCase {
    const char* Label;
    std::vector<std::string> FindList;
    bool UseRegex;
    std::string Message; // in English; empty when the options pass
    std::string Chinese; // the built-in text
};

// The English file's text of the message, as the window and the CLI read it.
std::string English(std::string_view key, std::string_view defaultText) {
    // The words in braces are filled in by the check. Any other key gets its default text, like a
    // key without a translation.
    if (key == "InvalidFindRegex")
        return "Replace page, Find box line {line}: invalid regular expression \"{pattern}\": {reason} at "
               "character {offset}";
    return std::string(defaultText);
}

class RegexCheck : public testing::TestWithParam<RegexCheckCase> {};

TEST_P(RegexCheck, NamesTheBoxLinePatternAndReason) {
    RenameOptions options;
    options.UseRegex = GetParam().UseRegex;
    options.FindList = GetParam().FindList;
    const Result<void> checked = CheckRenameOptions(options, English);
    // An empty message marks options that must pass; the return keeps them away from the error
    // checks below.
    if (GetParam().Message.empty()) {
        EXPECT_TRUE(checked.has_value()) << checked.error().Message;
        EXPECT_TRUE(CheckRenameOptions(options, BuiltInText).has_value());
        EXPECT_EQ(FirstInvalidFindLine(options), std::nullopt);
        return;
    }
    // Must be an ASSERT, since a result that holds no error has no message to read.
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().Message, GetParam().Message);
    const Result<void> chinese = CheckRenameOptions(options, BuiltInText);
    ASSERT_FALSE(chinese.has_value());
    EXPECT_EQ(chinese.error().Message, GetParam().Chinese);
    EXPECT_NE(FirstInvalidFindLine(options), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Options, RegexCheck,
    testing::Values(
        RegexCheckCase{"Valid", {"(\\d+)", "", "a|b"}, true, "", ""},
        RegexCheckCase{"PlainTextIsNoPattern", {"((b"}, false, "", ""},
        RegexCheckCase{"EmptyLinesAreNoRules", {"", ""}, true, "", ""},
        RegexCheckCase{"OpenGroup",
                       {"((b"},
                       true,
                       "Replace page, Find box line 1: invalid regular expression \"((b\": missing closing "
                       "parenthesis at character 3",
                       "替换页“查找”框第 1 行的正则表达式“((b”无效：第 3 个字符处有误"},
        RegexCheckCase{
            "SecondLine",
            {"ok", "", "a{2,1}"},
            true,
            "Replace page, Find box line 3: invalid regular expression \"a{2,1}\": numbers out of order "
            "in {} quantifier at character 5",
            "替换页“查找”框第 3 行的正则表达式“a{2,1}”无效：第 5 个字符处有误"},
        // The place is counted in characters, and a pattern's own braces are not holders.
        RegexCheckCase{
            "CharactersNotBytes",
            {"文件({offset}"},
            true,
            "Replace page, Find box line 1: invalid regular expression \"文件({offset}\": missing closing "
            "parenthesis at character 11",
            "替换页“查找”框第 1 行的正则表达式“文件({offset}”无效：第 11 个字符处有误"}),
    [](const testing::TestParamInfo<RegexCheckCase>& row) { return std::string(row.param.Label); });

// "((b" is skipped together with its "X", and "a" keeps its own partner "Y". If the replacements
// moved up, the name would start with "X".
TEST(RegexCheck, TheNameComputationSkipsOnlyTheBrokenRule) {
    RenameOptions options;
    options.UseRegex = true;
    options.FindList = {"((b", "a"};
    options.ReplaceList = {"X", "Y"};
    EXPECT_EQ(GetNewFileName(options, "/d/abc.txt", 0, true, NameContext{}), "Ybc.txt");
}

} // namespace
} // namespace norvanta
