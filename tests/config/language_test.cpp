// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/language.h"

#include "config/settings_file.h"
#include "platform/program_location.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace norvanta {
namespace {

using test::TempDir;

// Sets the locale variables for one test and puts the old values back.
class LocaleScope {
public:
    // Saves the three old values before it changes the first. A null argument removes the
    // variable, while "" sets it to an empty value; tests use both, because the lookup of the
    // locale has to cope with both.
    LocaleScope(const char* lcAll, const char* lcMessages, const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may become invalid once setenv
            // runs. nullopt records "was not set", which is different from an empty value.
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        Set("LC_ALL", lcAll);
        Set("LC_MESSAGES", lcMessages);
        Set("LANG", lang);
    }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early, so the
    // process-wide environment does not leak into the next test. A variable that was unset before
    // is unset again.
    ~LocaleScope() {
        for (size_t i = 0; i < 3; ++i)
            Set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }

private:
    // The last argument of setenv makes it replace an existing value; with 0 the old one would
    // stay.
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The destructor pairs these names with m_saved by index, so a name added here also needs the
    // loop bound there changed.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Entry i is the old value of kNames[i], or nullopt if that variable was not set.
    std::vector<std::optional<std::string>> m_saved;
};

// Shows the form in which the table keeps a file: the comment is gone, blanks around keys and
// values are trimmed, an empty value stays as "AddFile=", and an empty line separates two
// sections.
TEST(LanguageTable, LoadsSectionsInFileOrder) {
    TempDir dir;
    const std::string path =
        dir.WriteFile("ENG.ini", "; c\n[Language]\n Refresh = Reload \nAddFile=\n[Other]\nk=v\n");
    LanguageTable table;
    EXPECT_TRUE(LoadLanguageTable(path, table).has_value());
    EXPECT_EQ(table.Lines(),
              (std::vector<std::string>{"[Language]", "Refresh=Reload", "AddFile=", "", "[Other]", "k=v"}));
}

// A missing file counts as success, not as an error, and the two lines set before must survive.
// Callers can thus load without first asking whether the file exists.
TEST(LanguageTable, AMissingFileLeavesTheTableAsItWas) {
    TempDir dir;
    LanguageTable table;
    table.SetLines({"[Language]", "A=b"});
    EXPECT_TRUE(LoadLanguageTable(dir / "none.ini", table).has_value());
    EXPECT_EQ(table.Lines().size(), 2u);
}

// The path exists here but names a folder. It is treated like a missing file: success, and an
// unchanged table.
TEST(LanguageTable, AFolderIsNoLanguageFile) {
    TempDir dir;
    const std::string folder = dir.MakeDir("ENG.ini");
    LanguageTable table;
    table.SetLines({"x=y"});
    EXPECT_TRUE(LoadLanguageTable(folder, table).has_value());
    EXPECT_EQ(table.Lines().size(), 1u);
}

// The table is searched line by line across its sections. "CLEAR" meets "Clear=  Clear list "
// before "clear=Other" and gives "Clear list"; "Key=With=Equals" is split at its first "=", which
// leaves "With=Equals". A section header is not a key, so "[Language]" gives the default.
TEST(LanguageTable, LookupSemantics) {
    LanguageTable table;
    table.SetLines({"[Language]", "Refresh=", "Blank=   ", "Clear=  Clear list ", "", "[Second]",
                    "clear=Other", "Key=With=Equals", "[Third]", "Only=here"});
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"Refresh", "刷新", "刷新"},     // empty value falls back
        {"Blank", "默认", "默认"},       // blank value falls back
        {"CLEAR", "清空", "Clear list"}, // first in file order, letter case ignored, trimmed
        {"Key", "d", "With=Equals"},     {"Only", "d", "here"}, // any section counts
        {"Missing", "缺省", "缺省"},     {"[Language]", "d", "d"},
    };
    // Each case runs through LookupText and through the function from AsTextLookup, so the two
    // must keep the same rules.
    for (auto [key, defaultText, expected] : cases) {
        EXPECT_EQ(LookupText(table, key, defaultText), expected) << key;
        EXPECT_EQ(table.AsTextLookup()(key, defaultText), expected) << key;
    }
    // A component without an entry gives an empty string, since no default is passed that could
    // take its place.
    EXPECT_EQ(table.ComponentText("LabelSelectAll"), "");
    // With a registered text the default comes from the registry. "Refresh=" is empty in this
    // table, so the built-in "刷新" is returned.
    EXPECT_EQ(table.Lookup(texts::kRefresh), "刷新");
}

