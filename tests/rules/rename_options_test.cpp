// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/rename_options.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Checks the rename options and the texts that describe them: what a reset keeps, how typed
// numbers are read, and how lists of tags and choices are built. The texts come from a lookup that
// gets a key and a default, so a translation can replace single entries while the others keep
// their built-in Chinese text. A description picked from such a list is mapped back to its tag
// with the same list, since the wording depends on the lookup.
TEST(RenameOptions, ResetKeepsTheFiveSwitchesAndEmptiesTheTransform) {
    RenameOptions options;
    // Values other than the ones expected after a reset, so that a field the reset forgets shows
    // up. Transform is the exception: it is checked below without being set here.
    options.NameCase = NameCaseMode::Uppercase;
    options.ReplaceAll = false;
    options.IgnoreExt = false;
    options.SameName = true;
    options.IncludeSubDir = true;
    options.DirRename = true;
    options.MatchCase = false;
    options.DeleteBlank = true;
    options.SerialStart = 7;
    options.InsertDirection = InsertDirectionMode::Before;
    options.FindList = {"a"};
    ResetRenameOption(options);

    EXPECT_EQ(options.Transform, TransformMode::Unselected);
    EXPECT_EQ(options.NameCase, NameCaseMode::NoChange);
    // ReplaceAll, IgnoreExt, SameName, IncludeSubDir and DirRename are the five that survive, and
    // they still hold what was set above. The other fields go back to their starting values.
    EXPECT_FALSE(options.ReplaceAll);
    EXPECT_FALSE(options.IgnoreExt);
    EXPECT_TRUE(options.SameName);
    EXPECT_TRUE(options.IncludeSubDir);
    EXPECT_TRUE(options.DirRename);
    EXPECT_TRUE(options.MatchCase);
    EXPECT_FALSE(options.DeleteBlank);
    EXPECT_EQ(options.SerialStart, 1);
    EXPECT_EQ(options.InsertDirection, InsertDirectionMode::After);
    EXPECT_TRUE(options.FindList.empty());
}

TEST(RenameOptions, SpinEditTextThatIsNotAWholeNumberIsZero) {
    // The whole text has to be a number, with a sign allowed: "1.5" is not cut to 1, and the blank
    // before " 5" is enough to make it 0.
    const std::pair<const char*, int> cases[] = {{"12", 12}, {"", 0},   {"abc", 0}, {"1.5", 0},
                                                 {"-3", -3}, {"+4", 4}, {" 5", 0}};
    for (auto [text, value] : cases)
        EXPECT_EQ(SpinEditValue(text), value) << text;
}

TEST(RenameOptions, TagDescriptionsGoThroughTheLookupAndMapBackToTags) {
    // Translates a single key and hands back the default for the rest, so the list below mixes
    // translated and built-in entries.
    TextLookup english = [](std::string_view key, std::string_view def) {
        return key == "<r>" ? std::string("<r>  random") : std::string(def);
    };
    TagDescriptionList list = TagDescriptions(english);
    ASSERT_EQ(list.size(), 48u); // 21 tags, then 27 that read the file itself or format dates
    // The order of the list is fixed here as well: "<r>" is entry 6, and "<camera>" opens the
    // second group at 21.
    EXPECT_EQ(list[6].second, "<r>  random");
    EXPECT_EQ(list[21].first, "<camera>");
    EXPECT_EQ(TagFromDescription(list, "<pdate:%Y-%m-%d>   拍摄日期，格式可改"), "<pdate:%Y-%m-%d>");
    EXPECT_EQ(TagFromDescription(list, "<r>  random"), "<r>");
    // Tag and explanation may be parted by a tab and blanks, and the tag comes back without them.
    EXPECT_EQ(TagFromDescription(list, "<##>\t    表示数字占2位：如01"), "<##>");
    // Text that merely starts with a tag is not a description.
    EXPECT_EQ(TagFromDescription(list, "<#> more"), "<#> more");
}

// The command line's tag list and manual page show an example beside every tag the window lists.
TEST(RenameOptions, EveryListedTagHasAnExample) {
    // Goes through the real list, so a tag added there without an example fails here.
    for (const auto& [tag, description] : BuiltInTagDescriptions())
        EXPECT_FALSE(TagExample(tag).empty()) << tag;
    EXPECT_TRUE(TagExample("<nosuchtag>").empty());
    // The meaning is the description without the tag in front and the blanks or tabs after it. A
    // tag further inside the text stays, as in "random <r>", where just the blank at the end goes.
    EXPECT_EQ(TagMeaning("<dir>", "<dir>       Folder name"), "Folder name");
    EXPECT_EQ(TagMeaning("<#>", "<#>\t    表示数字占1位：如1"), "表示数字占1位：如1");
    EXPECT_EQ(TagMeaning("<r>", "random <r> "), "random <r>");
}

TEST(RenameOptions, DirectionItemsAreBuiltFromTheirParts) {
    auto items = DeleteDirectionItems(BuiltInText);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "往←");
    EXPECT_EQ(items[3], "往→到底");
    EXPECT_EQ(InsertDirectionItems(BuiltInText), (std::vector<std::string>{"前面", "后面"}));
    // The position is part of what is checked, and at() throws when the list is too short instead
    // of reading past its end.
    EXPECT_EQ(TransformItems(BuiltInText).at(6), "汉语转拼音首字母");
}

} // namespace
} // namespace norvanta
