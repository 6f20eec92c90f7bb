/*
 * Checks that validation reports the first regular expression that does not compile, while the
 * name computation merely skips it. Each table row goes through both CheckRenameOptions and
 * FirstInvalidFindLine, which must agree on whether the options pass.
 */
#include "rules/name_context.h"
#include "rules/new_name.h"
#include "rules/option_check.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

struct RegexCheckCase {
    const char* Label;
    std::vector<std::string> FindList;
    bool UseRegex;
    std::string Message; // empty when the options pass
};

class RegexCheck : public testing::TestWithParam<RegexCheckCase> {};

TEST_P(RegexCheck, NamesTheBoxLinePatternAndReason) {
    RenameOptions options;
    options.UseRegex = GetParam().UseRegex;
    options.FindList = GetParam().FindList;
    const Result<void> checked = CheckRenameOptions(options);
    if (GetParam().Message.empty()) {
        EXPECT_TRUE(checked.has_value()) << checked.error().Message;
        // An accepted set of options has no invalid line to point at.
        EXPECT_EQ(FirstInvalidFindLine(options), std::nullopt);
        return;
    }
    // Stops the test on an unexpected pass, because error() needs a failed result.
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().Message, GetParam().Message);
    EXPECT_NE(FirstInvalidFindLine(options), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Options, RegexCheck,
    testing::Values(
        RegexCheckCase{"Valid", {"(\\d+)", "", "a|b"}, true, ""},
        RegexCheckCase{"PlainTextIsNoPattern", {"((b"}, false, ""},
        RegexCheckCase{"EmptyLinesAreNoRules", {"", ""}, true, ""},
        RegexCheckCase{
            "OpenGroup",
            {"((b"},
            true,
            "MemoReplace line 1: invalid regular expression \"((b\": missing closing parenthesis at "
            "offset 3"},
        RegexCheckCase{
            "SecondLine",
            {"ok", "", "a{2,1}"},
            true,
            "MemoReplace line 3: invalid regular expression \"a{2,1}\": numbers out of order in {} "
            "quantifier at offset 5"}),
    [](const testing::TestParamInfo<RegexCheckCase>& row) { return std::string(row.param.Label); });

TEST(RegexCheck, TheNameComputationSkipsOnlyTheBrokenRule) {
    RenameOptions options;
    options.UseRegex = true;
    // Skipping the first rule must not shift the pairs: "a" still becomes "Y", not "X".
    options.FindList = {"((b", "a"};
    options.ReplaceList = {"X", "Y"};
    EXPECT_EQ(GetNewFileName(options, "/d/abc.txt", 0, true, NameContext{}), "Ybc.txt");
}

} // namespace
} // namespace norvanta
