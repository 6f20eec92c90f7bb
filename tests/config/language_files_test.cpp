// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/atomic_file.h"
#include "base/ini_document.h"
#include "config/language.h"
#include "config/language_kit.h"
#include "config/plural_rules.h"
#include "config/text_registry.h"
#include "rules/rename_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace norvanta {
namespace {

// The path lies two levels above the test data folder and ends with a slash, so ShippedFilePath
// can append a file name directly and InstalledLanguages can list the same folder.
std::string ShippedFolder() {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/";
}

std::string ShippedFilePath(const std::string& name) {
    return ShippedFolder() + name;
}

// A file that cannot be read gives an empty string instead of an error, so the failure shows up
// later as a text that lacks its keys. Tests that want the error message call ReadFileContent
// themselves and assert on the result.
std::string ShippedText(const std::string& name) {
    const Result<std::string> text = ReadFileContent(ShippedFilePath(name));
    return text ? *text : std::string();
}

// Every language file the program ships, found in the folder so a new one is checked too.
std::vector<std::string> ShippedLanguageFiles() {
    std::vector<std::string> names;
    // InstalledLanguages names a language by its file name without the extension, so ".ini" is put
    // back here. Its order is kept, and AreTheTwelveInterfaces compares that order too.
    for (const LanguageInfo& language : InstalledLanguages(ShippedFolder()))
        names.push_back(language.Name + ".ini");
    return names;
}

// Looks for one byte from E4 to E9, which in UTF-8 starts the characters U+4000 to U+9FFF.
// Continuation bytes lie between 80 and BF and cannot match, and neither can an accented Latin
// letter such as "é" (C3 A9).
bool HasChineseCharacter(std::string_view text) {
    // The CJK ideographs all start with a lead byte from E4 to E9 in UTF-8.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a byte such as E5 is negative and would fail the range test
        // without this cast.
        auto byte = static_cast<unsigned char>(c);
        return byte >= 0xE4 && byte <= 0xE9;
    });
}

// The parameter is a file name with its extension, such as "DEU.ini". Each TEST_P below runs once
// for each file that INSTANTIATE_TEST_SUITE_P lists.
class ShippedLanguageFile : public ::testing::TestWithParam<std::string> {};

// The translator's check: no key missing or extra, place holders as in English, the plural
// forms the file's rule asks for, and the entries that say whom the file is for.
TEST_P(ShippedLanguageFile, PassesTheLanguageCheck) {
    // The last argument is true just for ENG.ini, which is then compared with itself; the other
    // files are checked as translations of it.
    const std::vector<std::string> problems =
        CheckLanguageFile(ShippedText(GetParam()), ShippedText("ENG.ini"), GetParam() == "ENG.ini");
    // The problems are joined one to a line, so a single failure shows the translator the whole
    // list.
    std::string all;
    for (const std::string& problem : problems)
        all += "\n  " + problem;
    EXPECT_TRUE(problems.empty()) << GetParam() << ":" << all
                                  << "\n(scripts/language-check lists what each file lacks)";
    const LanguageInfo info = ReadLanguageInfo(ShippedFilePath(GetParam()));
    // ReadLanguageInfo falls back to the file's base name when there is no LanguageName entry, so
    // a difference proves that the file gives a name of its own.
    EXPECT_NE(info.DisplayName, info.Name);
    EXPECT_FALSE(info.Locales.empty());
    EXPECT_NE(FindPluralRule(info.PluralRule), nullptr) << info.PluralRule;
}

// Compares the file with the texts registered in the program, where the check above compares it
// with ENG.ini. A key that both files lack is therefore caught here.
TEST_P(ShippedLanguageFile, CoversEveryKeyAndEveryVisibleComponent) {
    const std::string path = ShippedFilePath(GetParam());
    const Result<std::string> text = ReadFileContent(path);
    ASSERT_TRUE(text.has_value()) << text.error().Message;
    IniDocument document = IniDocument::Parse(*text);
    // The values below are read from [Language] alone, so a second section, or a missing one,
    // stops the test at once.
    ASSERT_EQ(document.SectionNames(), (std::vector<std::string>{"Language"}));

    for (std::string_view key : RegisteredKeys()) {
        std::optional<std::string> value = document.Value("Language", key);
        // Must be an ASSERT: the next lines dereference the optional, which a missing key leaves
        // empty.
        ASSERT_TRUE(value.has_value()) << GetParam() << " lacks key " << key;
        EXPECT_FALSE(value->empty()) << key;
        // The expected place holders come from the built-in default. Dereferencing it needs no
        // check, since the key was taken from RegisteredKeys.
        EXPECT_EQ(PlaceHolders(*value), PlaceHolders(*RegisteredDefault(key))) << key;
    }
    // The list holds pointers, so the two component tables are walked in place and not copied.
    for (const auto* components : {&MainWindowComponents(), &FileTimeWindowComponents()})
        for (const ComponentCaption& component : *components) {
            // A component's caption is stored under the component's own name, in the same section
            // as the other texts.
            std::optional<std::string> value = document.Value("Language", component.Name);
            ASSERT_TRUE(value.has_value()) << GetParam() << " lacks component " << component.Name;
            EXPECT_FALSE(value->empty()) << component.Name;
        }

    // Loaded as the main window loads it, every key resolves through the table too.
    LanguageTable table;
    // Loading also reports success for a missing file and then leaves the table empty, so this
    // assertion alone proves little; the lookups after it show that the texts arrived.
    ASSERT_TRUE(LoadLanguageTable(path, table).has_value());
    // "\x01" serves as a default that no real text equals. Lookup returns it when the key is
    // missing or its value is blank, so getting it back means that the key did not resolve.
    for (std::string_view key : RegisteredKeys())
        EXPECT_NE(table.Lookup(key, "\x01"), "\x01") << key;
}

