// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/utf8.h"
#include "cli/json_lines.h"
#include "cli/run_cli.h"
#include "config/profile.h"
#include "platform/program_location.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace norvanta {
namespace {

using test::CliRun;
using test::RunCli;
using Args = std::vector<std::string>;
using test::ParseJsonLines;

// Drives the command line from its arguments to the printed rows, the exit code and the files on
// disk. The fixture holds a small folder; Run and Preview start the program in it, and the tests
// look at standard output and standard error separately. Tests of rules mostly preview, which
// leaves the files alone, so many runs can share one folder; those that rename keep a journal and
// often undo before the next run. SplitOnNul and ParseJsonLines turn the machine forms back into
// fields. The last tests hold the generated manual page and shell completions against the help.
std::vector<std::string> SplitOnNul(const std::string& text) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\0', pos);
        // EXPECT_NE records the failure but goes on, so the break below is needed: with end at
        // npos, pos = end + 1 would wrap to 0 and the loop would start over without end.
        EXPECT_NE(end, std::string::npos) << "the last field is not ended by NUL";
        if (end == std::string::npos) break;
        fields.push_back(text.substr(pos, end - pos));
        // Steps over the NUL. Two in a row give an empty field, so callers can rely on the field
        // count.
        pos = end + 1;
    }
    return fields;
}

// Folder d holds three files on top and one in d/sub that is listed only when subfolders are
// included. Several tests count output rows against that 3, so a file added to d here changes
// their numbers.
class CliOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Between them the three names hold digits, both letter cases, symbols, blanks, Chinese
        // characters and an upper-case extension, so that the rules under test find something to
        // change. Each file's content is its own name, which lets a test tell the files apart
        // after a rename.
        for (const char* name : {"Holiday 2024 img_07.jpg", "report-v2 final#.TXT", "一二三 简体 Pic.txt"})
            m_dir.WriteFile(std::string("d/") + name, name);
        m_dir.WriteFile("d/sub/Deep note.md", "deep");
        // Beside d and not inside it, so the journal never turns up as a row of the folder being
        // renamed.
        m_journal = m_dir / "journal";
    }
    // The program starts in the temporary folder, so arguments such as d and p.ini can be
    // relative. Rows still come out with full paths, which is why expected texts are built from
    // m_dir.
    CliRun Run(const Args& args, const std::vector<std::string>& environment = {}) {
        return RunCli(args, m_dir.Path(), environment);
    }
    // Preview of folder d with the options.
    CliRun Preview(const Args& options) {
        Args args = {"preview"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("d");
        return Run(args);
    }

    test::TempDir m_dir;
    std::string m_journal;
};

// ---- Named options and their --set forms ----

struct NamedCase {
    // The options as a user types them.
    Args Named;
    // The same request through --set, which names the stored settings directly; its preview is the
    // reference.
    Args Set;
    // False where a later option takes back an earlier one, as keep does after upper: the preview
    // must then equal the one without options.
    bool ChangesPreview = true;
};

