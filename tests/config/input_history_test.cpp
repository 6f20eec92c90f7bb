// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/input_history.h"

#include "rules/rename_options.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace norvanta {
namespace {

using test::TempDir;

// Checks the remembered entries of the input boxes, from the lists in memory to the values in the
// settings file. An input box's own entries are joined with bars into one value, and the built-in
// items shown after them are left out when saving. Scripts have a separate history whose encoding
// can also carry bars and line breaks. Tests that load or save use a settings file in a temporary
// folder; the others work on plain lists.
TEST(InputHistory, FourteenBoxesWithoutTheTwoReplaceNames) {
    const auto& names = HistoryBoxNames();
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), "ComboBoxFileName");
    EXPECT_EQ(names.back(), "ComboBoxTemplate");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ComboBoxReplace"), 0);
}

TEST(InputHistory, BuiltInItemsPerBox) {
    // Each row is a box, whether the picture tool is there, and the number of built-in items
    // expected. Only the template box grows with the tool, from 44 to 48.
    const std::tuple<const char*, bool, int> cases[] = {
        {"ComboBoxExtName", false, 10},    {"ComboBoxInsertPrefix", true, 44},
        {"ComboBoxInsertText", false, 44}, {"ComboBoxTemplate", false, 44},
        {"ComboBoxTemplate", true, 48},    {"ComboBoxFileName", true, 0},
        {"ComboBoxTextReplace", false, 0},
    };
    // Counts and lists are asked for separately, so they have to agree for every row.
    for (auto [name, picture, count] : cases) {
        EXPECT_EQ(BuiltInHistoryItemCount(name, picture), count) << name;
        EXPECT_EQ(BuiltInHistoryItems(name, BuiltInText, picture).size(), static_cast<size_t>(count)) << name;
    }
    // The picture tool's tags only in the template box and only with the tool; the tags that read
    // the file itself in every tag box.
    const auto withTool = BuiltInHistoryItems("ComboBoxTemplate", BuiltInText, true);
    EXPECT_EQ(withTool[20], "<h>   图片高度");
    EXPECT_EQ(withTool[21], "<camera>   相机型号");
    EXPECT_EQ(withTool.back(), "<mdate:%Y%m%d>   修改日期，格式可改");
    const auto prefix = BuiltInHistoryItems("ComboBoxInsertPrefix", BuiltInText, true);
    EXPECT_EQ(prefix[16], "<mtime>  文件修改时间");
    // Without the picture tags the camera tag stands at 17, against 21 in the template box; the
    // difference is the four extra items.
    EXPECT_EQ(prefix[17], "<camera>   相机型号");
    EXPECT_EQ(BuiltInHistoryItems("ComboBoxExtName", BuiltInText, false).front(), "mkv");
}

TEST(InputHistory, LoadSplitsAtEveryBar) {
    TempDir dir;
    const std::string path = dir.WriteFile(
        "Norvanta.ini", "[ComboboxItems]\nComboBoxFilter=a|b|c\nComboBoxFileName=\nComboBoxExtName=x||y\n");
    SettingsFile settings(path);
    std::vector<HistoryBox> boxes = LoadInputHistory(settings);
    // A box that has no line in the file is still returned, with an empty list.
    ASSERT_EQ(boxes.size(), 14u);
    // The result of the search is used without a check, so ask only for names that are among the
    // fourteen.
    auto find = [&](const char* name) {
        return *std::find_if(boxes.begin(), boxes.end(), [&](const HistoryBox& b) { return b.Name == name; });
    };
    EXPECT_EQ(find("ComboBoxFilter").Items, (std::vector<std::string>{"a", "b", "c"}));
    // An empty value means no entries, not one empty entry, while the empty part in "x||y" is kept
    // as an entry.
    EXPECT_TRUE(find("ComboBoxFileName").Items.empty());
    EXPECT_EQ(find("ComboBoxExtName").Items, (std::vector<std::string>{"x", "", "y"}));
    EXPECT_TRUE(find("ComboBoxTemplate").Items.empty());
}