TEST_P(ShippedLanguageFile, KeepsTagDescriptionsDistinct) {
    // The preset list finds a tag by its description, so no two may be equal.
    TextLookup lookup = LanguageFileLookup(ShippedFilePath(GetParam()));
    // insert reports false in its second member when the description is already in the set, which
    // is how a duplicate is found.
    std::set<std::string> descriptions;
    for (const auto& [tag, description] : TagDescriptions(lookup)) {
        EXPECT_TRUE(descriptions.insert(description).second) << description;
        // rfind with position 0 can match only at the start of the text, so a result of 0 means
        // "begins with the tag". For example, "<n3s10i2#>" must open its own description.
        EXPECT_EQ(description.rfind(tag, 0), 0u) << "a description starts with its tag: " << description;
    }
}

// Alt with a letter opens one menu of the bar: each has its own access key.
TEST_P(ShippedLanguageFile, MenuBarAccessKeysAreDistinct) {
    const IniDocument document = IniDocument::Parse(ShippedText(GetParam()));
    std::set<std::string> keys;
    for (const char* menu : {"MenuFile", "MenuOperation", "MenuSetting", "MenuItem11"}) {
        // A missing key becomes an empty caption, which the ASSERT on "&" then reports together
        // with the file and the menu.
        const std::string caption = document.Value("Language", menu).value_or("");
        const size_t at = caption.find('&');
        ASSERT_NE(at, std::string::npos) << GetParam() << " " << menu << "=" << caption;
        // Ensures that at least one byte follows the "&", so the key cut out below is not empty.
        ASSERT_LT(at + 1, caption.size());
        EXPECT_EQ(caption.find('&', at + 1), std::string::npos) << menu << "=" << caption;
        // The key is the character after "&", an ASCII letter or a whole UTF-8 sequence.
        size_t length = 1;
        // Continuation bytes have the form 10xxxxxx, hence the mask C0 and the value 80. For "&Й"
        // (D0 99 after the "&") the length grows from 1 to 2; for "&Fi" the "i" (69) gives 40 and
        // the length stays 1.
        while (at + 1 + length < caption.size() &&
               (static_cast<unsigned char>(caption[at + 1 + length]) & 0xC0) == 0x80)
            ++length;
        std::string key = caption.substr(at + 1, length);
        // "F" and "f" are the same access key, so one-byte keys are compared in lower case. Longer
        // sequences are compared as they stand. The inner cast is needed because tolower is
        // undefined for negative values other than EOF.
        if (key.size() == 1) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
        EXPECT_TRUE(keys.insert(key).second)
            << GetParam() << ": " << menu << "=" << caption << " repeats " << key;
    }
}

// The folder is read while gtest registers the tests, before a test body runs, so a file added to
// it becomes a new set of tests without a change here.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguageFile, ::testing::ValuesIn(ShippedLanguageFiles()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so "DEU.ini" becomes "DEU". The part before the first dot has
                             // to be unique among the files.
                             return param.param.substr(0, param.param.find('.'));
                         });

// Fixes both the names and their order, so adding or removing a language means editing this list.
// It also fails for an empty folder, for which the parameterized tests would have nothing to run
// on. TEMPLATE.ini lies in the same folder but must not be listed.
TEST(ShippedLanguageFiles, AreTheTwelveInterfaces) {
    EXPECT_EQ(ShippedLanguageFiles(),
              (std::vector<std::string>{"CHT.ini", "CNS.ini", "DEU.ini", "ENG.ini", "ESP.ini", "FRA.ini",
                                        "ITA.ini", "JPN.ini", "KOR.ini", "PLK.ini", "PTB.ini", "RUS.ini"}));
}