// GoogleTest finds this overload through argument-dependent lookup and uses it to show the
// parameter of a failing case; without it the struct would be printed as raw bytes.
void PrintTo(const NamedCase& c, std::ostream* os) {
    for (const std::string& a : c.Named)
        *os << a << ' ';
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in ::testing::Test a
// second time, next to the one CliOptionsTest already derives from.
class NamedOptionTest : public CliOptionsTest, public ::testing::WithParamInterface<NamedCase> {};

// Equal output from the two forms would also come about if both were ignored. The third preview,
// without options, settles that: it must differ from the named form, or equal it where the case
// says so.
TEST_P(NamedOptionTest, PreviewEqualsTheSetForm) {
    const CliRun named = Preview(GetParam().Named);
    const CliRun set = Preview(GetParam().Set);
    ASSERT_EQ(named.ExitCode, 0) << named.Err;
    ASSERT_EQ(set.ExitCode, 0) << set.Err;
    EXPECT_EQ(named.Out, set.Out);
    const CliRun plain = Preview({});
    if (GetParam().ChangesPreview)
        EXPECT_NE(named.Out, plain.Out) << "the option changed nothing";
    else
        EXPECT_EQ(named.Out, plain.Out);
}

// A switch is turned on with -1. Repeated --find and --replace become lines of one setting: a and
// o are stored as a\no, with 4\n0 as their replacements. One option may fill several settings, as
// --delete-range 2:3 gives position 2 and count 3, and --delete letters sets two boxes. Some cases
// need a second option to have a visible effect: the names hold no traditional characters for t2s
// to convert, and no two of them clash for --resolve-clashes.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, NamedOptionTest,
    ::testing::Values(
        NamedCase{{"--find", "img", "--replace", "pic"},
                  {"--set", "MemoReplace=img", "--set", "MemoReplaceTo=pic"}},
        NamedCase{{"--find", "a", "--replace", "4", "--find", "o", "--replace", "0"},
                  {"--set", "MemoReplace=a\\no", "--set", "MemoReplaceTo=4\\n0"}},
        NamedCase{{"--regex", "--find", "(\\d+)", "--replace", "#$1"},
                  {"--set", "CheckBoxRegex=-1", "--set", "MemoReplace=(\\d+)", "--set", "MemoReplaceTo=#$1"}},
        NamedCase{{"--ignore-case", "--find", "IMG", "--replace", "x"},
                  {"--set", "CheckBoxMatchCase=0", "--set", "MemoReplace=IMG", "--set", "MemoReplaceTo=x"}},
        NamedCase{{"--first-only", "--find", "o", "--replace", "O"},
                  {"--set", "CheckBoxReplaceAll=0", "--set", "MemoReplace=o", "--set", "MemoReplaceTo=O"}},
        NamedCase{{"--case", "upper"}, {"--set", "RadioUppercase=-1"}},
        NamedCase{{"--case", "lower"}, {"--set", "RadioLowercase=-1"}},
        NamedCase{{"--case", "title"}, {"--set", "RadioFirstUppercase=-1"}},
        NamedCase{{"--case", "number"}, {"--set", "RadioIncreaseNumber=-1"}},
        NamedCase{{"--case", "upper", "--case", "keep"},
                  {"--set", "RadioUppercase=-1", "--set", "RadioNoChange1=-1"},
                  false},
        NamedCase{{"--ext-case", "upper"}, {"--set", "RadioUppercaseExt=-1"}},
        NamedCase{{"--ext-case", "lower"}, {"--set", "RadioLowercaseExt=-1"}},
        NamedCase{{"--ext-case", "remove"}, {"--set", "RadioDeleteExt=-1"}},
        NamedCase{{"--ext-case", "lower", "--ext-case", "keep"},
                  {"--set", "RadioLowercaseExt=-1", "--set", "RadioNoChange2=-1"},
                  false},
        NamedCase{{"--name", "new"}, {"--set", "ComboBoxFileName=new"}},
        NamedCase{{"--ext", "png"}, {"--set", "ComboBoxExtName=png"}},
        NamedCase{{"--convert", "s2t"}, {"--set", "ComboBoxTransform=简体转繁体"}},
        NamedCase{{"--convert", "t2s", "--find", "简", "--replace", "體"},
                  {"--set", "ComboBoxTransform=繁体转简体", "--set", "MemoReplace=简", "--set",
                   "MemoReplaceTo=體"}},
        NamedCase{{"--convert", "num2digit"}, {"--set", "ComboBoxTransform=一二三转123"}},
        NamedCase{{"--convert", "digit2num"}, {"--set", "ComboBoxTransform=123转一二三"}},
        NamedCase{{"--convert", "pinyin"}, {"--set", "ComboBoxTransform=汉语转拼音"}},
        NamedCase{{"--convert", "initials"}, {"--set", "ComboBoxTransform=汉语转拼音首字母"}},
        NamedCase{{"--prefix", "<#>_"}, {"--set", "ComboBoxInsertPrefix=<#>_"}},
        NamedCase{{"--suffix", "_s"}, {"--set", "ComboBoxInsertSuffix=_s"}},
        NamedCase{{"--insert", "X", "--at", "2", "--from-end"},
                  {"--set", "ComboBoxInsertPositionText=X", "--set", "SpinEditInsertPosition=2", "--set",
                   "CheckBoxInsertFromRight=-1"}},
        NamedCase{{"--insert-text", "+", "--insert-near", "o", "--insert-side", "before"},
                  {"--set", "ComboBoxInsertText=+", "--set", "ComboBoxInsertFindText=o", "--set",
                   "ComboBoxInsertDirection=前面"}},
        NamedCase{{"--delete-range", "2:3", "--delete-from-end"},
                  {"--set", "SpinEditDeletePosition=2", "--set", "SpinEditDeletePositionNum=3", "--set",
                   "CheckBoxDeleteFromRight=-1"}},
        NamedCase{{"--delete-text", "e"}, {"--set", "ComboBoxDeleteText=e"}},
        NamedCase{{"--delete", "digits"}, {"--set", "CheckBoxDeleteNumber=-1"}},
        NamedCase{{"--delete", "lowercase"}, {"--set", "CheckBoxDeleteLowercase=-1"}},
        NamedCase{{"--delete", "uppercase"}, {"--set", "CheckBoxDeleteUppercase=-1"}},
        NamedCase{{"--delete", "letters"},
                  {"--set", "CheckBoxDeleteLowercase=-1", "--set", "CheckBoxDeleteUppercase=-1"}},
        NamedCase{{"--delete", "symbols"}, {"--set", "CheckBoxDeleteSymbol=-1"}},
        NamedCase{{"--delete", "spaces,chinese"},
                  {"--set", "CheckBoxDeleteBlank=-1", "--set", "CheckBoxDeleteChinese=-1"}},
        NamedCase{{"--delete-near", "o", "--delete-side", "all-after", "--delete-found"},
                  {"--set", "ComboBoxDeleteFindText=o", "--set", "ComboBoxDeleteDirection=往→到底", "--set",
                   "CheckBoxIncludeSelf=-1"}},
        NamedCase{{"--delete-near", "o", "--delete-side", "before", "--delete-count", "2"},
                  {"--set", "ComboBoxDeleteFindText=o", "--set", "ComboBoxDeleteDirection=往←", "--set",
                   "SpinEditDeleteTextNum=2"}},
        NamedCase{{"--serial", "--counter-start", "5", "--counter-step", "3", "--counter-width", "4"},
                  {"--set", "CheckBoxSerialNumber=-1", "--set", "SpinEditStartNumber=5", "--set",
                   "SpinEditIncreaNumber=3", "--set", "SpinEditNumberLength=4"}},
        NamedCase{{"--template", "<name>-<##>"}, {"--set", "ComboBoxTemplateAdd=<name>-<##>"}},
        NamedCase{{"--lua", "return row.base:lower() .. '_' .. row.index .. row.ext"},
                  {"--set", "Memo2=return row.base:lower() .. '_' .. row.index .. row.ext"}},
        NamedCase{{"--keep-ext=off", "--case", "upper"},
                  {"--set", "CheckBoxLgnoreExt=0", "--set", "RadioUppercase=-1"}},
        NamedCase{{"-r"}, {"--set", "CheckBoxIncludeSubDir=-1"}},
        NamedCase{{"--folders"}, {"--set", "CheckBoxDirRename=-1"}},
        NamedCase{{"--resolve-clashes", "--prefix", "p"},
                  {"--set", "CheckBoxSameName=-1", "--set", "ComboBoxInsertPrefix=p"}},
        NamedCase{{"--filter", "^[a-z]"}, {"--set", "ComboBoxFilter=^[a-z]"}},
        // Every way of writing a switch.
        NamedCase{{"--case=upper", "--regex=on", "--find", "\\d", "--replace", "#"},
                  {"--set", "RadioUppercase=yes", "--set", "CheckBoxRegex=TRUE", "--set", "MemoReplace=\\d",
                   "--set", "MemoReplaceTo=#"}},
        NamedCase{{"--regex=yes", "--regex=off", "--find", "\\d", "--replace", "#"},
                  {"--set", "CheckBoxRegex=1", "--set", "CheckBoxRegex=no", "--set", "MemoReplace=\\d",
                   "--set", "MemoReplaceTo=#"},
                  false},
        NamedCase{{"--keep-ext=false", "--keep-ext=-1", "--case", "upper"},
                  {"--set", "CheckBoxLgnoreExt=off", "--set", "CheckBoxLgnoreExt=1", "--set",
                   "RadioUppercase=on"}}));

