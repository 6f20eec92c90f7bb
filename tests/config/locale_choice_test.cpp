// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/atomic_file.h"
#include "config/language.h"
#include "config/plural_rules.h"
#include "config/settings_file.h"
#include "platform/program_location.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace norvanta {
namespace {

using test::TempDir;

// Sets the four locale variables for one scope (null unsets one) and puts the old values back.
class LocaleVariables {
public:
    // The arguments come in the order of kNames. Each old value is read before its variable is
    // changed, so saving and setting can share one loop.
    LocaleVariables(const char* lcAll, const char* lcMessages, const char* lang, const char* language) {
        const char* values[] = {lcAll, lcMessages, lang, language};
        for (size_t i = 0; i < 4; ++i) {
            const char* old = std::getenv(kNames[i]);
            // Copied into a string, since the next setenv may invalidate the pointer from getenv.
            m_saved[i] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(kNames[i], values[i]);
        }
    }
    // An entry without a value means that the variable was not set, so it is removed again and not
    // left empty.
    ~LocaleVariables() {
        for (size_t i = 0; i < 4; ++i)
            Set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    // A copy would restore the old values a second time, possibly over those of a newer scope.
    LocaleVariables(const LocaleVariables&) = delete;
    LocaleVariables& operator=(const LocaleVariables&) = delete;

private:
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The index ties a name to its constructor argument and to its entry in m_saved, so the order
    // must stay the same in all three places.
    static constexpr const char* kNames[4] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::optional<std::string> m_saved[4];
};

std::string ShippedFolder() {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/";
}

// A program folder with the shipped language files beside the program.
class LocaleChoice : public ::testing::Test {
protected:
    // Copies the shipped files into a temporary program folder, so a test can add or replace
    // language files without touching the shipped ones. If a file cannot be read, the ASSERT fails
    // and gtest skips the test body.
    void SetUp() override {
        SetProgramPathForTesting(m_dir / "norvanta");
        for (const LanguageInfo& language : InstalledLanguages(ShippedFolder())) {
            const Result<std::string> text = ReadFileContent(ShippedFolder() + language.Name + ".ini");
            ASSERT_TRUE(text.has_value());
            m_dir.WriteFile("Language/" + language.Name + ".ini", *text);
        }
    }
    // The program path is process-wide; left as it is, it would point later tests to a folder that
    // is gone.
    void TearDown() override { SetProgramPathForTesting(""); }

    // Returns the language picked when no name is stored. LC_ALL and LC_MESSAGES are unset so that
    // they cannot overrule the two arguments, and the old environment returns only after the name
    // has been resolved.
    static std::string ChosenFor(const char* lang, const char* language = nullptr) {
        const LocaleVariables scope(nullptr, nullptr, lang, language);
        return ResolveLanguageName("");
    }

