// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/language.h"
#include "config/language_items.h"
#include "config/profile.h"
#include "platform/program_location.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

using test::TempDir;

// Checks that drop-down and tag texts in a profile mean the same whichever interface language
// wrote or reads them. The fixture copies the shipped English and Chinese files beside a pretended
// program path and builds one lookup from each copy. The tests send values through export, import,
// single entries and direct application, then compare the resulting options. The last test adds
// language files to the same folder to see which ones ShippedItems takes in, and when.
std::string ShippedFile(const char* name) {
    return test::ReadWholeFile(std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/" + name);
}

// A program placed in a temporary folder with the shipped language files beside it.
class ShippedLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies are written first because the lookups below are built from them.
        dir.WriteFile("Language/ENG.ini", ShippedFile("ENG.ini"));
        dir.WriteFile("Language/CNS.ini", ShippedFile("CNS.ini"));
        // No file of this name is created; the path only places the program next to the Language
        // folder.
        SetProgramPathForTesting(dir / "norvanta");
        english = LanguageFileLookup(dir / "Language/ENG.ini");
        chinese = LanguageFileLookup(dir / "Language/CNS.ini");
    }
    // The program path outlives the fixture, so it is reset to keep a later test from inheriting a
    // path into this folder.
    void TearDown() override { SetProgramPathForTesting(""); }

    TempDir dir;
    TextLookup english;
    TextLookup chinese;
};

RenameOptions OptionsWithEveryDropDown() {
    RenameOptions o;
    // The three drop-downs stand at items 5, 1 and 3, the indexes the round trip uses to pick the
    // expected texts from the item lists.
    o.NameCase = NameCaseMode::FirstUppercase;
    o.Transform = TransformMode::Pinyin;
    o.InsertDirection = InsertDirectionMode::After;
    o.DeleteDirection = DeleteDirectionMode::RightToEnd;
    o.InsertFindText = "find";
    o.DeleteFindText = "here";
    o.Template = "<name>-<#>";
    return o;
}

TEST_F(ShippedLanguages, AProfileReadsTheSameWhicheverLanguageWroteOrReadsIt) {
    const struct {
        const char* Writer;
        const char* Reader;
    } cases[] = {{"ENG", "CNS"}, {"CNS", "ENG"}, {"ENG", "built-in"}, {"built-in", "ENG"}, {"ENG", "ENG"}};
    auto lookupOf = [&](std::string_view name) -> TextLookup {
        return name == "ENG" ? english : name == "CNS" ? chinese : TextLookup(BuiltInText);
    };
    for (const auto& c : cases) {
        // Puts the language pair into each failure message of this pass, since most checks below
        // do not name it.
        SCOPED_TRACE(std::string(c.Writer) + " -> " + c.Reader);
        const TextLookup writer = lookupOf(c.Writer);
        const TextLookup reader = lookupOf(c.Reader);
        const RenameOptions expected = OptionsWithEveryDropDown();
        // A separate copy, because its prefix becomes a description in the writer's language while
        // the expected options must keep language-free values.
        RenameOptions written = expected;
        // A tag box holding the description the writer's drop-down offered.
        written.Prefix = TagDescriptions(writer)[3].second;
        // Each pair gets its own file. Export keeps what it does not write itself, so a shared
        // file could carry leftovers from one pass to the next.
        const std::string path = dir / (std::string(c.Writer) + "-" + c.Reader + ".txt");
        ASSERT_TRUE(ExportOption(path, ProfileFromOptions(written, writer)));
        // The file keeps the writer's item texts.
        EXPECT_NE(test::ReadWholeFile(path).find("\nComboBoxTransform=" + TransformItems(writer)[5] + "\n"),
                  std::string::npos);

        const ProfileImport read = ImportOption(path, reader);
        ASSERT_TRUE(read.Ok) << read.Message;
        // The window finds each drop-down's item among its own texts.
        EXPECT_EQ(read.Read.Find("ComboBoxTransform")->Text, TransformItems(reader)[5]);
        EXPECT_EQ(read.Read.Find("ComboBoxInsertDirection")->Text, InsertDirectionItems(reader)[1]);
        EXPECT_EQ(read.Read.Find("ComboBoxDeleteDirection")->Text, DeleteDirectionItems(reader)[3]);

        RenameOptions applied;
        ASSERT_TRUE(ApplyProfile(read.Read, applied, reader));
        RenameOptions want = expected;
        // Item 3 of the tag descriptions belongs to the two-digit tag, so only "<##>" may arrive
        // in the options, without the words after it.
        want.Prefix = "<##>";
        EXPECT_EQ(applied, want);

        // The entries as written, applied straight, give the same options.
        RenameOptions direct;
        // Leaves out the file, so ApplyProfile itself has to understand the writer's texts and
        // cannot count on the import having translated them.
        ASSERT_TRUE(ApplyProfile(ProfileFromOptions(written, writer), direct, reader));
        EXPECT_EQ(direct, want);
    }
}