TEST_F(CliOptionsTest, OptionsComposeInOrderWithProfiles) {
    // A profile lists every switch.
    std::string profile = "[Option]\nComboBoxInsertPrefix=P_\nMemoReplace=a\nMemoReplaceTo=A\n";
    // Taken from the program's own key list, so a switch added later joins the profile by itself.
    // Writing 0 for all of them also turns off those that are on by default, such as
    // CheckBoxLgnoreExt.
    for (const ProfileKey& key : ProfileKeys())
        if (key.Kind == ProfileKind::Check) profile += std::string(key.Name) + "=0\n";
    m_dir.WriteFile("p.ini", profile);
    // The profile's pair is replaced by the first --find; the later --prefix overrides the profile.
    const CliRun run = Run({"preview", "--profile", "p.ini", "--find", "o", "--replace", "0", "--prefix",
                            "Q_", "d/report-v2 final#.TXT"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The name shows which pair was used: report became rep0rt through o to 0, and final kept its
    // a, so the profile's pair a to A is gone.
    EXPECT_EQ(run.Out, (m_dir / "d/report-v2 final#.TXT") + "\tQ_rep0rt-v2 final#.TXT\n");
    // The same profile after --prefix: the order on the command line decides, so P_ replaces Q_.
    // With no --find given, the profile's pair stands and final becomes finAl.
    const CliRun before = Run({"preview", "--prefix", "Q_", "--profile", "p.ini", "d/report-v2 final#.TXT"});
    EXPECT_EQ(before.Out, (m_dir / "d/report-v2 final#.TXT") + "\tP_report-v2 finAl#.TXT\n") << before.Err;
}

// ---- Values that are wrong ----

TEST_F(CliOptionsTest, MistakesExitWithTwoAndASuggestion) {
    struct Case {
        Args Arguments;
        std::string ErrorPart;
    };
    // The first eight cases put the slip in each place where a word can be close to a known one:
    // an option, a command, an option's value, one item of a comma list, a settings key and a
    // switch value. The rest are values of the wrong range, shape or syntax, a missing value, and
    // an option that belongs to another command. ComboBoxTransform=s2t is refused because --set
    // takes the stored text 简体转繁体, while the short word belongs to --convert.
    const std::vector<Case> cases = {
        {{"preview", "--regx", "d"}, "unknown option --regx; did you mean --regex?"},
        {{"preview", "--ext-cas=upper", "d"}, "did you mean --ext-case?"},
        {{"previw", "d"}, "did you mean preview?"},
        {{"preview", "--case", "uper", "d"}, "did you mean upper?"},
        {{"preview", "--sort", "mtim", "d"}, "did you mean mtime?"},
        {{"preview", "--delete", "digits,letter", "d"}, "did you mean letters?"},
        {{"preview", "--set", "RadioUpercase=1", "d"}, "did you mean RadioUppercase?"},
        {{"preview", "--set", "CheckBoxRegex=onn", "d"}, "did you mean on?"},
        {{"preview", "--regex=maybe", "d"}, "on/off"},
        {{"preview", "--counter-width", "256", "d"}, "from 0 to 255"},
        {{"preview", "--set", "SpinEditStartNumber=-1", "d"}, "from 0 to 1000000"},
        {{"preview", "--at", "two", "d"}, "whole number"},
        {{"preview", "--delete-range", "3", "d"}, "START:COUNT"},
        {{"preview", "--set", "ComboBoxTransform=s2t", "d"}, "简体转繁体"},
        {{"preview", "--filter", "(", "d"}, "regular expression"},
        {{"preview", "--exclude", "[a-", "d"}, "regular expression"},
        {{"preview", "--find"}, "--find needs a value"},
        {{"undo", "--find", "x"}, "unknown option --find"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.Arguments);
        // Exit code 2 stands for a mistake in the command line; conflicts among the rows give 1
        // elsewhere in these tests.
        EXPECT_EQ(run.ExitCode, 2) << c.Arguments[1];
        EXPECT_NE(run.Err.find(c.ErrorPart), std::string::npos) << run.Err;
        // Exactly one line break means exactly one message, with no usage text after it. Standard
        // output stays empty, so a script that reads rows gets none from a refused call.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << run.Out;
    }
}

TEST_F(CliOptionsTest, OptionsMayComeBeforeTheCommand) {
    m_dir.WriteFile("p.ini", "[Option]\nComboBoxInsertPrefix=P_\n");
    struct Case {
        Args Before; // the same command line with every option after the command is the reference
        Args After;
    };
    const std::vector<Case> cases = {
        {{"--profile", "p.ini", "preview", "d"}, {"preview", "--profile", "p.ini", "d"}},
        {{"--case", "upper", "preview", "--prefix", "Q_", "d"},
         {"preview", "--case", "upper", "--prefix", "Q_", "d"}},
        // Order still counts across the command name: the later prefix wins.
        {{"--prefix", "A_", "preview", "--prefix", "B_", "d"},
         {"preview", "--prefix", "A_", "--prefix", "B_", "d"}},
        {{"--profile", "p.ini", "--json", "preview", "d"}, {"preview", "--profile", "p.ini", "--json", "d"}},
        {{"-0", "--find", "img", "--replace", "pic", "preview", "d"},
         {"preview", "-0", "--find", "img", "--replace", "pic", "d"}},
    };
    for (const Case& c : cases) {
        const CliRun before = Run(c.Before);
        const CliRun after = Run(c.After);
        ASSERT_EQ(after.ExitCode, 0) << after.Err;
        EXPECT_EQ(before.ExitCode, 0) << before.Err;
        EXPECT_EQ(before.Out, after.Out) << c.Before[1];
        // Both orders would also agree if the options were dropped in both, so the result must
        // differ from a preview without options.
        EXPECT_NE(after.Out, Preview({}).Out) << "the options changed nothing: " << c.Before[1];
    }
    // An option before the command still has to belong to it.
    const CliRun wrong = Run({"--finish", "preview", "d"});
    EXPECT_EQ(wrong.ExitCode, 2);
    // The message names preview although that word comes after --finish, so an early option is
    // judged against the command that follows it.
    EXPECT_NE(wrong.Err.find("unknown option --finish for preview"), std::string::npos) << wrong.Err;
    EXPECT_TRUE(wrong.Out.empty()) << wrong.Out;
}

// ---- Rows and their order ----

TEST_F(CliOptionsTest, SelectionAndOrderComeBeforeTheCounters) {
    test::TempDir dir;
    // Names, extensions and times are chosen so that sorting by each gives a different order, and
    // one name starts with a capital to show how letter case counts.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"b10.txt", "12345"}, {"b9.log", "1"}, {"a.md", "123"}, {"B2.txt", "12"}};
    for (const auto& [name, content] : files)
        dir.WriteFile("s/" + name, content);
    // Modification times in an order of their own: a, b10, B2, b9.
    int minute = 0;
    for (const char* name : {"a.md", "b10.txt", "B2.txt", "b9.log"}) {
        // The two entries are the access and the modification time. Setting them a minute apart
        // keeps the order clear whatever the clock did while the files were written, and it
        // differs from the order in which they were created.
        const timespec times[2] = {{1700000000 + 60 * minute, 0}, {1700000000 + 60 * minute, 0}};
        ++minute;
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / ("s/" + std::string(name))).c_str(), times, 0), 0);
    }
    struct Case {
        Args Options;
        std::vector<std::string> Expected; // "old name -> new name"
    };
    // Sorting by name puts B2.txt first, a capital before small letters, and b9 before b10, as
    // runs of digits compare as numbers. Filters are case-sensitive patterns that may match
    // anywhere in the name: ^b leaves out B2.txt, and \d{2} excludes b10 alone. When both are
    // given a row must pass both: b finds b9 and b10, and excluding 9 leaves b10.
    const std::vector<Case> cases = {
        {{"--sort", "name"}, {"B2.txt>1_B2.txt", "a.md>2_a.md", "b9.log>3_b9.log", "b10.txt>4_b10.txt"}},
        {{"--sort", "name", "--reverse"},
         {"b10.txt>1_b10.txt", "b9.log>2_b9.log", "a.md>3_a.md", "B2.txt>4_B2.txt"}},
        {{"--sort", "mtime"}, {"a.md>1_a.md", "b10.txt>2_b10.txt", "B2.txt>3_B2.txt", "b9.log>4_b9.log"}},
        {{"--sort", "ext", "--filter", "^b"}, {"b9.log>1_b9.log", "b10.txt>2_b10.txt"}},
        {{"--sort", "name", "--exclude", "\\d{2}"}, {"B2.txt>1_B2.txt", "a.md>2_a.md", "b9.log>3_b9.log"}},
        {{"--sort", "name", "--filter", "b", "--exclude", "9"}, {"b10.txt>1_b10.txt"}},
        // The filter sees the name without its extension unless --keep-ext is off.
        {{"--sort", "name", "--exclude", "txt"},
         {"B2.txt>1_B2.txt", "a.md>2_a.md", "b9.log>3_b9.log", "b10.txt>4_b10.txt"}},
        {{"--sort", "name", "--exclude", "txt", "--keep-ext=off"}, {"a.md>1_a.md", "b9.log>2_b9.log"}},
    };
    for (const Case& c : cases) {
        // <#> is the counter, so the number in a new name shows the place of the row. It runs over
        // the rows that are left after selecting and sorting: when b10.txt alone remains it gets
        // 1, not its former place.
        Args args = {"preview", "--prefix", "<#>_"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(dir / "s");
        const CliRun run = RunCli(args, dir.Path());
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        std::string expected;
        for (const std::string& row : c.Expected) {
            // The expected rows are split at the first > sign, which none of the file names
            // contains.
            const size_t arrow = row.find('>');
            expected += dir / ("s/" + row.substr(0, arrow));
            expected += "\t" + row.substr(arrow + 1) + "\n";
        }
        EXPECT_EQ(run.Out, expected) << c.Options[0] << ' ' << c.Options[1];
    }
}