    // gtest makes a new fixture object for each test, so files added by one test are not seen by
    // the next.
    TempDir m_dir;
};

TEST_F(LocaleChoice, EachShippedLanguageIsChosenForEachOfItsLocales) {
    const std::vector<LanguageInfo> languages = InstalledLanguages(LanguageFolder());
    // Guards the loop below, which would pass without checking anything if the folder were empty.
    ASSERT_EQ(languages.size(), 12u);
    for (const LanguageInfo& language : languages) {
        ASSERT_FALSE(language.Locales.empty()) << language.Name;
        for (const std::string& locale : language.Locales) {
            // The locale must lead to the same file with an encoding after it and without one.
            EXPECT_EQ(ChosenFor((locale + ".UTF-8").c_str()), language.Name) << locale;
            EXPECT_EQ(ChosenFor(locale.c_str()), language.Name) << locale;
        }
    }
}

TEST_F(LocaleChoice, UsualFallbacks) {
    // An entry of LANGUAGE that no file serves is passed over: "nl:de_AT:fr" skips nl and stops at
    // de_AT, so fr is not reached. If no entry fits, as with "xx", LANG decides, and an empty
    // LANGUAGE has the same effect as an unset one.
    const struct {
        const char* lang;
        const char* language; // LANGUAGE, null for unset
        const char* chosen;
    } cases[] = {
        {"de_IT.UTF-8", nullptr, "DEU"}, // a country the file does not name: its language
        {"pt_PT.UTF-8", nullptr, "PTB"}, // no European Portuguese file: the Brazilian one
        {"zh_TW.Big5", nullptr, "CHT"},
        {"zh_HK.UTF-8", nullptr, "CHT"},
        {"zh_MO", nullptr, "CHT"},
        {"zh_CN.GB18030", nullptr, "CNS"},
        {"zh_SG.UTF-8", nullptr, "CNS"},
        {"sr_RS@latin", nullptr, "ENG"},
        {"nl_NL.UTF-8", nullptr, "ENG"},
        {"en_AU.UTF-8", nullptr, "ENG"},
        {"C.UTF-8", nullptr, "ENG"},
        {nullptr, nullptr, "ENG"},
        // LANGUAGE's list comes first, in its order, but not under the C locale.
        {"en_US.UTF-8", "fr:de", "FRA"},
        {"en_US.UTF-8", "nl:de_AT:fr", "DEU"},
        {"de_DE.UTF-8", "xx", "DEU"},
        {"C", "fr", "ENG"},
        {"POSIX", "ja", "ENG"},
        {"ko_KR.UTF-8", "", "KOR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChosenFor(c.lang, c.language), c.chosen)
            << (c.lang ? c.lang : "(unset)") << " / " << (c.language ? c.language : "(unset)");
}

TEST_F(LocaleChoice, LcAllThenLcMessagesThenLang) {
    {
        // The three variables name three different languages, so the result shows which one was
        // used.
        const LocaleVariables scope("ru_RU.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", nullptr);
        EXPECT_EQ(ResolveLanguageName(""), "RUS");
    }
    {
        // An empty LC_ALL is passed over like an unset one, which leaves the choice to
        // LC_MESSAGES.
        const LocaleVariables scope("", "ja_JP.UTF-8", "de_DE.UTF-8", nullptr);
        EXPECT_EQ(ResolveLanguageName(""), "JPN");
    }
    // A stored name wins over any locale.
    const LocaleVariables scope(nullptr, nullptr, "de_DE.UTF-8", nullptr);
    EXPECT_EQ(ResolveLanguageName("KOR"), "KOR");
    m_dir.WriteFile("norvanta.ini", "[Setting]\nLanguage=PLK\n");
    EXPECT_EQ(LanguageNameForMainWindow(SettingsFilePath()), "PLK");
}

// The added file claims pt_PT and plain pt. For pt_BR the exact claim of PTB wins over the plain
// pt of POR. No file names pt_AO, so the language alone decides, and POR sorts before PTB.
TEST_F(LocaleChoice, AMoreExactLocaleOfAnotherFileComesBeforeALanguageAlone) {
    m_dir.WriteFile("Language/POR.ini", "[Language]\nLanguageName=Português\nLocales=pt_PT pt\n");
    EXPECT_EQ(ChosenFor("pt_BR.UTF-8"), "PTB");
    EXPECT_EQ(ChosenFor("pt_PT.UTF-8"), "POR");
    EXPECT_EQ(ChosenFor("pt_AO.UTF-8"), "POR") << "both claim pt: the first by file name";
}

// A file of the kind made before files said whom they are for: chosen only by name, and then
// it works as before.
TEST_F(LocaleChoice, AHandMadeFileWithoutTheNewEntriesStillWorks) {
    const std::string path = m_dir.WriteFile("Language/XYZ.ini", "[Language]\nRefresh=Reload\nItem=things\n");
    EXPECT_EQ(ChosenFor("xy_ZZ.UTF-8"), "ENG");
    const LanguageInfo info = ReadLanguageInfo(path);
    // Without a LanguageName entry the base name of the file is shown.
    EXPECT_EQ(info.DisplayName, "XYZ");
    EXPECT_TRUE(info.Locales.empty());
    EXPECT_TRUE(info.PluralRule.empty());
    EXPECT_EQ(ResolveLanguageName("XYZ"), "XYZ");
    EXPECT_EQ(ReadLanguageText("Refresh", LanguageFilePath("XYZ"), "x"), "Reload");
    // Without a plural rule the text of the key itself is used, even for a count of 1.
    EXPECT_EQ(PluralText(LanguageFileLookup(path), texts::kItem, 1), "things");
    EXPECT_EQ(QtLocaleOfLanguage("XYZ"), "");
    const LanguageList list = BuildLanguageList(LanguageFolder(), "XYZ");
    // Selected is -1 when there is nothing to select, and cast to size_t that would be a huge
    // index, so the test stops here first.
    ASSERT_GE(list.Selected, 0);
    EXPECT_EQ(list.Items[static_cast<size_t>(list.Selected)], "XYZ");
    EXPECT_EQ(list.Values[static_cast<size_t>(list.Selected)], "XYZ");
}

// The files' heads are read first: entries further in, or on the line the head cuts, are still found.
TEST_F(LocaleChoice, EntriesBeyondTheHeadOfTheFileAreFound) {
    // After n bytes of padding, LanguageName starts at byte n + 14, Locales at n + 40 and
    // PluralRule at n + 60. With 4045 the Locales line covers bytes 4085 to 4104, and with 4070
    // the LanguageName line covers 4084 to 4109, so the paddings move different lines across the
    // same region.
    for (const size_t padding :
         {size_t{0}, size_t{4000}, size_t{4045}, size_t{4070}, size_t{4090}, size_t{4094}, size_t{9000}}) {
        SCOPED_TRACE(padding);
        const std::string path = m_dir.WriteFile(
            "Language/XYZ.ini",
            "; " + std::string(padding, 'c') +
                "\n[Language]\nLanguageName=Xyz language\nLocales=xy_ZZ xy_QQ\nPluralRule=one\n");
        const LanguageInfo info = ReadLanguageInfo(path);
        EXPECT_EQ(info.DisplayName, "Xyz language");
        EXPECT_EQ(info.Locales, (std::vector<std::string>{"xy_ZZ", "xy_QQ"}));
        EXPECT_EQ(info.PluralRule, "one");
    }
}

TEST_F(LocaleChoice, SettingsListShowsEachFilesOwnName) {
    m_dir.WriteFile("Language/TEMPLATE.ini", "[Language]\nLanguageName=English\n");
    const LanguageList list = BuildLanguageList(LanguageFolder(), "DEU");
    // Items are the names shown and Values the names stored. They belong together by index, so
    // their lengths must agree.
    ASSERT_EQ(list.Items.size(), list.Values.size());
    // The Chinese file holds the built-in texts: one item for both; the template is no language.
    EXPECT_EQ(std::count(list.Items.begin(), list.Items.end(), "简体中文"), 1);
    // The first entry shows the built-in name but stores "CNS", because the file is present here.
    EXPECT_EQ(list.Values.front(), "CNS");
    EXPECT_EQ(std::count(list.Values.begin(), list.Values.end(), "TEMPLATE"), 0);
    EXPECT_EQ(list.Items.size(), 12u);
    ASSERT_GE(list.Selected, 0);
    EXPECT_EQ(list.Items[static_cast<size_t>(list.Selected)], "Deutsch");
    // The first element is written as std::pair to give the list its type; the others can then be
    // plain braces.
    for (const auto& [name, shown] :
         {std::pair{"RUS", "Русский"}, {"CHT", "繁體中文"}, {"PTB", "Português (Brasil)"}}) {
        const auto at = std::find(list.Values.begin(), list.Values.end(), name);
        ASSERT_NE(at, list.Values.end()) << name;
        EXPECT_EQ(list.Items[static_cast<size_t>(at - list.Values.begin())], shown);
    }
    // The file's name and the built-in name both select the one shared entry.
    EXPECT_EQ(BuildLanguageList(LanguageFolder(), "CNS").Selected, 0);
    EXPECT_EQ(BuildLanguageList(LanguageFolder(), "简体中文").Selected, 0);
}

// The first entry of Locales is used, so its order in a language file matters. ENG gives an empty
// result although its Locales entry is filled, and the empty name gives zh_CN for the built-in
// texts.
TEST_F(LocaleChoice, QtDialogsTakeTheFirstLocaleOfTheFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"DEU", "de_DE"}, {"CHT", "zh_TW"}, {"PTB", "pt_BR"}, {"CNS", "zh_CN"},
        {"JPN", "ja_JP"}, {"ENG", ""},      {"", "zh_CN"},
    };
    for (auto [name, locale] : cases)
        EXPECT_EQ(QtLocaleOfLanguage(name), locale) << name;
}

} // namespace
} // namespace norvanta