// One text for a drop-down and the index it must give. An empty Item means the text is refused,
// which differs from -1, the valid state of nothing chosen.
struct DropDownCase {
    const char* Control;
    const char* Text;
    std::optional<int> Item;
};

// A text has to match an item exactly, so "chinese to pinyin" fails on its case alone, and an item
// of another drop-down does not count. A number must be a plain index in range: for
// ComboBoxTransform "10" passes, while "11", "-2" and "5.0" do not.
constexpr DropDownCase kDropDownCases[] = {
    {"ComboBoxTransform", "汉语转拼音", 5},
    {"ComboBoxTransform", "Chinese to pinyin", 5},
    {"ComboBoxTransform", "No conversion", 0},
    {"ComboBoxTransform", "", -1},
    {"ComboBoxTransform", "5", 5},
    {"ComboBoxTransform", "0", 0},
    {"ComboBoxTransform", "-1", -1},
    {"ComboBoxTransform", "10", 10},
    {"ComboBoxTransform", "Any script to Latin letters", 9},
    {"ComboBoxTransform", "11", std::nullopt},
    {"ComboBoxTransform", "-2", std::nullopt},
    {"ComboBoxTransform", "5.0", std::nullopt},
    {"ComboBoxTransform", "chinese to pinyin", std::nullopt},
    {"ComboBoxTransform", "Pinyin", std::nullopt},
    {"ComboBoxInsertDirection", "After", 1},
    {"ComboBoxInsertDirection", "后面", 1},
    {"ComboBoxInsertDirection", "1", 1},
    {"ComboBoxInsertDirection", "2", std::nullopt},
    {"ComboBoxInsertDirection", "往→", std::nullopt},
    {"ComboBoxDeleteDirection", "往→到底", 3},
    {"ComboBoxDeleteDirection", "Delete→all", 3},
    {"ComboBoxDeleteDirection", "Delete←", 0},
    {"ComboBoxDeleteDirection", "3", 3},
    {"ComboBoxDeleteDirection", "Before", std::nullopt},
};

// Sends each text through four routes under both interface languages: the item search, a file
// import, a single entry and a finished profile. They must agree on what is accepted.
TEST_F(ShippedLanguages, DropDownTextsOfAnyLanguageOrTheBareIndexAndNothingElse) {
    for (const DropDownCase& c : kDropDownCases) {
        const std::string label = std::string(c.Control) + "=" + c.Text;
        for (const TextLookup& shown : {english, chinese}) {
            EXPECT_EQ(ProfileDropDownItem(c.Control, c.Text, shown), c.Item) << label;

            // Through the file, as the window and the command line import it.
            const std::string path = dir.WriteFile("one.txt", "[Option]\n" + label + "\n");
            const ProfileImport read = ImportOption(path, shown);
            EXPECT_EQ(read.Ok, c.Item.has_value()) << label;

            // Through a single entry, as --set gives it.
            RenameOptions options;
            // The default direction is another one, so a refused value that fell back to the
            // default would show up in the comparison with the earlier state.
            options.DeleteDirection = DeleteDirectionMode::Left;
            const RenameOptions before = options;
            const OptionEntryResult entry = ApplyOptionEntry(c.Control, c.Text, options, shown);
            EXPECT_EQ(entry.Ok, c.Item.has_value()) << label;

            // Through the entries, as the window's controls give them.
            Profile profile;
            // The raw text goes in without the import's checks, so the refusal has to come from
            // ApplyProfile.
            profile.Entries.push_back({c.Control, ProfileKind::DropDown, c.Text, false});
            RenameOptions applied = before;
            const Result<> result = ApplyProfile(profile, applied, shown);
            EXPECT_EQ(result.has_value(), c.Item.has_value()) << label;

            // Accepted texts end here, as the checks below read an error that only a refusal
            // produces.
            if (c.Item) continue;
            // Never silently ignored: the error names the control and the value; nothing changes.
            const std::string quoted = "\"" + std::string(c.Text) + "\"";
            for (const std::string& message : {read.Message, entry.Message, result.error().Message}) {
                EXPECT_NE(message.find(c.Control), std::string::npos) << message;
                EXPECT_NE(message.find(quoted), std::string::npos) << message;
            }
            EXPECT_EQ(read.Read.Find(c.Control), nullptr) << "the import stops at the bad entry";
            EXPECT_EQ(options, before) << label;
            EXPECT_EQ(applied, before) << label;
        }
    }
    EXPECT_EQ(InvalidItemMessage("ComboBoxTransform", "x", english),
              "Profile entry ComboBoxTransform: \"x\" is none of its items");
}