TEST(LanguageTable, TextLookupOutlivesItsTable) {
    TextLookup lookup;
    {
        LanguageTable table;
        table.SetLines({"A=1"});
        // The table is destroyed at the end of this block, so the returned function must not refer
        // to the table object itself; it has to keep the lines alive on its own.
        lookup = table.AsTextLookup();
    }
    EXPECT_EQ(lookup("a", "x"), "1");
}

// Spaces and tabs are removed at both ends but kept inside the text. The default is used when
// nothing remains, and it may itself be empty.
TEST(LanguageText, TrimOrDefault) {
    EXPECT_EQ(TrimOrDefault("  a b \t", "d"), "a b");
    EXPECT_EQ(TrimOrDefault(" \t ", "d"), "d");
    EXPECT_EQ(TrimOrDefault("", ""), "");
}

// The direct functions and the table read the same file by different rules, and this test pins
// down both. A direct lookup uses [Language] alone, with letter case ignored, and returns an empty
// value as it is.
TEST(LanguageText, DirectLookupReadsOnlySectionLanguageAndKeepsEmptyValues) {
    TempDir dir;
    const std::string path = dir.WriteFile(
        "ENG.ini", "[Other]\nSame=first\n[language]\nrefresh=\nSame=second\nAddFile= Add files \n");
    EXPECT_EQ(ReadLanguageText("Refresh", path, "刷新"), "");
    EXPECT_EQ(ReadLanguageText("Same", path, "d"), "second");
    EXPECT_EQ(ReadLanguageText(texts::kAddFile, path), "Add files");
    EXPECT_EQ(ReadLanguageText("Missing", path, "缺省"), "缺省");
    EXPECT_EQ(ReadLanguageText("AddFile", dir / "none.ini", "添加文件"), "添加文件");
    // The lookup made here follows the rules of ReadLanguageText but holds on to what it read, so
    // many texts can be fetched from one reading.
    const TextLookup direct = LanguageFileLookup(path);
    EXPECT_EQ(direct("Same", "d"), "second");
    EXPECT_EQ(direct("Refresh", "刷新"), "");
    EXPECT_EQ(direct("Missing", "缺省"), "缺省");
    // Making a lookup for a missing file is allowed; it then answers with the default.
    EXPECT_EQ(LanguageFileLookup(dir / "none.ini")("AddFile", "添加文件"), "添加文件");

    LanguageTable table;
    ASSERT_TRUE(LoadLanguageTable(path, table).has_value());
    // The table counts [Other] too and takes the first match, "first", where the direct lookup
    // gave "second". An empty value falls back to the default here.
    EXPECT_EQ(table.Lookup("Same", "d"), "first");
    EXPECT_EQ(table.Lookup("Refresh", "刷新"), "刷新");

    // One run reads the file once: a later change shows in the next lookup made.
    dir.WriteFile("ENG.ini", "[Language]\nSame=third\n");
    EXPECT_EQ(direct("Same", "d"), "second");
    EXPECT_EQ(LanguageFileLookup(path)("Same", "d"), "third");
}

// The two versions have the same length and are written right after each other, so a cache that
// relied on file size or a coarse time stamp could still return "1".
TEST(LanguageText, DirectLookupSeesAChangedFileAtOnce) {
    TempDir dir;
    const std::string path = dir.WriteFile("ENG.ini", "[Language]\nA=1\n");
    EXPECT_EQ(ReadLanguageText("A", path, ""), "1");
    dir.WriteFile("ENG.ini", "[Language]\nA=2\n");
    EXPECT_EQ(ReadLanguageText("A", path, ""), "2");
}

TEST(LanguageFiles, ListFilesRecursiveAndBaseNames) {
    TempDir dir;
    dir.WriteFile("Language/ENG.ini");
    dir.WriteFile("Language/sub/deeper/x.y.txt");
    dir.WriteFile("Language/README");
    std::vector<std::string> files = ListFilesRecursive(dir / "Language");
    // The order in which a folder is listed is not fixed, so the paths are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{dir / "Language/ENG.ini", dir / "Language/README",
                                               dir / "Language/sub/deeper/x.y.txt"}));
    EXPECT_TRUE(ListFilesRecursive(dir / "none").empty());
    EXPECT_EQ(FileBaseName("/a/b/ENG.ini"), "ENG");
    // Only the last extension is cut off, and a dot in a folder name does not count:
    // "/a/b.c/x.y.txt" gives "x.y".
    EXPECT_EQ(FileBaseName("/a/b.c/x.y.txt"), "x.y");
    EXPECT_EQ(FileBaseName("README"), "README");
}