TEST(ScriptHistory, ScriptsComeBackByteForByte) {
    // Covers what the encoding could confuse: the bar between scripts, real line breaks against a
    // typed backslash and n, a backslash at the very end, an empty list and an empty script.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"return row.name"},
        {"a | b", "line one\nline two", "back\\slash and \\n as text", "ends with \\", "|"},
        {"", "x"},
    };
    for (const std::vector<std::string>& scripts : cases) {
        const std::string value = EncodeScriptHistory(scripts);
        // The value has to fit on one line of the settings file, so a line break in a script must
        // be written in another form.
        EXPECT_EQ(value.find('\n'), std::string::npos) << value;
        EXPECT_EQ(DecodeScriptHistory(value), scripts) << value;
    }
    // A Windows line break is kept as a line break.
    EXPECT_EQ(DecodeScriptHistory(EncodeScriptHistory({"a\r\nb"})), std::vector<std::string>{"a\nb"});
}

TEST(ScriptHistory, NewestFirstCutToRecordsCount) {
    TempDir dir;
    SettingsFile settings(dir / "norvanta.ini");
    std::vector<std::string> scripts;
    // The blank script is skipped, and adding 'a' again moves it up instead of doubling it. The
    // list goes from a to b a, then c b a, and ends as a c b.
    for (const char* script : {"return 'a'", "return 'b'", "  \n", "return 'c'", "return 'a'"})
        AddScriptHistory(scripts, script);
    EXPECT_EQ(scripts, (std::vector<std::string>{"return 'a'", "return 'c'", "return 'b'"}));
    // The limit of 2 cuts from the end, so the oldest script, 'b', is lost.
    SaveScriptHistory(settings, scripts, 2);
    EXPECT_EQ(LoadScriptHistory(settings), (std::vector<std::string>{"return 'a'", "return 'c'"}));
    // The history boxes' own entries are not touched by it.
    EXPECT_EQ(settings.ReadText("ComboboxItems", "ComboBoxFilter", "none"), "none");
}

TEST(InputHistory, SaveKeepsAtMostRecordsCountUserEntries) {
    const std::vector<std::string> five = {"1", "2", "3", "4", "5"};
    // The second argument is how many built-in items stand at the end, the third the most entries
    // to save.
    EXPECT_EQ(HistoryValue(five, 0, 3), "1|2|3");
    EXPECT_EQ(HistoryValue(five, 0, 20), "1|2|3|4|5");
    EXPECT_EQ(HistoryValue(five, 0, 0), "");
    // Five items less four built-in ones leave one, although the limit would allow five.
    EXPECT_EQ(HistoryValue(five, 4, 5), "1") << "built-in items at the end are not saved";
    // More built-in items than there are items at all must give an empty value, not a count below
    // zero.
    EXPECT_EQ(HistoryValue({"a"}, 10, 5), "");
}

