// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/atomic_file.h"
#include "cli/run_cli.h"
#include "config/language.h"
#include "config/plural_rules.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvanta {
namespace {

using test::CliRun;
using test::RunCli;

// Runs the command line under chosen locales and compares its messages with the shipped language
// files, whose folder is found from the test data folder. The fixture previews a chosen number of
// clashing rows and builds the summary line expected for them from one language file. That lets
// the choice of the file and the choice of the plural form be tested apart. The last test turns to
// the template and to the check of language files.
std::string ShippedFolder() {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/";
}

class CliLanguages : public ::testing::Test {
protected:
    // A preview of rows that all lose their digits, so that all but the first clash.
    CliRun PreviewWithConflicts(int rows, const std::string& locale) {
        // With rows = 3, a1.txt, a2.txt and a3.txt all want a.txt; the first gets it and 2
        // conflicts are counted.
        std::vector<std::string> args = {"preview", "--set", "CheckBoxDeleteNumber=-1"};
        // A folder of its own each time, so that no earlier file joins the rows.
        const std::string folder = "t" + std::to_string(++m_runs) + "/";
        for (int i = 1; i <= rows; ++i)
            args.push_back(m_dir.WriteFile(folder + "a" + std::to_string(i) + ".txt"));
        return RunCli(args, m_dir.Path(), {"LANG=" + locale});
    }
    // The count goes in twice: as a number to choose the plural form, and as text to fill the
    // placeholder. Since the same plural helper makes the expected text, this line proves which
    // file was chosen; the literal lines in CountsTakeTheLanguagesPluralForms prove the forms.
    static std::string ConflictsLine(const std::string& language, int conflicts) {
        const TextLookup text = LanguageFileLookup(ShippedFolder() + language + ".ini");
        return "norvanta-cli: " +
               FormatText(PluralText(text, texts::kConflicts, static_cast<uint64_t>(conflicts)),
                          {std::to_string(conflicts)}) +
               "\n";
    }

    test::TempDir m_dir;
    int m_runs = 0;
};

// The command line chooses the file for the locale as the window does, and its counts take the
// language's plural forms.
TEST_F(CliLanguages, EachLocaleOfEachShippedLanguageChoosesItsFile) {
    const std::vector<LanguageInfo> languages = InstalledLanguages(ShippedFolder());
    // Keeps the loop from passing on an empty or wrong folder. Adding a shipped language means
    // raising this number.
    ASSERT_EQ(languages.size(), 12u);
    for (const LanguageInfo& language : languages)
        for (const std::string& locale : language.Locales) {
            // Two rows give one conflict, which is also why the exit code is 1.
            const CliRun run = PreviewWithConflicts(2, locale + ".UTF-8");
            EXPECT_EQ(run.ExitCode, 1) << run.Err;
            EXPECT_NE(run.Err.find(ConflictsLine(language.Name, 1)), std::string::npos)
                << locale << ": " << run.Err;
        }
}

// The row count is one above the number in the line, as the first row does not clash. The counts
// sit where forms change: Russian has different words for 1, 2 and 5, Polish for 4 and 5, while
// Japanese and Chinese need no separate singular.
TEST_F(CliLanguages, CountsTakeTheLanguagesPluralForms) {
    const struct {
        const char* locale;
        int rows;
        const char* line;
    } cases[] = {
        {"en_US.UTF-8", 2, "norvanta-cli: 1 conflict\n"},   {"en_US.UTF-8", 3, "norvanta-cli: 2 conflicts\n"},
        {"ru_RU.UTF-8", 2, "norvanta-cli: 1 конфликт\n"},   {"ru_RU.UTF-8", 3, "norvanta-cli: 2 конфликта\n"},
        {"ru_RU.UTF-8", 6, "norvanta-cli: 5 конфликтов\n"}, {"pl_PL.UTF-8", 5, "norvanta-cli: 4 konflikty\n"},
        {"pl_PL.UTF-8", 6, "norvanta-cli: 5 konfliktów\n"}, {"fr_FR.UTF-8", 2, "norvanta-cli: 1 conflit\n"},
        {"ja_JP.UTF-8", 3, "norvanta-cli: 競合 2 件\n"},    {"zh_CN.UTF-8", 3, "norvanta-cli: 2 个冲突\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = PreviewWithConflicts(c.rows, c.locale);
        EXPECT_NE(run.Err.find(c.line), std::string::npos) << c.locale << " " << c.rows << ": " << run.Err;
    }
}

TEST_F(CliLanguages, LanguageListTakesPriorityAndCIsEnglish) {
    EXPECT_NE(
        RunCli({"preview", "--set", "CheckBoxDeleteNumber=-1", m_dir.WriteFile("a1"), m_dir.WriteFile("a2")},
               m_dir.Path(), {"LANG=en_US.UTF-8", "LANGUAGE=de:fr"})
            .Err.find("norvanta-cli: 1 Konflikt\n"),
        std::string::npos);
    // The files from the first run are still there under their old names, since a preview renames
    // nothing. With LANG=C the LANGUAGE list is ignored, as gettext does.
    EXPECT_NE(RunCli({"preview", "--set", "CheckBoxDeleteNumber=-1", m_dir / "a1", m_dir / "a2"},
                     m_dir.Path(), {"LANG=C", "LANGUAGE=de"})
                  .Err.find("norvanta-cli: 1 conflict\n"),
              std::string::npos);
}

TEST_F(CliLanguages, PrintsTheTemplateAndChecksFiles) {
    const CliRun made = RunCli({"--language-template"}, m_dir.Path());
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const Result<std::string> shipped = ReadFileContent(ShippedFolder() + "TEMPLATE.ini");
    ASSERT_TRUE(shipped.has_value());
    // Compared byte for byte, so a change to what the program generates needs the shipped template
    // renewed with it.
    EXPECT_EQ(made.Out, *shipped);

    const Result<std::string> german = ReadFileContent(ShippedFolder() + "DEU.ini");
    const Result<std::string> english = ReadFileContent(ShippedFolder() + "ENG.ini");
    ASSERT_TRUE(german && english);
    m_dir.WriteFile("good/DEU.ini", *german);
    m_dir.WriteFile("good/ENG.ini", *english);
    const CliRun good = RunCli({"--check-language", m_dir / "good/DEU.ini"}, m_dir.Path());
    EXPECT_EQ(good.ExitCode, 0) << good.Out << good.Err;
    EXPECT_EQ(good.Out, (m_dir / "good/DEU.ini") + ": complete\n");

    const std::string bad = m_dir.WriteFile("bad/XYZ.ini", "[Language]\nRefresh=Reload\nNoSuchKey=1\n");
    // One bad file sets the exit code to 1 but does not end the check: the good file named after
    // it is still reported.
    const CliRun checked =
        RunCli({"--check-language", bad, "--check-language", m_dir / "good/DEU.ini"}, m_dir.Path());
    EXPECT_EQ(checked.ExitCode, 1);
    EXPECT_NE(checked.Out.find(bad + ": missing key LanguageName\n"), std::string::npos) << checked.Out;
    EXPECT_NE(checked.Out.find(bad + ": missing key SaveSize\n"), std::string::npos);
    EXPECT_NE(checked.Out.find(bad + ": extra key NoSuchKey\n"), std::string::npos);
    EXPECT_NE(checked.Out.find((m_dir / "good/DEU.ini") + ": complete\n"), std::string::npos);
}

} // namespace
} // namespace norvanta
