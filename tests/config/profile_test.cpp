// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile.h"

#include "config/settings_file.h"
#include "rules/new_name.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <set>

namespace norvanta {
namespace {

using test::ReadWholeFile;
using test::TempDir;

// A lookup that shows an "English" interface: every text becomes "EN:" + key.
std::string EnglishLookup(std::string_view key, std::string_view) {
    // The fallback is ignored, so a result cannot be mistaken for a built-in or shipped text: the
    // pinyin item becomes "EN:ChineseToPinyin".
    return "EN:" + std::string(key);
}

// Options for the round trip: a field that gets lost on the way comes back with its default and
// breaks the comparison. The delete position, its count and the delete text count are left alone,
// since a profile file does not hold them.
RenameOptions SampleOptions() {
    RenameOptions o;
    o.NameCase = NameCaseMode::FirstUppercase;
    o.Transform = TransformMode::Pinyin;
    o.NewName = "new name";
    o.ExtCase = ExtCaseMode::DeleteExt;
    o.NewExt = "txt";
    o.MatchCase = false;
    o.ReplaceAll = false;
    o.UseRegex = true;
    // The empty entry checks that a blank line inside the list survives. The third entry holds a
    // backslash and an "n" as two characters, which the file cannot tell from a line break.
    o.FindList = {"a|b", "", "c\\nd"};
    // Shorter than the find list on purpose of the format: the two lists are stored separately and
    // need not have equal length.
    o.ReplaceList = {"x", "y"};
    o.Prefix = "<##>_";
    o.Suffix = "_end";
    o.InsertPosition = 3;
    o.InsertFromRight = true;
    o.InsertPositionText = "<r>";
    o.InsertFindText = "find";
    o.InsertDirection = InsertDirectionMode::Before;
    o.InsertText = "ins";
    o.DeleteText = "del";
    o.DeleteBlank = o.DeleteNumber = o.DeleteLowercase = o.DeleteUppercase = true;
    o.DeleteChinese = o.DeleteSymbol = o.IncludeSelf = o.DeleteFromRight = true;
    o.DeleteFindText = "here";
    o.DeleteDirection = DeleteDirectionMode::RightToEnd;
    o.SerialNumber = true;
    o.SerialStart = 10;
    o.SerialStep = 2;
    o.SerialWidth = 4;
    o.RestartCounterPerName = true;
    o.Template = "<name>-<#>";
    o.IgnoreExt = false;
    o.IncludeSubDir = o.DirRename = o.SameName = true;
    return o;
}

TEST(ProfileKeys, DistinctKeysInPageOrderTheLaterOnesLast) {
    const auto& keys = ProfileKeys();
    // Adding or removing a profile key means changing this count and the positions below it.
    ASSERT_EQ(keys.size(), 56u);
    std::set<std::string_view> names;
    for (const ProfileKey& key : keys)
        names.insert(key.Name);
    EXPECT_EQ(names.size(), 56u);
    EXPECT_EQ(keys.front().Name, "ComboBoxFilter");
    // An import fills its entries in this order, so the positions are fixed here. New keys go to
    // the end, from 52 on, and leave the older ones in place.
    EXPECT_EQ(keys[14].Name, "SpinEditStartNumber");
    EXPECT_EQ(keys[17].Name, "SpinEditInsertPosition");
    EXPECT_EQ(keys[47].Name, "Memo2");
    EXPECT_EQ(keys[51].Name, "CheckBoxSameName");
    EXPECT_EQ(keys[52].Name, "CheckBoxRestartCounter"); // added after the first profiles
    EXPECT_EQ(keys[53].Name, "ComboBoxMissingText");
    EXPECT_EQ(keys.back().Name, "CheckBoxDateUtc");
    // The delete spin edits can be set by ApplyOptionEntry but have no profile key.
    EXPECT_EQ(names.count("SpinEditDeletePosition"), 0u);
    // Names are found without regard to case. An unknown name gives a null pointer, so only keys
    // known to exist are dereferenced like this.
    EXPECT_EQ(FindProfileKey("memoreplace")->Kind, ProfileKind::Memo);
    EXPECT_EQ(FindProfileKey("ComboBoxTransform")->Kind, ProfileKind::DropDown);
    EXPECT_EQ(FindProfileKey("RadioNoChange2")->Kind, ProfileKind::Check);
}

TEST(ProfileValues, MemoLineBreaksBecomeBackslashN) {
    // CR LF counts as one break, and a lone LF or CR as one each, so the input yields three breaks
    // and not four.
    EXPECT_EQ(EncodeMemo("a\r\nb\nc\rd"), "a\\nb\\nc\\nd");
    EXPECT_EQ(DecodeMemo("a\\nb\\n"), "a\nb\n");
    EXPECT_EQ(DecodeMemo("C:\\new"), "C:\new") << "two characters \\n always turn into a line break";
    // A backslash before any letter but "n" is ordinary text and stays.
    EXPECT_EQ(DecodeMemo("a\\b"), "a\\b");
}

TEST(ProfileValues, BooleanTexts) {
    // A whole number is true unless it is zero, so "42" is true and "000" false. The empty result
    // means the text is no boolean at all; an import reports that as an error and does not take it
    // for false.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"-1", true},          {"0", false},          {"1", true},         {"42", true},
        {"000", false},        {"TRUE", true},        {"false", false},    {"", std::nullopt},
        {"yes", std::nullopt}, {"1.0", std::nullopt}, {"-", std::nullopt},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(ParseProfileBool(text), expected) << '"' << text << '"';
}

TEST(Profile, OptionsSurviveAFileRoundTrip) {
    TempDir dir;
    const std::string path = dir / "profile.txt";
    const RenameOptions options = SampleOptions();
    // The same lookup has to write and read here, because its made-up item texts belong to no
    // shipped language and another lookup would refuse them.
    ASSERT_TRUE(ExportOption(path, ProfileFromOptions(options, EnglishLookup)));

    RenameOptions expected = options;
    expected.FindList = {"a|b", "", "c", "d"}; // the two characters "\n" come back as a line break

    ProfileImport read = ImportOption(path, EnglishLookup);
    ASSERT_TRUE(read.Found);
    ASSERT_TRUE(read.Ok) << read.Message;
    // Compared with the entries of the expected options and not the original ones: the memo is
    // already decoded here, so the three find entries have become four.
    EXPECT_EQ(read.Read, ProfileFromOptions(expected, EnglishLookup));

    RenameOptions back;
    ASSERT_TRUE(ApplyProfile(read.Read, back, EnglishLookup));
    EXPECT_EQ(back, expected);
}

TEST(Profile, FileFormatOfEachKind) {
    TempDir dir;
    const std::string path = dir / "profile.txt";
    RenameOptions options;
    options.NameCase = NameCaseMode::Uppercase;
    options.FindList = {"one", "two", "three"};
    ASSERT_TRUE(ExportOption(path, ProfileFromOptions(options, BuiltInText)));
    const std::string text = ReadWholeFile(path);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It fixes the section line, the key order and the -1 and 0 written for ticked and
    // unticked.
    EXPECT_EQ(text.rfind("[Option]\nComboBoxFilter=\nRadioUppercase=-1\nRadioLowercase=0\n", 0), 0u) << text;
    // The line breaks on both sides make the search cover a whole line. Without the last one, the
    // delete direction "往→" below would also be satisfied by "往→到底".
    EXPECT_NE(text.find("\nComboBoxTransform=不选择\n"), std::string::npos);
    EXPECT_NE(text.find("\nSpinEditStartNumber=1\n"), std::string::npos);
    EXPECT_NE(text.find("\nMemoReplace=one\\ntwo\\nthree\n"), std::string::npos);
    EXPECT_NE(text.find("\nComboBoxInsertDirection=后面\n"), std::string::npos);
    EXPECT_NE(text.find("\nComboBoxDeleteDirection=往→\n"), std::string::npos);
    // This spelling of the key is the one stored in profile files, so changing it would orphan the
    // entry in saved profiles.
    EXPECT_NE(text.find("\nCheckBoxLgnoreExt=-1\n"), std::string::npos);
}

TEST(Profile, ExportKeepsOtherSectionsOfTheFile) {
    TempDir dir;
    // The file starts with two foreign sections, an [Option] key the program does not write, and
    // one it does, whose value has to change.
    const std::string path =
        dir.WriteFile("Norvanta.ini", "[Setting]\nTheme=2\n\n[Option]\nRadioUppercase=-1\nObsolete=x\n\n["
                                      "ComboboxItems]\nComboBoxFilter=a|b\n");
    ASSERT_TRUE(ExportOption(path, ProfileFromOptions(RenameOptions{}, BuiltInText)));
    SettingsFile file(path);
    EXPECT_EQ(file.Read(settings::kTheme), "2");
    EXPECT_EQ(file.ReadText(kHistorySection, "ComboBoxFilter", ""), "a|b");
    // Export replaces only the keys it writes; an unknown key survives even inside [Option].
    EXPECT_EQ(file.ReadText(kOptionSection, "Obsolete", ""), "x");
    EXPECT_EQ(file.ReadText(kOptionSection, "RadioUppercase", ""), "0");
    // The existing [Option] section is updated where it stands and not appended a second time, so
    // the order of sections holds.
    EXPECT_EQ(file.Document().SectionNames(),
              (std::vector<std::string>{"Setting", "Option", "ComboboxItems"}));
}

TEST(Profile, ExportToAnUnwritablePlaceReportsTheFailure) {
    TempDir dir;
    const std::string folder = dir.MakeDir("folder.txt");
    const std::string missing = dir / "missing/profile.txt";
    // Writing to a folder gives EISDIR. A missing parent folder gives ENOENT, which also shows
    // that export does not create folders.
    for (const auto& [path, code] : {std::pair{folder, EISDIR}, std::pair{missing, ENOENT}}) {
        const Result<> result = ExportOption(path, Profile{});
        ASSERT_FALSE(result.has_value()) << path;
        EXPECT_EQ(result.error().Code, code);
        // The wording comes from the platform, so the expected message is built with strerror and
        // not spelled out.
        EXPECT_EQ(result.error().Message, path + ": " + std::strerror(code));
    }
}

TEST(Profile, NoOptionSectionChangesNothing) {
    TempDir dir;
    // An [Option] section holding nothing but a comment counts as absent, like a file without the
    // section.
    for (const std::string& text :
         {std::string("[Setting]\nTheme=1\n"), std::string("[Option]\n; empty\n")}) {
        const std::string path = dir.WriteFile("p.txt", text);
        ProfileImport read = ImportOption(path);
        EXPECT_FALSE(read.Found);
        // Nothing to import is no error: Ok stays true and Found alone tells the caller that no
        // options were read. A file that does not exist answers with the same Found.
        EXPECT_TRUE(read.Ok);
        EXPECT_TRUE(read.Read.Entries.empty());
    }
    EXPECT_FALSE(ImportOption(dir / "none.txt").Found);
}

TEST(Profile, MissingEntriesReadAsEmptyTextAndSpinsAsOne) {
    TempDir dir;
    std::string text = "[Option]\n";
    // Only check boxes are written, because a missing one gets no entry at all, while the other
    // kinds are filled in. That is how the total reaches all 56 keys.
    for (const ProfileKey& key : ProfileKeys())
        if (key.Kind == ProfileKind::Check) text += std::string(key.Name) + "=0\n";
    const std::string path = dir.WriteFile("old.txt", text);
    ProfileImport read = ImportOption(path);
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_EQ(read.Read.Entries.size(), 56u);
    EXPECT_EQ(read.Read.Find("ComboBoxMissingText")->Text, "");
    EXPECT_EQ(read.Read.Find("ComboBoxFileName")->Text, "");
    // A missing spin reads as "1". One that is present but empty is refused instead, as the spin
    // value cases show.
    EXPECT_EQ(read.Read.Find("SpinEditInsertPosition")->Text, "1");
    EXPECT_EQ(read.Read.Find("SpinEditNumberLength")->Text, "1");
}

TEST(Profile, AProfileFromBeforeTheGroupCounterSwitchCountsOverTheWholeList) {
    TempDir dir;
    std::string text = "[Option]\n";
    // Writes the check boxes except two that an older profile does not know, and ticks only the
    // serial number.
    for (const ProfileKey& key : ProfileKeys())
        if (key.Kind == ProfileKind::Check && key.Name != "CheckBoxRestartCounter" &&
            key.Name != "CheckBoxDateUtc")
            text += std::string(key.Name) + (key.Name == "CheckBoxSerialNumber" ? "=-1\n" : "=0\n");
    ProfileImport read = ImportOption(dir.WriteFile("old.txt", text));
    ASSERT_TRUE(read.Ok) << read.Message;
    RenameOptions options;
    // Set beforehand, so the check at the end proves that the import cleared it and did not merely
    // find it off.
    options.RestartCounterPerName = true;
    ApplyProfile(read.Read, options, BuiltInText);
    EXPECT_TRUE(options.SerialNumber);
    // An exception among the check boxes: others that are missing keep their state, but this one
    // reads as off, so an old profile numbers its files as it used to.
    EXPECT_FALSE(options.RestartCounterPerName);
}

TEST(Profile, ABadBooleanStopsTheImportWithAMessageNamingTheValue) {
    TempDir dir;
    // The import takes the first two keys, stops at "yes" and never reaches ComboBoxFileName,
    // which is why two entries are expected.
    const std::string path = dir.WriteFile(
        "bad.txt",
        "[Option]\nComboBoxFilter=abc\nRadioUppercase=-1\nRadioLowercase=yes\nComboBoxFileName=x\n");
    ProfileImport read = ImportOption(path);
    EXPECT_TRUE(read.Found);
    EXPECT_FALSE(read.Ok);
    EXPECT_NE(read.Message.find("\"yes\""), std::string::npos) << read.Message;
    EXPECT_NE(read.Message.find("RadioLowercase"), std::string::npos) << read.Message;
    ASSERT_EQ(read.Read.Entries.size(), 2u) << "the controls before the error keep their new values";
    EXPECT_EQ(read.Read.Entries[0].Text, "abc");
    EXPECT_TRUE(read.Read.Entries[1].Checked);

    // An empty value still shows as a pair of quotes, so the message makes clear that the text was
    // empty.
    EXPECT_EQ(InvalidBooleanMessage("RadioUppercase", ""),
              "配置项 RadioUppercase 的值 \"\" 不是有效的布尔值");
}

TEST(ProfileKeys, DropDownItemsConvertToOptionsAndBack) {
    // One index is tried on all three drop-downs, which differ in length: transform has items 0 to
    // 10, insert direction 0 and 1, delete direction 0 to 3. An index past the end gives
    // Unselected, so 2 names a delete direction but no insert direction.
    const struct {
        int Item;
        TransformMode Transform;
        InsertDirectionMode Insert;
        DeleteDirectionMode Delete;
    } cases[] = {
        {-1, TransformMode::Unselected, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {0, TransformMode::None, InsertDirectionMode::Before, DeleteDirectionMode::Left},
        {1, TransformMode::SimplifiedToTraditional, InsertDirectionMode::After, DeleteDirectionMode::Right},
        {2, TransformMode::TraditionalToSimplified, InsertDirectionMode::Unselected,
         DeleteDirectionMode::LeftToStart},
        {3, TransformMode::ChineseNumberToNumber, InsertDirectionMode::Unselected,
         DeleteDirectionMode::RightToEnd},
        {4, TransformMode::NumberToChineseNumber, InsertDirectionMode::Unselected,
         DeleteDirectionMode::Unselected},
        {5, TransformMode::Pinyin, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {6, TransformMode::PinyinInitials, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {7, TransformMode::ComposedForm, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {8, TransformMode::DecomposedForm, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {9, TransformMode::AnyToLatin, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {10, TransformMode::PlainAscii, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
        {11, TransformMode::Unselected, InsertDirectionMode::Unselected, DeleteDirectionMode::Unselected},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TransformFromItem(c.Item), c.Transform) << c.Item;
        EXPECT_EQ(InsertDirectionFromItem(c.Item), c.Insert) << c.Item;
        EXPECT_EQ(DeleteDirectionFromItem(c.Item), c.Delete) << c.Item;
        // Every item index that names an option comes back from it.
        if (c.Transform != TransformMode::Unselected) {
            EXPECT_EQ(ItemOf(c.Transform), c.Item);
        }
        if (c.Insert != InsertDirectionMode::Unselected) {
            EXPECT_EQ(ItemOf(c.Insert), c.Item);
        }
        if (c.Delete != DeleteDirectionMode::Unselected) {
            EXPECT_EQ(ItemOf(c.Delete), c.Item);
        }
    }
    // Several indexes lead to Unselected, among them -1 and 11, but the way back gives only -1.
    // That is why the loop skips it.
    EXPECT_EQ(ItemOf(TransformMode::Unselected), -1);
}

TEST(Profile, AMissingCheckBoxKeepsItsStateAndTheMessageNamesTheWrongKey) {
    TempDir dir;
    // Many check boxes are missing here, and only the last entry is bad, so the message must name
    // that one and not the first key left out.
    const std::string missing =
        dir.WriteFile("missing.txt", "[Option]\nComboBoxFilter=abc\nCheckBoxRegex=-1\nCheckBoxSameName=x\n");
    ProfileImport read = ImportOption(missing);
    EXPECT_FALSE(read.Ok);
    EXPECT_EQ(read.Message, InvalidBooleanMessage("CheckBoxSameName", "x"));
    EXPECT_EQ(read.Read.Find("RadioUppercase"), nullptr) << "a check box left out is not read";
    // Stops the test on a null pointer, since the next line dereferences it.
    ASSERT_NE(read.Read.Find("CheckBoxRegex"), nullptr);
    EXPECT_TRUE(read.Read.Find("CheckBoxRegex")->Checked);

    const std::string partial = dir.WriteFile("partial.txt", "[Option]\nCheckBoxRegex=-1\n");
    ProfileImport good = ImportOption(partial);
    ASSERT_TRUE(good.Ok) << good.Message;
    RenameOptions options;
    // Both values are set before the profile is applied, so a missing entry that reset its control
    // would show.
    options.NameCase = NameCaseMode::Lowercase;
    options.SameName = true;
    ApplyProfile(good.Read, options, BuiltInText);
    EXPECT_TRUE(options.UseRegex);
    EXPECT_EQ(options.NameCase, NameCaseMode::Lowercase);
    EXPECT_TRUE(options.SameName);
}

// One spin value and whether it is taken. Range is read only for refused values and stays empty
// for the others.
struct SpinValueCase {
    const char* Name;
    const char* Value;
    bool Accepted;
    const char* Range; // "min to max" in the message of a refused value
};

// The limits are inclusive: 1000000 passes and 1000001 does not. The longest number exceeds 32
// bits and must be refused as out of range, not wrapped into it. A plus sign is allowed, while
// letters and an empty text get the same message as a number outside the range.
constexpr SpinValueCase kSpinValueCases[] = {
    {"SpinEditStartNumber", "99999999999999", false, "0 到 1000000"},
    {"SpinEditStartNumber", "1000001", false, "0 到 1000000"},
    {"SpinEditStartNumber", "1000000", true, ""},
    {"SpinEditStartNumber", "+7", true, ""},
    {"SpinEditNumberLength", "-1", false, "0 到 255"},
    {"SpinEditNumberLength", "256", false, "0 到 255"},
    {"SpinEditInsertPosition", "abc", false, "0 到 255"},
    {"SpinEditInsertPosition", "", false, "0 到 255"},
    {"SpinEditIncreaNumber", "0", true, ""},
    {"SpinEditDeletePosition", "300", false, "0 到 255"},
};

TEST(Profile, SpinValuesOutsideTheirRangeStopTheImportAndTheCommandLine) {
    TempDir dir;
    for (const SpinValueCase& c : kSpinValueCases) {
        const std::string label = std::string(c.Name) + "=" + c.Value;
        RenameOptions options;
        const RenameOptions before = options;
        // No lookup is passed, so the message comes in the built-in Chinese, which is why the
        // expected ranges are written with "到".
        const OptionEntryResult entry = ApplyOptionEntry(c.Name, c.Value, options);
        EXPECT_EQ(entry.Ok, c.Accepted) << label << ": " << entry.Message;
        if (c.Accepted) continue;
        EXPECT_EQ(options, before) << label;
        EXPECT_NE(entry.Message.find(c.Name), std::string::npos) << entry.Message;
        EXPECT_NE(entry.Message.find(c.Range), std::string::npos) << entry.Message;
        EXPECT_NE(entry.Message.find("\"" + std::string(c.Value) + "\""), std::string::npos) << entry.Message;

        // The delete spin edits are not in a profile file.
        if (!FindProfileKey(c.Name)) continue;
        const std::string path = dir.WriteFile("spin.txt", "[Option]\n" + label + "\n");
        const ProfileImport read = ImportOption(path);
        EXPECT_FALSE(read.Ok) << label;
        // Import and command line must word the refusal alike, so a user sees the same reason on
        // either way in.
        EXPECT_EQ(read.Message, entry.Message);
        EXPECT_EQ(read.Read.Find(c.Name), nullptr) << "the import stops at the bad entry";
    }
}

TEST(Profile, ADropDownTextOfNoShippedLanguageIsAConversionError) {
    // Item texts written with the made-up lookup stand for a profile in a language that no shipped
    // file covers.
    Profile english = ProfileFromOptions(SampleOptions(), EnglishLookup);
    EXPECT_EQ(english.Find("ComboBoxTransform")->Text, "EN:ChineseToPinyin");
    RenameOptions options;
    const TransformMode before = options.Transform;
    const Result<> applied = ApplyProfile(english, options, BuiltInText);
    ASSERT_FALSE(applied);
    // The message is built without a lookup and still matches, because the profile was applied
    // with the built-in texts.
    EXPECT_EQ(applied.error().Message, InvalidItemMessage("ComboBoxTransform", "EN:ChineseToPinyin"));
    EXPECT_EQ(options.Transform, before) << "never silently set to another item";
}

TEST(Profile, ControlsAreSetAsTheWidgetsWouldTakeThem) {
    RenameOptions options;
    Profile profile;
    // Appends one entry. A check box uses only the flag and the other kinds only the text. The
    // order of the calls matters, since entries take effect one after another.
    auto add = [&](const char* name, ProfileKind kind, std::string text, bool checked = false) {
        profile.Entries.push_back({name, kind, std::move(text), checked});
    };
    // Both buttons are ticked, so the second replaces the first. Unticking RadioFirstUppercase
    // afterwards changes nothing, as it is not the chosen one.
    add("RadioUppercase", ProfileKind::Check, "", true);
    add("RadioLowercase", ProfileKind::Check, "", true);
    add("RadioFirstUppercase", ProfileKind::Check, "", false);
    add("RadioUppercaseExt", ProfileKind::Check, "", true);
    // Unticks the button chosen just before, which leaves the group without a choice and the
    // extension unchanged.
    add("RadioUppercaseExt", ProfileKind::Check, "", false);
    add("ComboBoxFileName", ProfileKind::ComboBox, "  spaced  ");
    add("ComboBoxInsertPrefix", ProfileKind::ComboBox, "<##>\t    表示数字占2位：如01");
    // Starts with a tag but is no shipped description, so it is kept whole, unlike the prefix
    // above.
    add("ComboBoxInsertSuffix", ProfileKind::ComboBox, "<#> and more");
    // Applying a profile directly is lenient, like a spin control: 300 is cut to the limit 255 and
    // "abc" becomes 0. ImportOption and ApplyOptionEntry refuse such values instead.
    add("SpinEditNumberLength", ProfileKind::Spin, "300");
    add("SpinEditStartNumber", ProfileKind::Spin, "abc");
    // The break at the end closes the last line and does not add an empty entry, so two entries
    // result.
    add("MemoReplace", ProfileKind::Memo, "a\r\nb\n");
    add("ComboBoxFilter", ProfileKind::ComboBox, "ignored");
    ApplyProfile(profile, options, BuiltInText);
    EXPECT_EQ(options.NameCase, NameCaseMode::Lowercase) << "the last ticked radio button wins";
    EXPECT_EQ(options.ExtCase, ExtCaseMode::NoChange) << "unticking the chosen one leaves none";
    EXPECT_EQ(options.NewName, "spaced");
    EXPECT_EQ(options.Prefix, "<##>");
    EXPECT_EQ(options.Suffix, "<#> and more");
    EXPECT_EQ(options.SerialWidth, 255);
    EXPECT_EQ(options.SerialStart, 0);
    EXPECT_EQ(options.FindList, (std::vector<std::string>{"a", "b"}));
}

TEST(OptionEntry, AppliesProfileKeysAndTheThreeDeleteSpins) {
    RenameOptions options;
    struct Case {
        const char* Name;
        const char* Value;
    };
    // Names match in any case. The value for MemoReplace holds a backslash and an "n", which are
    // decoded into a line break and give two find entries.
    const Case cases[] = {
        {"RadioUppercase", "-1"},
        {"checkboxregex", "true"},
        {"SpinEditDeletePosition", "4"},
        {"SpinEditDeletePositionNum", "2"},
        {"spineditdeletetextnum", "7"},
        {"MemoReplace", "x\\ny"},
        {"ComboBoxDeleteDirection", "往←到底"},
    };
    for (const Case& c : cases) {
        // The entries build up in one set of options, so each call may change only its own field
        // and must leave the earlier ones as they are.
        OptionEntryResult result = ApplyOptionEntry(c.Name, c.Value, options);
        EXPECT_TRUE(result.Ok) << c.Name << ": " << result.Message;
        EXPECT_TRUE(result.Used) << c.Name;
    }
    EXPECT_EQ(options.NameCase, NameCaseMode::Uppercase);
    EXPECT_TRUE(options.UseRegex);
    EXPECT_EQ(options.DeletePosition, 4);
    EXPECT_EQ(options.DeletePositionCount, 2);
    EXPECT_EQ(options.DeleteTextCount, 7);
    EXPECT_EQ(options.FindList, (std::vector<std::string>{"x", "y"}));
    // The Chinese item text is understood although no lookup was given.
    EXPECT_EQ(options.DeleteDirection, DeleteDirectionMode::LeftToStart);
}

// The prefix goes in before the deletions, so a delete class reaches the prefix too.
TEST(OptionEntry, PrefixBlanksGoWithTheDeletedBlanks) {
    RenameOptions options;
    ASSERT_TRUE(ApplyOptionEntry("ComboBoxInsertPrefix", "a b ", options).Ok);
    ASSERT_TRUE(ApplyOptionEntry("CheckBoxDeleteBlank", "-1", options).Ok);
    // The prefix turns the name "x" into "a b x"; deleting the blanks then gives "abx". Deleting
    // first would leave "a b x.txt".
    EXPECT_EQ(GetNewFileName(options, "/d/x.txt", 0, true, NameContext{}), "abx.txt");
}

TEST(OptionEntry, RejectsUnknownNamesAndBadBooleansWithoutChange) {
    RenameOptions options;
    const RenameOptions before = options;
    OptionEntryResult unknown = ApplyOptionEntry("NoSuchBox", "1", options);
    EXPECT_FALSE(unknown.Ok);
    EXPECT_NE(unknown.Message.find("NoSuchBox"), std::string::npos);
    OptionEntryResult bad = ApplyOptionEntry("CheckBoxSameName", "maybe", options);
    EXPECT_FALSE(bad.Ok);
    EXPECT_NE(bad.Message.find("\"maybe\""), std::string::npos);
    EXPECT_EQ(options, before);

    // The filter is a valid profile key with no rename option behind it, so the entry is accepted
    // but reported as not used.
    OptionEntryResult filter = ApplyOptionEntry("ComboBoxFilter", "abc", options);
    EXPECT_TRUE(filter.Ok);
    EXPECT_FALSE(filter.Used);
    EXPECT_EQ(options, before);
}

// A profile saved as UTF-16 or with lone CR line ends reads like one in UTF-8 with LF; a second
// [Option] section is read with the first and said; one over 4 MiB is not read, with the reason.
TEST(Profile, TextFilesOfEveryShapeAreReadOrRefusedWithAReason) {
    TempDir dir;
    const std::string utf8 = "[Option]\nComboBoxFilter=abc\n";
    // The byte order mark comes first, then each character as its byte followed by a zero. This
    // simple widening works because the text is plain ASCII.
    std::string utf16le = "\xFF\xFE";
    for (char c : utf8) {
        utf16le += c;
        utf16le += '\0';
    }
    std::string utf16be = "\xFE\xFF";
    for (char c : utf8) {
        // Big endian puts the zero byte first.
        utf16be += '\0';
        utf16be += c;
    }
    for (const std::string& text : {utf16le, utf16be, std::string("[Option]\rComboBoxFilter=abc\r")}) {
        const ProfileImport read = ImportOption(dir.WriteFile("p.txt", text));
        ASSERT_TRUE(read.Found);
        EXPECT_TRUE(read.Ok) << read.Message;
        const ProfileEntry* filter = read.Read.Find("ComboBoxFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->Text, "abc");
        // A change of encoding or line ends is no reason for a warning; only the doubled section
        // below gives one.
        EXPECT_EQ(read.Warning, "");
    }
    const std::string twice =
        dir.WriteFile("twice.txt", "[Option]\nComboBoxFilter=a\n[Option]\nComboBoxFilter=b\n");
    const ProfileImport doubled = ImportOption(twice);
    EXPECT_TRUE(doubled.Ok);
    // The first value wins, so the "b" of the second section is dropped, and the import still
    // succeeds with a warning.
    EXPECT_EQ(doubled.Read.Find("ComboBoxFilter")->Text, "a");
    EXPECT_EQ(doubled.Warning,
              "the profile " + twice +
                  " holds section [Option] 2 times; they are read as one, the first value of a key counting");

    // Five MiB of semicolons put the file over the limit of four. It begins with a valid section,
    // so the refusal can only come from the size.
    const std::string big = dir.WriteFile("big.txt", utf8 + std::string(size_t{5} << 20, ';'));
    const ProfileImport refused = ImportOption(big);
    // Found is true although nothing was read, which keeps a refused file apart from one that has
    // no options.
    EXPECT_TRUE(refused.Found);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Message, big + " is larger than 4 MiB and is not read");
    EXPECT_TRUE(refused.Read.Entries.empty());
}

} // namespace
} // namespace norvanta