// No two files claim one locale: which one a user gets would depend on the files' order.
TEST(ShippedLanguageFiles, ClaimEachLocaleOnce) {
    std::set<std::string> claimed;
    for (const LanguageInfo& language : InstalledLanguages(ShippedFolder()))
        for (const std::string& locale : language.Locales)
            EXPECT_TRUE(claimed.insert(locale).second) << locale << " claimed twice, by " << language.Name;
}

// The committed template is what the program makes now; after a text is added, the check
// names the command that writes it again.
TEST(LanguageTemplate, ShippedTemplateIsCurrent) {
    // The whole text is compared, comments included, so editing a text in ENG.ini makes the
    // committed template out of date as well.
    EXPECT_EQ(ShippedText("TEMPLATE.ini"), LanguageTemplate(ShippedText("ENG.ini")))
        << "run: scripts/language-check --update-template";
}

TEST(LanguageTemplate, HoldsEveryKeyWithItsEnglishTextAndPassesTheCheck) {
    const std::string made = LanguageTemplate(ShippedText("ENG.ini"));
    const IniDocument english = IniDocument::Parse(ShippedText("ENG.ini"));
    const IniDocument document = IniDocument::Parse(made);
    // Goes from English to the template, so a key that the template drops is found here;
    // CheckLanguageFile below looks for extra keys as well.
    for (const auto& [key, value] : english.Entries("Language"))
        EXPECT_EQ(document.Value("Language", key), value) << key;
    EXPECT_TRUE(CheckLanguageFile(made, ShippedText("ENG.ini"), false).empty());
    // Where each text shows and what its place holders stand for.
    EXPECT_NE(made.find("; count. Link under the list; %d: the number of rows that cannot be renamed\n"
                        "Conflicts=%d conflicts\nConflicts.one=%d conflict\n"),
              std::string::npos);
    // The heading of a group must stand directly above the group's first key.
    EXPECT_NE(made.find("; ---- Settings dialog ----\nSaveSize="), std::string::npos);
}

// A text the English file lacks still has a line in the template, with the built-in text.
TEST(LanguageTemplate, NamesTextsWithoutEnglish) {
    // With nothing but the section header as English input, a text has to come from the registry,
    // here "刷新" for Refresh.
    const std::string made = LanguageTemplate("[Language]\n");
    EXPECT_NE(made.find("; no English text yet\nRefresh=刷新\n"), std::string::npos);
}

// Each case changes one thing in the shipped German file and expects one exact message. The cases
// therefore depend on the wording of DEU.ini: whoever edits one of the quoted German texts must
// edit the case too.
TEST(LanguageCheck, FindsEachKindOfFault) {
    const std::string english = ShippedText("ENG.ini");
    const std::string german = ShippedText("DEU.ini");
    // Replaces the first match only, in a copy. When the text is not found, the file comes back
    // unchanged, and the case then fails with "no problem found".
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The place holders in a message are joined in their order: changing the first of two "%s" to
    // "%d" gives "%d%s" against "%s%s". Cases that append to the German text need it to end with a
    // line break and, for added keys, to end inside [Language].
    const struct {
        const char* name;
        std::string file;
        std::string problem;
    } cases[] = {
        {"missing key", replaced(german, "Refresh=Aktualisieren\n", ""), "missing key Refresh"},
        {"missing component", replaced(german, "LabelSelectAll=Alle\n", ""), "missing key LabelSelectAll"},
        {"extra key", german + "Refrsh=Aktualisieren\n", "extra key Refrsh"},
        {"place holder lost", replaced(german, "Zeile %d behält", "Zeile behält"),
         "TargetKept: place holders \"\", English has \"%d\""},
        {"place holder of another kind", replaced(german, "Datei %s kann", "Datei %d kann"),
         "WriteFileFailed: place holders \"%d%s\", English has \"%s%s\""},
        {"plural form missing", replaced(german, "Conflicts.one=%d Konflikt\n", ""),
         "missing key Conflicts.one"},
        {"plural form the rule has not", german + "Conflicts.few=%d Konflikte\n", "extra key Conflicts.few"},
        {"plural form's place holder",
         replaced(german, "Conflicts.one=%d Konflikt", "Conflicts.one=ein Konflikt"),
         "Conflicts.one: place holders \"\", English has \"%d\""},
        {"unknown rule", replaced(german, "PluralRule=one", "PluralRule=german"),
         "unknown plural rule \"german\""},
        {"no locales", replaced(german, "Locales=", "Locale="), "missing key Locales"},
        {"empty text", replaced(german, "Refresh=Aktualisieren", "Refresh="), "empty text for Refresh"},
        {"another section", german + "[Extra]\nk=v\n", "section [Extra]: every text belongs in [Language]"},
        {"unknown named place holder", replaced(german, "{offset}", "{ofset}"),
         "InvalidFindRegex: unknown place holder {ofset}"},
    };
    // The unchanged file must pass first; otherwise a problem already in it could make a case
    // succeed.
    ASSERT_TRUE(CheckLanguageFile(german, english, false).empty());
    for (const auto& c : cases) {
        const std::vector<std::string> problems = CheckLanguageFile(c.file, english, false);
        // Other problems may come with the expected one, so it is searched for in the list and
        // need not be the only entry.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
            << c.name << ": " << (problems.empty() ? std::string("no problem found") : problems.front());
    }
    // The program finds keys whatever their letter case, so neither does the check complain.
    EXPECT_TRUE(CheckLanguageFile(replaced(german, "Refresh=", "REFRESH="), english, false).empty());
}