// Without a language file there is nothing to choose: the list is empty and Selected is -1. As
// soon as one file exists, the built-in Chinese stands first, and a name that matches nothing,
// such as "CNS" without its file or "eng", selects that entry at index 0.
TEST(LanguageFiles, SettingsDialogList) {
    TempDir dir;
    EXPECT_TRUE(BuildLanguageList(dir / "Language/", "ENG").Items.empty());
    EXPECT_EQ(BuildLanguageList(dir / "Language/", "ENG").Selected, -1);

    dir.WriteFile("Language/ENG.ini");
    LanguageList onlyEnglish = BuildLanguageList(dir / "Language/", "CNS");
    EXPECT_EQ(onlyEnglish.Items, (std::vector<std::string>{"简体中文", "ENG"}));
    EXPECT_EQ(onlyEnglish.Selected, 0);
    EXPECT_EQ(BuildLanguageList(dir / "Language/", "ENG").Selected, 1);
    EXPECT_EQ(BuildLanguageList(dir / "Language/", "eng").Selected, 0) << "exact letter case";
    EXPECT_EQ(BuildLanguageList(dir / "Language/", "简体中文").Selected, 0);

    dir.WriteFile("Language/.keep");
    // A file such as ".keep" is no language and must not add an item.
    EXPECT_EQ(BuildLanguageList(dir / "Language/", "").Items, (std::vector<std::string>{"简体中文", "ENG"}));
}

// What follows the dot does not matter, but the part before it must match as a whole.
// "zh_CN.GB18030@x" counts as zh_CN, while "zh_CNX" does not count merely because it begins with
// zh_CN.
TEST(ChineseSystem, OnlyTheFourChineseLocalesCount) {
    const std::pair<const char*, bool> cases[] = {
        {"zh_CN.UTF-8", true}, {"zh_TW", true},           {"zh_HK.big5hkscs", true},
        {"zh_MO.UTF-8", true}, {"zh_CN.GB18030@x", true}, {"zh_SG.UTF-8", false},
        {"zh", false},         {"en_US.UTF-8", false},    {"C", false},
        {"", false},           {"zh_CNX", false},
    };
    for (auto [name, expected] : cases)
        EXPECT_EQ(IsChineseLocale(name), expected) << name;
}

TEST(ChineseSystem, LocaleVariablesInTheirOrder) {
    {
        // Each case has its own block, so the old variables are back before the next case sets its
        // own.
        LocaleScope scope("zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8");
        EXPECT_TRUE(IsChineseSystem());
    }
    {
        // An empty LC_ALL counts as not set. LC_MESSAGES comes next and decides with en_GB,
        // although LANG names a Chinese locale.
        LocaleScope scope("", "en_GB.UTF-8", "zh_TW.UTF-8");
        EXPECT_FALSE(IsChineseSystem());
    }
    {
        LocaleScope scope(nullptr, nullptr, "zh_HK.UTF-8");
        EXPECT_TRUE(IsChineseSystem());
    }
    {
        LocaleScope scope(nullptr, nullptr, "zh_SG.UTF-8");
        EXPECT_FALSE(IsChineseSystem());
    }
    {
        LocaleScope scope(nullptr, nullptr, nullptr);
        EXPECT_FALSE(IsChineseSystem());
    }
}