TEST_F(ShippedLanguages, TagDescriptionsOfAnyLanguageBecomeBareTags) {
    // Only a complete description in one of the languages shrinks to its tag, whichever language
    // is shown. One extra blank at the end makes it ordinary text, which is kept whole.
    const struct {
        const char* Text;
        const char* Prefix;
    } cases[] = {
        {"<##>        2-digit number, e.g. 01", "<##>"},
        {"<##>\t    表示数字占2位：如01", "<##>"},
        {"<name>   Original file name", "<name>"},
        {"<name>   原文件名", "<name>"},
        {"<name>", "<name>"},
        {"<name>   Original file name ", "<name>   Original file name "},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        for (const TextLookup& shown : {english, chinese}) {
            RenameOptions options;
            ASSERT_TRUE(ApplyOptionEntry("ComboBoxInsertPrefix", c.Text, options, shown).Ok);
            EXPECT_EQ(options.Prefix, c.Prefix) << c.Text;
            ASSERT_TRUE(ApplyOptionEntry("ComboBoxInsertFindText", c.Text, options, shown).Ok);
            EXPECT_EQ(options.InsertFindText, c.Text) << "a search text is no tag box";
        }
}

TEST_F(ShippedLanguages, ShippedTextsComeFromEveryLanguageFileButHiddenOnesAndAreReadOnce) {
    // The content is a valid language entry, so nothing but the file's name can keep "Hidden" out.
    dir.WriteFile("Language/.keep", "[Language]\nChineseToPinyin=Hidden\n");
    // Has to be written before the first ShippedItems call below, because the texts are read once
    // and a later file would not count.
    dir.WriteFile("Language/DEU.ini", "[Language]\nChineseToPinyin=Chinesisch zu Pinyin\n");
    EXPECT_EQ(ShippedItems().Item("ComboBoxTransform", "Chinesisch zu Pinyin"), 5);
    EXPECT_EQ(ShippedItems().Item("ComboBoxTransform", "Hidden"), std::nullopt);
    EXPECT_EQ(ShippedItems().Item("ComboBoxTransform", "Chinese to pinyin"), 5);
    EXPECT_EQ(ShippedItems().Item("ComboBoxTransform", "汉语转拼音"), 5) << "the built-in texts";
    // Texts are looked up per control, so an item of ComboBoxTransform means nothing for
    // ComboBoxFilter.
    EXPECT_EQ(ShippedItems().Item("ComboBoxFilter", "Chinese to pinyin"), std::nullopt);

    // Later changes to the files are not read again while the program runs.
    dir.WriteFile("Language/DEU.ini", "[Language]\nChineseToPinyin=Anders\n");
    // The file now says "Anders", so this answer can only come from the first reading.
    EXPECT_EQ(ShippedItems().Item("ComboBoxTransform", "Chinesisch zu Pinyin"), 5);
    // ReadShippedItemTexts reads the given folder at each call and therefore sees the new text.
    EXPECT_EQ(ReadShippedItemTexts(dir / "Language").Item("ComboBoxTransform", "Anders"), 5);
}

} // namespace
} // namespace norvanta