TEST(InputHistory, SaveWritesEveryBoxAndAnEntryWithABarComesBackAsTwo) {
    TempDir dir;
    const std::string path = dir / "Norvanta.ini";
    std::vector<HistoryBox> boxes;
    boxes.push_back({"ComboBoxFileName", {"e1", "e2", "e3", "e4", "e5"}});
    boxes.push_back({"ComboBoxFilter", {"a|b"}});
    // One entry of the user's followed by the built-in extensions, the way the box shows them.
    HistoryBox ext{"ComboBoxExtName", {"doc"}};
    for (const std::string& item : ExtNameItems())
        ext.Items.push_back(item);
    boxes.push_back(ext);
    // This box holds nothing but built-in items, so its saved value has to be empty.
    boxes.push_back({"ComboBoxInsertText", BuiltInHistoryItems("ComboBoxInsertText", BuiltInText, false)});
    {
        SettingsFile settings(path);
        SaveInputHistory(settings, boxes, 3, false);
        // The values have to be on disk before the second SettingsFile below opens the same path.
        ASSERT_TRUE(settings.Flush());
    }
    SettingsFile settings(path);
    EXPECT_EQ(settings.ReadText(kHistorySection, "ComboBoxFileName", "?"), "e1|e2|e3");
    EXPECT_EQ(settings.ReadText(kHistorySection, "ComboBoxExtName", "?"), "doc");
    EXPECT_EQ(settings.ReadText(kHistorySection, "ComboBoxInsertText", "?"), "");
    EXPECT_EQ(settings.ReadText(kHistorySection, "ComboBoxTemplate", "?"), "?") << "no such box given";
    auto loaded = LoadInputHistory(settings);
    auto filter = std::find_if(loaded.begin(), loaded.end(),
                               [](const HistoryBox& b) { return b.Name == "ComboBoxFilter"; });
    EXPECT_EQ(filter->Items, (std::vector<std::string>{"a", "b"}));
}

TEST(InputHistory, AddMovesTheTextToTheTopIgnoringLetterCase) {
    std::vector<std::string> items = {"x", "abc", "y"};
    // The new spelling replaces the old one at the top: "abc" is gone and "ABC" comes first. The
    // return value is the position of the text, or -1 for an empty text, which is not added.
    EXPECT_EQ(AddComboboxItem(items, "ABC"), 0);
    EXPECT_EQ(items, (std::vector<std::string>{"ABC", "x", "y"}));
    EXPECT_EQ(AddComboboxItem(items, "new"), 0);
    EXPECT_EQ(items, (std::vector<std::string>{"new", "ABC", "x", "y"}));
    EXPECT_EQ(AddComboboxItem(items, ""), -1);
    EXPECT_EQ(items.size(), 4u);
}

TEST(InputHistory, DeleteChoosesTheItemThatMovesIntoPlace) {
    std::vector<std::string> items = {"a", "b", "c"};
    // After a is removed, b moves to position 0, so 0 is returned. Removing the last item leaves
    // nothing to move into its place and gives -1.
    EXPECT_EQ(DeleteComboboxItem(items, 0), 0);
    EXPECT_EQ(items, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(DeleteComboboxItem(items, 1), -1);
    EXPECT_EQ(items, (std::vector<std::string>{"b"}));
    // A position outside the list also gives -1, so this value alone does not tell whether an item
    // was removed.
    EXPECT_EQ(DeleteComboboxItem(items, -1), -1);
    EXPECT_EQ(DeleteComboboxItem(items, 5), -1);
    EXPECT_EQ(items.size(), 1u);
}

TEST(InputHistory, TagNoteListsEveryTagWithItsNoteText) {
    const std::string note = TagNoteText(BuiltInText);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // text begins.
    EXPECT_EQ(note.rfind("注：数字递增的起始值、位数和增值\n可以在【序号】选项卡设置。\n\n<#>\t", 0), 0u)
        << note;
    // The example in the note follows from its tag: three digits, start 10, step 2 give 010, 012,
    // 014.
    EXPECT_NE(note.find("\n<n3s10i2#>  数字递增(3、10和2为变量)，\n         生成：010、012、014\n"),
              std::string::npos);
    EXPECT_NE(note.find("\n<Y><M><D> 长日期格式\n"), std::string::npos);
    EXPECT_EQ(note.find('\r'), std::string::npos);
    EXPECT_LT(note.find("\n<h>   图片高度\n"), note.find("\n<camera>   相机型号\n"));
    const std::string last = "\n<mdate:%Y%m%d>   修改日期，格式可改\n";
    // Compares the tail of the note, so nothing may follow the last tag but its line break.
    EXPECT_EQ(note.substr(note.size() - last.size()), last);
    EXPECT_LT(note.find("<###>"), note.find("<name>"));
}

} // namespace
} // namespace norvanta