TEST(LanguageName, EveryWindowResolvesTheStoredNameAlike) {
    TempDir dir;
    // Settings file and language folder are found from the program path, so this moves both into
    // the temporary folder. It must come before SettingsFilePath is called, and because the path
    // is process-wide, the test resets it at the end.
    SetProgramPathForTesting(dir / "Norvanta");
    const std::string settings = SettingsFilePath();
    {
        LocaleScope english(nullptr, nullptr, "en_US.UTF-8");
        // The settings file does not exist yet. That case and the empty entry written next must
        // both fall back to the locale.
        EXPECT_EQ(LanguageNameForMainWindow(settings), "ENG");
        dir.WriteFile("Norvanta.ini", "[Setting]\nLanguage=\n");
        EXPECT_EQ(LanguageNameForMainWindow(settings), "ENG");
        dir.WriteFile("Norvanta.ini", "[Setting]\nLanguage=简体中文\n");
        // A stored name is returned as it stands and is not replaced by the locale's choice.
        EXPECT_EQ(LanguageNameForMainWindow(settings), "简体中文");
        EXPECT_EQ(LanguageNameForMainWindow(SettingsFile(settings)), "简体中文");
        EXPECT_EQ(ResolveLanguageName(""), "ENG");
        EXPECT_EQ(ResolveLanguageName("CNS"), "CNS");
    }
    {
        LocaleScope chinese(nullptr, nullptr, "zh_CN.UTF-8");
        dir.WriteFile("Norvanta.ini", "");
        // On a Chinese system an empty name is the result, and it stands for the built-in texts.
        // The temporary folder holds no language file that could claim zh_CN.
        EXPECT_EQ(LanguageNameForMainWindow(settings), "");
        EXPECT_EQ(ResolveLanguageName(""), "");
    }
    // The path is only put together from the name: no such file was written in this test.
    EXPECT_EQ(LanguageFilePath("ENG"), dir / "Language/ENG.ini");
    SetProgramPathForTesting("");
}

TEST(LanguageName, QtDialogsTakeTheLocaleOfTheInterface) {
    const struct {
        const char* name;
        const char* locale;
    } cases[] = {
        {"", "zh_CN"}, // the built-in texts, in force on a Chinese desktop
        {"简体中文", "zh_CN"}, {"CNS", "zh_CN"},
        {"ENG", ""},           {"Klingon", ""}, // a file of the user's own: Qt's English
    };
    // An empty result means that no Qt locale belongs to the name.
    for (const auto& c : cases)
        EXPECT_EQ(QtLocaleOfLanguage(c.name), c.locale) << c.name;
}

TEST(CountTexts, SayWhatIsCountedInTheLanguage) {
    // Through BuiltInText the Chinese defaults are used, which need no separate form for one item.
    EXPECT_EQ(RowCountText(14, BuiltInText), "14 个");
    EXPECT_EQ(CheckedCountText(14, 13, BuiltInText), "14 个，选中 13 个");
    const TextLookup english =
        LanguageFileLookup(std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/ENG.ini");
    EXPECT_EQ(RowCountText(0, english), "0 items");
    EXPECT_EQ(RowCountText(1, english), "1 item");
    EXPECT_EQ(CheckedCountText(14, 13, english), "14 items, 13 checked");
    // The number of rows picks the form, not the number of checked rows: one row gives "1 item".
    EXPECT_EQ(CheckedCountText(1, 1, english), "1 item, 1 checked");
    // The form follows the number of rows in the languages with more than two.
    const TextLookup russian =
        LanguageFileLookup(std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/RUS.ini");
    // The last digit alone does not decide in Russian: 21 takes the form for one, but 11 takes the
    // form for many, and 3 takes the form for few.
    EXPECT_EQ(RowCountText(3, russian), "3 элемента");
    EXPECT_EQ(RowCountText(11, russian), "11 элементов");
    EXPECT_EQ(RowCountText(21, russian), "21 элемент");
}

// A key in brackets, as Chinese captions write it, goes together with its brackets, so "(&X)"
// leaves nothing. Elsewhere only the "&" is dropped, "&&" becomes a plain "&", and brackets
// without an "&" stay.
TEST(WithoutMnemonic, DropsTheAccessKeyOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"导入文件列表(&I)", "导入文件列表"},
        {"&Import file list", "Import file list"},
        {"Add from f&older", "Add from folder"},
        {"Save && close", "Save & close"},
        {"(&X)", ""},
        {"No key", "No key"},
        {"Ends with &", "Ends with "},
        {"(a)", "(a)"},
    };
    for (const auto& [caption, title] : cases)
        EXPECT_EQ(WithoutMnemonic(caption), title) << caption;
}

// The arguments are strings and fill the place holders from left to right, whether these are "%d"
// or "%s". "%%" gives one percent sign without using an argument, and a lone "%" at the end stays
// as it is.
TEST(FormatText, FillsPlaceHoldersInOrder) {
    EXPECT_EQ(FormatText("Undo failed for %d file(s)", {"3"}), "Undo failed for 3 file(s)");
    EXPECT_EQ(FormatText("%s: %s %d%%", {"a", "b", "7"}), "a: b 7%");
    EXPECT_EQ(FormatText("%s and %s and %n", {"x"}), "x and %s and %n") << "missing arguments stay written";
    EXPECT_EQ(FormatText("100%", {}), "100%");
}

} // namespace
} // namespace norvanta