TEST(ShippedLanguageFiles, EnglishHoldsNoChineseText) {
    const Result<std::string> text = ReadFileContent(ShippedFilePath("ENG.ini"));
    // Needed because an unread file would leave the loop below without entries, and the test would
    // pass without checking a text.
    ASSERT_TRUE(text.has_value()) << text.error().Message;
    IniDocument document = IniDocument::Parse(*text);
    for (const auto& [key, value] : document.Entries("Language"))
        EXPECT_FALSE(HasChineseCharacter(value)) << key << "=" << value;
}

TEST(ShippedLanguageFiles, ChineseTextsAreTheBuiltInDefaults) {
    const Result<std::string> text = ReadFileContent(ShippedFilePath("CNS.ini"));
    ASSERT_TRUE(text.has_value()) << text.error().Message;
    IniDocument document = IniDocument::Parse(*text);
    for (std::string_view key : RegisteredKeys()) {
        // An INI value is a single line without blanks around it, so the default is brought to the
        // same form before the comparison: trimmed, and with its line breaks removed.
        std::string expected = TrimBlanks(*RegisteredDefault(key));
        expected.erase(
            std::remove_if(expected.begin(), expected.end(), [](char c) { return c == '\r' || c == '\n'; }),
            expected.end());
        // The left side is an optional, so a missing key compares unequal and fails as well.
        EXPECT_EQ(document.Value("Language", key), expected) << key;
    }
}

// Every text the rules look up must be in the registry with the same default.
TEST(TextRegistry, HoldsEveryTextTheRulesLookUp) {
    std::vector<std::pair<std::string, std::string>> asked;
    // Stands in for a language file: it notes each key with its default and returns the default.
    // Both are copied into strings, because a string_view need not stay valid after the call.
    TextLookup recorder = [&](std::string_view key, std::string_view defaultText) {
        asked.emplace_back(key, defaultText);
        return std::string(defaultText);
    };
    // These four are called just for the lookups they make; the lists they return are not used.
    TransformItems(recorder);
    DeleteDirectionItems(recorder);
    InsertDirectionItems(recorder);
    TagDescriptions(recorder);
    // Without a recorded lookup the loop below would have nothing to compare and would pass.
    ASSERT_FALSE(asked.empty());
    const auto& registry = TextRegistry();
    for (const auto& [key, defaultText] : asked) {
        // Key and default must match in the same entry, so a default changed in one place but not
        // in the other fails here.
        bool found = std::any_of(registry.begin(), registry.end(), [&](const TextKey& text) {
            return text.Key == key && text.Default == defaultText;
        });
        EXPECT_TRUE(found) << key << " / " << defaultText;
    }
}

TEST(TextRegistry, KeysAndComponentsAreUnique) {
    const std::vector<std::string_view> keys = RegisteredKeys();
    // A lower bound, so registering more texts does not break the test, while losing a large part
    // of the registry does.
    EXPECT_GE(keys.size(), 124u);
    EXPECT_EQ(RegisteredDefault("UndoFailed"), "撤销失败的文件数：%d");
    EXPECT_EQ(RegisteredDefault("<n3s10i2#>"), "<n3s10i2#>  数字递增(3、10和2为变量)，如：010、012、014");
    EXPECT_EQ(RegisteredDefault("Clear"), "清空文件列表");
    // An unknown key gives nullopt, which callers can tell apart from a registered text.
    EXPECT_EQ(RegisteredDefault("nothing"), std::nullopt);

    std::set<std::string_view> names;
    for (const ComponentCaption& component : MainWindowComponents())
        EXPECT_TRUE(names.insert(component.Name).second) << component.Name;
    // DesignCaption finds a component's built-in caption by the component's name and, like
    // RegisteredDefault, gives nullopt for an unknown one.
    EXPECT_EQ(DesignCaption("LabelSelectAll"), "全选");
    EXPECT_EQ(DesignCaption("Button4"), "同步");
    EXPECT_EQ(DesignCaption("Nothing"), std::nullopt);
}

} // namespace
} // namespace norvanta