TEST_F(CliOptionsTest, OnlyChangedAndANameListAlone) {
    // One of the three names contains report, so a single row is expected; the two unchanged rows
    // are left out.
    CliRun run = Preview({"--only-changed", "--find", "report", "--replace", "r"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, (m_dir / "d/report-v2 final#.TXT") + "\tr-v2 final#.TXT\n");

    m_dir.WriteFile("names.txt", (m_dir / "d/sub/Deep note.md") + "\tshallow.md\n");
    // No folder is given: the list alone supplies the rows, as an old path, a tab and the new
    // name. The listed file lies in d/sub, which a plain preview of d would not reach.
    run = Run({"preview", "--names", "names.txt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, (m_dir / "d/sub/Deep note.md") + "\tshallow.md\n");
}

// ---- Output forms ----

TEST_F(CliOptionsTest, JsonRowsReadBackToTheExactNames) {
    // Names that break simple output: the quote and the backslash need JSON escapes, a tab or a
    // line break would end a field or a row, and the bytes 0xFF 0xFE are not valid UTF-8, so they
    // cannot stand in JSON as ordinary text.
    const std::vector<std::string> odd = {"quote\"back\\slash.txt", "tab\there.txt", "line\nbreak.txt",
                                          "bytes\xff\xfe.txt", "汉字.txt"};
    for (const std::string& name : odd)
        m_dir.WriteFile("j/" + name, name);
    const CliRun preview = Run({"preview", "--json", "--suffix", "_1", "j"});
    ASSERT_EQ(preview.ExitCode, 0) << preview.Err;
    auto rows = ParseJsonLines(preview.Out);
    ASSERT_EQ(rows.size(), odd.size()) << preview.Out;
    std::vector<std::string> seen;
    for (auto& row : rows) {
        // A field added to or dropped from the JSON rows has to be matched here.
        EXPECT_EQ(row.size(), 5u);
        EXPECT_EQ(row["outcome"], "rename");
        const std::string old = row["old"];
        ASSERT_TRUE(test::Exists(old)) << old;
        // Cuts the extension off the full path. The new name below is compared with this stem, so
        // JSON gives it as a full path, unlike the tab-separated preview, which prints the name
        // alone.
        const std::string stem = old.substr(0, old.rfind('.'));
        // Quotes and backslashes become their full-width look-alikes in new names.
        if (stem.find_first_of("\"\\") == std::string::npos) {
            EXPECT_EQ(row["new"], stem + "_1.txt");
        }
        seen.push_back(old.substr(old.rfind('/') + 1));
    }
    // The rows come in the program's order and the list in the order written above. Sorting both
    // compares them without depending on either, and a missing or doubled row still shows.
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected = odd;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);

    const CliRun rename = Run({"rename", "--json", "--journal", m_journal, "--suffix", "_1", "j"});
    ASSERT_EQ(rename.ExitCode, 0) << rename.Err;
    rows = ParseJsonLines(rename.Out);
    ASSERT_EQ(rows.size(), odd.size());
    for (auto& row : rows) {
        // The preview's word for the row.
        EXPECT_EQ(row["outcome"], "rename");
        EXPECT_TRUE(test::Exists(row["new"])) << row["new"];
        EXPECT_FALSE(test::Exists(row["old"])) << row["old"];
    }

    const CliRun undo = Run({"undo", "--json", "--journal", m_journal});
    ASSERT_EQ(undo.ExitCode, 0) << undo.Err;
    rows = ParseJsonLines(undo.Out);
    ASSERT_EQ(rows.size(), odd.size());
    for (auto& row : rows) {
        EXPECT_EQ(row["outcome"], "rename");
        EXPECT_TRUE(test::Exists(row["new"])) << row["new"];
        // The file's content is its original name, so this proves that undo gave each file its own
        // name back and did not swap two of them.
        EXPECT_EQ(test::ReadWholeFile(row["new"]), row["new"].substr(row["new"].rfind('/') + 1));
    }
}

TEST_F(CliOptionsTest, NulSeparatedFieldsCarryLineBreaksAndTabs) {
    const std::string name = "two\nlines\tand tab.txt";
    m_dir.WriteFile("n/" + name, "x");
    CliRun run = Run({"preview", "-0", "--case", "upper", "n"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // A preview row has two fields, the old full path and the new name alone. The rename further
    // down gives three: a status, the old full path and the new full path.
    EXPECT_EQ(SplitOnNul(run.Out),
              (std::vector<std::string>{m_dir / ("n/" + name), "TWO\nLINES\tAND TAB.txt"}));

    run = Run({"rename", "--null", "--journal", m_journal, "--case", "upper", "n"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> fields = SplitOnNul(run.Out);
    ASSERT_EQ(fields.size(), 3u) << run.Out;
    EXPECT_EQ(fields[1], m_dir / ("n/" + name));
    EXPECT_EQ(fields[2], m_dir / "n/TWO\nLINES\tAND TAB.txt");
    EXPECT_EQ(test::ReadWholeFile(fields[2]), "x");
    // The summary is for people, so it stays out of the fields.
    EXPECT_FALSE(run.Err.empty());

    // The name is in capitals after the run before, so lowering it is a real rename. Finding the
    // small-letter name afterwards shows that -q silences the output and not the work.
    run = Run({"rename", "-q", "--journal", m_journal, "--case", "lower", "n"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    EXPECT_TRUE(test::Exists(m_dir / "n/two\nlines\tand tab.txt"));
}

// The search goes on one byte after each hit, so overlapping hits count: aa occurs twice in aaa.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

// -v lists each move of a rename and of its undo once, in the human form, in place of its row;
// the JSON and NUL forms keep one shape per row; -q silences it.
TEST_F(CliOptionsTest, VerboseListsEachMoveInTheHumanFormOnly) {
    const std::string oldPath = m_dir / "d/Holiday 2024 img_07.jpg";
    const std::string newPath = m_dir / "d/Holiday 2024 pic_07.jpg";
    const std::string arrow = " \u2192 ";
    enum class Form { Human, Quiet, Json, Null };
    struct Case {
        Args Options;
        Form Shape;
        size_t Moves; // "OLD → NEW" lines expected from the rename and from the undo
    };
    // The last option of a case serves as its label. In the mixed cases -v comes first and still
    // yields to -q, --json and -0.
    const std::vector<Case> cases = {
        {{}, Form::Human, 0},           {{"-v"}, Form::Human, 1},          {{"--verbose=on"}, Form::Human, 1},
        {{"-v", "-q"}, Form::Quiet, 0}, {{"-v", "--json"}, Form::Json, 0}, {{"-v", "-0"}, Form::Null, 0},
    };
    for (const Case& c : cases) {
        const std::string label = c.Options.empty() ? "plain" : c.Options.back();
        Args rename = {"rename", "--journal", m_journal, "--find", "img", "--replace", "pic"};
        rename.insert(rename.end(), c.Options.begin(), c.Options.end());
        rename.push_back("d");
        const CliRun run = Run(rename);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        ASSERT_TRUE(test::Exists(newPath)) << label;
        Args undo = {"undo", "--journal", m_journal};
        undo.insert(undo.end(), c.Options.begin(), c.Options.end());
        const CliRun back = Run(undo);
        ASSERT_EQ(back.ExitCode, 0) << back.Err;
        // Also what the next case needs: all cases share the folder and the journal, so each has
        // to leave the old name in place for the following rename.
        ASSERT_TRUE(test::Exists(oldPath)) << label;

        EXPECT_EQ(CountOf(run.Out, arrow), c.Moves) << label << "\n" << run.Out;
        EXPECT_EQ(CountOf(back.Out, arrow), c.Moves) << label << "\n" << back.Out;
        if (c.Moves > 0) {
            EXPECT_NE(run.Out.find(oldPath + arrow + newPath + "\n"), std::string::npos) << run.Out;
            // rfind with position 0 can match at the start alone, so this asks that undo's output
            // begins with the move, ahead of the summary.
            EXPECT_EQ(back.Out.rfind(newPath + arrow + oldPath + "\n", 0), 0u) << back.Out;
        }
        switch (c.Shape) {
        case Form::Human:
            // Every row once (the moved one as its move) and the summary.
            EXPECT_EQ(CountOf(run.Out, "\t" + oldPath + "\t" + newPath + "\n"), 1u - c.Moves) << run.Out;
            // Three files in d and the summary make 4 lines with or without -v, as a move takes
            // the place of its row. Undo lists no rows of its own in this form: it prints 1 line,
            // the summary, or 2 with the move.
            EXPECT_EQ(CountOf(run.Out, "\n"), 3u + 1u) << run.Out;
            EXPECT_EQ(CountOf(back.Out, "\n"), 1 + c.Moves) << back.Out;
            break;
        case Form::Quiet:
            EXPECT_TRUE(run.Out.empty() && back.Out.empty()) << run.Out << back.Out;
            break;
        case Form::Json:
            // The rename reports all three rows, the two unchanged ones included, whereas undo
            // reports just the one that moved.
            EXPECT_EQ(ParseJsonLines(run.Out).size(), 3u) << run.Out;
            EXPECT_EQ(ParseJsonLines(back.Out).size(), 1u) << back.Out;
            break;
        case Form::Null:
            // Three rows of three fields make 9. Undo's row has two fields and no status: the path
            // it moved from, then the path it moved to.
            EXPECT_EQ(SplitOnNul(run.Out).size(), 3u * 3u) << run.Out;
            EXPECT_EQ(SplitOnNul(back.Out), (std::vector<std::string>{newPath, oldPath}));
            break;
        }
    }
}

// ---- Language of the texts ----

TEST_F(CliOptionsTest, TextsFollowTheLocaleUnlessLangIsGiven) {
    // The value is wrong on purpose: refusing it is what brings up the conversion error whose
    // language is checked below.
    m_dir.WriteFile("bad.ini", "[Option]\nCheckBoxRegex=maybe\n");
    struct Case {
        std::vector<std::string> Environment;
        Args Lang;
        std::string Status;  // of the renamed row
        std::string Undone;  // undo's summary
        std::string Refused; // the profile's conversion error
    };
    const std::vector<std::string> english = {"Succeeded", "Undo succeeded", "is not a valid boolean value"};
    const std::vector<std::string> chinese = {"成功", "撤销成功", "不是有效的布尔值"};
    // Taiwan's and Hong Kong's locales get the Traditional Chinese file.
    const std::vector<std::string> traditional = {"成功", "復原成功", "不是有效的布林值"};
    // The texts are taken by position, so the lists above must keep the order of row status, undo
    // summary and conversion error.
    const auto row = [](std::vector<std::string> environment, Args lang,
                        const std::vector<std::string>& texts) {
        return Case{std::move(environment), std::move(lang), texts[0], texts[1], texts[2]};
    };
    // LC_MESSAGES and LC_ALL each win over LANG, and --lang wins over the environment in both
    // directions. C.UTF-8 gives English. Chinese and Traditional Chinese share the word for the
    // status, so it takes the undo summary and the error to tell those two files apart.
    const std::vector<Case> cases = {
        row({"LANG=en_US.UTF-8"}, {}, english),
        row({"LANG=C.UTF-8"}, {}, english),
        row({"LANG=zh_CN.UTF-8"}, {}, chinese),
        row({"LANG=en_US.UTF-8", "LC_MESSAGES=zh_TW.UTF-8"}, {}, traditional),
        row({"LANG=zh_HK.UTF-8"}, {}, traditional),
        row({"LANG=zh_CN.UTF-8", "LC_ALL=en_GB.UTF-8"}, {}, english),
        row({"LANG=zh_CN.UTF-8"}, {"--lang", "ENG"}, english),
        row({"LANG=en_US.UTF-8"}, {"--lang", "CNS"}, chinese),
    };
    for (const Case& c : cases) {
        const std::string label = c.Environment.back() + (c.Lang.empty() ? "" : " --lang " + c.Lang.back());
        Args rename = {"rename", "--journal", m_journal, "--case", "upper", "d/report-v2 final#.TXT"};
        rename.insert(rename.end(), c.Lang.begin(), c.Lang.end());
        const CliRun run = Run(rename, c.Environment);
        ASSERT_EQ(run.ExitCode, 0) << label << run.Err;
        // The row has to start with the mark, a blank and the status, closed by a tab, so a longer
        // text that merely begins with the same word does not pass.
        EXPECT_EQ(run.Out.rfind("\u221a " + c.Status + "\t", 0), 0u) << label << "\n" << run.Out;

        // Undo needs the same --lang as the rename to answer in that language. It also puts the
        // old name back for the next case.
        Args undo = {"undo", "--journal", m_journal};
        undo.insert(undo.end(), c.Lang.begin(), c.Lang.end());
        const CliRun back = Run(undo, c.Environment);
        ASSERT_EQ(back.ExitCode, 0) << label << back.Err;
        EXPECT_EQ(back.Out, c.Undone + "\n") << label;

        Args refused = {"preview", "--profile", "bad.ini", "d"};
        refused.insert(refused.end(), c.Lang.begin(), c.Lang.end());
        const CliRun bad = Run(refused, c.Environment);
        EXPECT_EQ(bad.ExitCode, 2) << label;
        EXPECT_NE(bad.Err.find(c.Refused), std::string::npos) << label << "\n" << bad.Err;
    }
}

// ---- No hidden state ----

TEST_F(CliOptionsTest, TheWindowsSwitchesCountOnlyWhenAsked) {
    // Settings kept beside the program would stand in for the ones written below, and the test
    // would then read a file it did not make; it is skipped in such a build folder.
    const std::string cliFolder = std::filesystem::path(NORVANTA_CLI_PATH).parent_path().string() + "/";
    if (IsPortableFolder(cliFolder, "norvanta-cli") || IsPortableFolder(cliFolder, "norvanta"))
        GTEST_SKIP() << "the build folder holds settings of its own";
    // Both values go against the command line's defaults, so each would leave a visible trace:
    // IncludeSubDir=1 adds the file in d/sub, and LgnoreExt=0 lets the rule replace the dot before
    // an extension.
    m_dir.WriteFile("config/norvanta/norvanta.ini", "[Setting]\nIncludeSubDir=1\nLgnoreExt=0\n");
    const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (m_dir / "config")};
    const CliRun plain = Run({"preview", "--find", ".", "--replace", "_", "d"}, environment);
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    // Neither trace may show without --window-settings: no row from d/sub, and final#.TXT keeps
    // its dot.
    EXPECT_EQ(plain.Out.find("Deep"), std::string::npos) << plain.Out;
    EXPECT_NE(plain.Out.find("\treport-v2 final#.TXT\n"), std::string::npos) << plain.Out;

    const CliRun window =
        Run({"preview", "--window-settings", "--find", ".", "--replace", "_", "d"}, environment);
    ASSERT_EQ(window.ExitCode, 0) << window.Err;
    // One row proves both settings: the file comes from the subfolder, and the dot before md has
    // become an underscore.
    EXPECT_NE(window.Out.find("\tDeep note_md\n"), std::string::npos) << window.Out;
}

// ---- Help and version ----

TEST_F(CliOptionsTest, HelpFitsEightyColumnsWithNamedExamples) {
    const CliRun run = Run({"--help"});
    ASSERT_EQ(run.ExitCode, 0);
    size_t pos = 0;
    // The folders in use are named from HOME, whose depth is the machine's (a package build puts
    // it deep in the build tree): counted as "~".
    const char* home = std::getenv("HOME");
    // A home folder of a single character, such as /, is left alone: replacing it would turn the
    // slashes of all paths into ~. The longer length also lets the replacing loop end, since the ~
    // put in cannot contain the folder looked for.
    const std::string homeFolder = home && std::string_view(home).size() > 1 ? home : "";
    while (pos < run.Out.size()) {
        const size_t end = run.Out.find('\n', pos);
        std::string line = run.Out.substr(pos, end - pos);
        if (!homeFolder.empty())
            for (size_t at = line.find(homeFolder); at != std::string::npos; at = line.find(homeFolder))
                line.replace(at, homeFolder.size(), "~");
        // The size is in bytes, so a line with characters beyond ASCII is held to fewer than 80
        // columns.
        EXPECT_LE(line.size(), 80u) << line;
        pos = end + 1;
    }
    const size_t examples = run.Out.find("Examples:\n");
    ASSERT_NE(examples, std::string::npos);
    int named = 0;
    // The search starts at the heading, so the list of options earlier in the help does not count
    // as an example.
    for (const char* option : {"--regex --find", "--prefix", "--case"})
        if (run.Out.find(option, examples) != std::string::npos) ++named;
    EXPECT_EQ(named, 3);
    for (const char* word :
         {"--find", "--json", "--null", "--sort", "--exclude", "[CheckBoxRegex]", "[MemoReplace]"})
        EXPECT_NE(run.Out.find(word), std::string::npos) << word;

    const CliRun version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // NORVANTA_VERSION is a macro for a string literal, joined to its neighbours at compile time.
    EXPECT_EQ(version.Out, "norvanta-cli " NORVANTA_VERSION "\n");

    const CliRun list = Run({"--list-options"});
    EXPECT_EQ(list.ExitCode, 0);
    // The blanks belong to the expected text. In the first entry they fix the widths of the
    // columns; in the other two the one at the end makes sure the whole key was found and not the
    // start of a longer one.
    for (const char* entry : {"SpinEditNumberLength        number  0..255  default \"1\"",
                              "CheckBoxLgnoreExt ", "SpinEditDeleteTextNum "})
        EXPECT_NE(list.Out.find(entry), std::string::npos) << entry;
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// The long options the help lists.
std::vector<std::string> HelpOptions(const std::string& help) {
    std::vector<std::string> options;
    size_t pos = 0;
    // An option's line is indented by two blanks, and the first -- on it starts the long name,
    // which runs up to a character that is neither a letter, a digit nor a dash: --lua CODE gives
    // --lua.
    while ((pos = help.find("\n  ", pos)) != std::string::npos) {
        pos += 3;
        size_t start = help.find("--", pos);
        // A -- beyond the line's end belongs to a later line. pos stays on this line, so that
        // later line is still visited in its turn.
        if (start == std::string::npos || start > help.find('\n', pos)) continue;
        size_t end = start + 2;
        while (end < help.size() && (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-'))
            ++end;
        options.push_back(help.substr(start, end - start));
    }
    return options;
}

// ---- Script mode ----

TEST_F(CliOptionsTest, AScriptRenamesAndUndoesLikeEveryRule) {
    m_dir.WriteFile("s/IMG_7.jpg", "7");
    m_dir.WriteFile("s/IMG_12.jpg", "12");
    // The script pads the first run of digits to three: 7 gets two zeros and becomes 007, 12 gets
    // one and becomes 012. The 1 at the end limits gsub to one replacement. The outer parentheses
    // matter as well, because gsub returns the text and a count, and they keep the text alone.
    m_dir.WriteFile("pad.lua",
                    "-- IMG_7.jpg -> IMG_007.jpg\n"
                    "return (row.name:gsub('%d+', function(n) return ('0'):rep(3 - #n) .. n end, 1))\n");
    const CliRun preview = Run({"preview", "--script", "pad.lua", "s"});
    ASSERT_EQ(preview.ExitCode, 0) << preview.Err;
    // No --sort is given, and IMG_12.jpg is expected before IMG_7.jpg; the number order of --sort
    // name would turn them round.
    EXPECT_EQ(preview.Out,
              (m_dir / "s/IMG_12.jpg") + "\tIMG_012.jpg\n" + (m_dir / "s/IMG_7.jpg") + "\tIMG_007.jpg\n");
    const CliRun rename = Run({"rename", "--journal", m_journal, "--script", "pad.lua", "s"});
    ASSERT_EQ(rename.ExitCode, 0) << rename.Err;
    EXPECT_EQ(test::ReadWholeFile(m_dir / "s/IMG_007.jpg"), "7");
    const CliRun undo = Run({"undo", "--journal", m_journal});
    ASSERT_EQ(undo.ExitCode, 0) << undo.Err;
    EXPECT_EQ(test::ReadWholeFile(m_dir / "s/IMG_7.jpg"), "7");
    EXPECT_EQ(test::ReadWholeFile(m_dir / "s/IMG_12.jpg"), "12");
}

TEST_F(CliOptionsTest, AScriptsFailingRowIsAConflictWithItsReason) {
    // The loop without end is entered for one row only, the one whose name starts with rep. The
    // script has to be stopped for that row and still run for the others, whose names come out in
    // capitals.
    const CliRun run = Preview({"--lua", "if row.original:find('^rep') then while true do end end\n"
                                         "return row.name:upper()"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    // The row keeps its name in the listing; the reason goes to standard error.
    EXPECT_NE(run.Out.find("\treport-v2 final#.TXT\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\tHOLIDAY 2024 IMG_07.JPG\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find("report-v2 final#.TXT: 脚本已停止：运行时间太长"), std::string::npos) << run.Err;
    // The same kind of failure raised by the script itself: the reason carries the line number and
    // the text given to error, and --lang ENG makes it readable as English.
    const CliRun english = Run({"preview", "--lang", "ENG", "--lua", "error('no')", "d"});
    EXPECT_NE(english.Err.find("script error on line 1: no"), std::string::npos) << english.Err;
}

// A pattern that backtracks without end on a long name fails that row, in the preview and in the
// run, and the other rows go on.
TEST_F(CliOptionsTest, AScriptsBacktrackingPatternFailsItsRowInPreviewAndRun) {
    // The name holds no b, so the pattern can never match, and its row of lazy .- items tries the
    // many ways of dividing 204 characters before giving up. short.txt has no b either, but with 9
    // characters the search ends soon and the row is renamed.
    const std::string longName = std::string(200, 'a') + ".txt";
    m_dir.WriteFile("b/" + longName, "long");
    m_dir.WriteFile("b/short.txt", "short");
    const std::string script = "return (row.name:gsub('.-.-.-.-.-.-.-.-b', 'x'):upper())";
    const CliRun preview = Run({"preview", "--lua", script, "b"});
    EXPECT_EQ(preview.ExitCode, 1) << preview.Err;
    EXPECT_NE(preview.Out.find("\tSHORT.TXT\n"), std::string::npos) << preview.Out;
    EXPECT_NE(preview.Err.find(longName + ": 脚本已停止：运行时间太长"), std::string::npos) << preview.Err;
    const CliRun run = Run({"rename", "--journal", m_journal, "--lang", "ENG", "--lua", script, "b"});
    // The exit code reports the failed row although the other one was renamed. The long name stays
    // on disk, and SHORT.TXT shows that the run went on.
    EXPECT_NE(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("Failed: script stopped: took too long"), std::string::npos) << run.Out;
    EXPECT_TRUE(test::Exists(m_dir / ("b/" + longName)));
    EXPECT_TRUE(test::Exists(m_dir / "b/SHORT.TXT"));
}

TEST_F(CliOptionsTest, AScriptThatDoesNotCompileRenamesNothing) {
    for (const Args& args : {Args{"rename", "--journal", m_journal, "--lua", "return +", "d"},
                             Args{"rename", "--journal", m_journal, "--script", "missing.lua", "d"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        // args[4] is the code or the script's file name and tells which of the two messages to
        // expect. Exit code 2 treats both as mistakes in the call, found before a row is touched,
        // so the file checked after the loop keeps its name.
        EXPECT_NE(run.Err.find(args[4] == "return +" ? "脚本页第 1 行有误：unexpected symbol"
                                                     : "cannot read the script missing.lua"),
                  std::string::npos)
            << run.Err;
    }
    EXPECT_TRUE(test::Exists(m_dir / "d/report-v2 final#.TXT"));
}

TEST(CliDocsTest, HelpAndManPageDescribeScriptMode) {
    test::TempDir dir;
    const CliRun help = RunCli({"--help"}, dir.Path());
    EXPECT_NE(help.Out.find("Script mode:"), std::string::npos);
    EXPECT_NE(help.Out.find("--lua CODE"), std::string::npos);
    EXPECT_NE(help.Out.find("--script FILE"), std::string::npos);
    // The pages are written below the folder given, in man and completions, which is where the
    // checks read them.
    ASSERT_EQ(RunCli({"--generate-docs", dir.Path()}, dir.Path()).ExitCode, 0);
    const std::string man = test::ReadWholeFile(dir / "man/norvanta-cli.1");
    EXPECT_NE(man.find(".SH \"SCRIPT MODE\""), std::string::npos);
    // The page's four examples, each a block of its own.
    EXPECT_NE(man.find("\\-\\- IMG_7.jpg \\-> IMG_007.jpg"), std::string::npos);
    // In roff a plain hyphen may be printed as another character, so the page writes each literal
    // dash as \-. The backslash is doubled here for C++.
    EXPECT_NE(man.find("\\-\\- Artist \\- Title.mp3 \\-> Title \\- Artist.mp3"), std::string::npos);
    EXPECT_NE(man.find("\\-\\- My Holiday Photos.jpg \\-> My holiday photos.jpg"), std::string::npos);
    EXPECT_NE(man.find("norvanta\\-cli preview \\-\\-lua"), std::string::npos);
}

TEST(CliDocsTest, ManPageAndCompletionsCarryEveryOption) {
    test::TempDir dir;
    const CliRun help = RunCli({"--help"}, dir.Path());
    const std::vector<std::string> options = HelpOptions(help.Out);
    // Guards the loops below: if the layout of the help changed and HelpOptions found few names or
    // none, they would pass without checking much.
    ASSERT_GT(options.size(), 40u) << help.Out;
    const CliRun run = RunCli({"--generate-docs", dir.Path()}, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string man = test::ReadWholeFile(dir / "man/norvanta-cli.1");
    for (const char* file :
         {"completions/norvanta-cli.bash", "completions/_norvanta-cli", "completions/norvanta-cli.fish"}) {
        const std::string text = test::ReadWholeFile(dir / file);
        for (const std::string& option : options) {
            // The completions name options without their dashes in places (fish: "-l find").
            const std::string bare = option.substr(2);
            EXPECT_NE(text.find(bare), std::string::npos) << file << ": " << option;
        }
    }
    for (const std::string& option : options) {
        // Spells the option as the page does: --ext-case becomes \-\-ext\-case.
        std::string roff;
        for (const char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(roff), std::string::npos) << option;
    }
    // The title macro has to open the page, as man programs read the name and the section from it.
    EXPECT_EQ(man.rfind(".TH NORVANTA\\-CLI 1", 0), 0u);
    // bash -n parses the file without running it, so a syntax error in the generated completion
    // fails here. The single quotes keep the path one word for the shell.
    EXPECT_EQ(std::system(("bash -n '" + (dir / "completions/norvanta-cli.bash") + "'").c_str()), 0);
}

} // namespace
} // namespace norvanta
