// SPDX-License-Identifier: GPL-3.0-or-later
// The command line in real trees and pipelines: paths from standard input, folders left out,
// filters that say what they match, tags and JSON from one place, and the habits of other tools.
#include "cli/json_lines.h"
#include "cli/run_cli.h"
#include "config/language.h"
#include "journal/run_history.h"
#include "rules/rename_options.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace norvanta {
namespace {

using test::CliRun;
using test::ParseJsonLines;
using Args = std::vector<std::string>;

// Counts matches by searching again one character after the last hit, so overlapping matches count
// too: "aa" is found twice in "aaa". With "\n" as the part it gives the number of finished lines,
// which is how the filter test counts rows.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

// What a shell command prints.
std::string ShellOutput(const std::string& command) {
    // Text gathered from the command's standard output. When the pipe cannot be opened the result
    // is empty, and the command's exit status is not passed on, so a caller has to judge success
    // by the text, as the 30,000-file test does by counting NULs.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[1 << 14];
    size_t n = 0;
    // Appending by length rather than as a C string keeps NUL bytes in the result, and the output
    // of find -print0 depends on that.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The files below `folder`, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
    // A set, so the order in which the file system lists entries plays no part in comparisons. The
    // prefix is cut by length plus one for the slash, so `folder` must come without a trailing
    // slash.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.insert(entry.path().string().substr(folder.size() + 1));
    return files;
}

// The first column of preview's lines (the old paths), relative to `folder`.
std::vector<std::string> ListedPaths(const std::string& out, const std::string& folder) {
    // Rows stay in output order, duplicates included, so a test can check the order as well as the
    // content. Tests that don't care about order copy the result into a set.
    std::vector<std::string> paths;
    size_t pos = 0;
    while (pos < out.size()) {
        const size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end - pos);
        const std::string path = line.substr(0, line.find('\t'));
        // rfind with start 0 is a starts-with test. A path outside `folder` is kept whole, so a
        // row from the wrong place shows up in the comparison instead of being cut to something
        // that might match.
        paths.push_back(path.rfind(folder + "/", 0) == 0 ? path.substr(folder.size() + 1) : path);
        pos = end + 1;
    }
    return paths;
}

// ---- Paths from standard input ----

// 30,000 files from find -print0 are one run: one numbering, one journal, one undo.
TEST(CliStdinTest, ThirtyThousandPathsFromFindAreOneRun) {
    test::TempDir dir;
    const std::string folder = dir.MakeDir("many");
    constexpr int kFiles = 30000;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // 7919 shares no factor with 30000, so the product modulo 30000 takes each value from 0 to
        // 29999 once while i runs. Files are thus created out of name order (i = 1 makes f07919, i
        // = 4 makes f01676), and the sort has real work to do.
        std::snprintf(name, sizeof name, "/f%05d.dat", (i * 7919) % kFiles);
        // O_EXCL makes a repeated name fail at once, so the loop cannot end with fewer than kFiles
        // files unnoticed.
        const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << name;
        close(fd);
    }
    // -type f keeps the folder itself out of the list. The NULs are counted before the run, so a
    // broken find is not mistaken for a fault of the command line.
    const std::string input = ShellOutput("find '" + folder + "' -type f -print0");
    ASSERT_EQ(std::count(input.begin(), input.end(), '\0'), kFiles);

    // The journal lies beside the folder and not in it, so FilesBelow sees nothing but the renamed
    // files.
    const std::string journal = dir / "journal";
    // find gives no promise about order, so --sort name is what makes the numbering predictable.
    // No PATH is given: with --from0 the list comes from standard input alone.
    const CliRun run = test::RunCliWithInput(
        {"rename", "-q", "--journal", journal, "--from0", "--sort", "name", "--template", "n<#####>"},
        dir.Path(), input);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The full set of new names, n00001.dat to n30000.dat. Comparing whole sets catches a number
    // used twice, a gap and an old name left behind, which a count of files would miss.
    std::set<std::string> expected;
    for (int i = 1; i <= kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "n%05d.dat", i);
        expected.insert(name);
    }
    EXPECT_EQ(FilesBelow(folder), expected);
    // The order of the numbers is the order of the names: f00000 became n00001.
    EXPECT_TRUE(test::Exists(folder + "/n00001.dat"));

    // One history line with 30000 rows shows that the input was not split into batches.
    // ParseJsonLines hands values over as strings, hence to_string in the comparison.
    const CliRun history = test::RunCli({"history", "--json", "--journal", journal}, dir.Path());
    ASSERT_EQ(history.ExitCode, 0) << history.Err;
    const auto runs = ParseJsonLines(history.Out);
    ASSERT_EQ(runs.size(), 1u) << history.Out;
    EXPECT_EQ(runs[0].at("rows"), std::to_string(kFiles));

    const CliRun undo = test::RunCli({"undo", "-q", "--journal", journal}, dir.Path());
    ASSERT_EQ(undo.ExitCode, 0) << undo.Err;
    // The total together with the first and last old names stands for the whole list here, after a
    // single undo.
    const std::set<std::string> back = FilesBelow(folder);
    EXPECT_EQ(back.size(), static_cast<size_t>(kFiles));
    EXPECT_TRUE(back.contains("f00000.dat") && back.contains("f29999.dat"));
}

// "-" reads a path a line, --from0 NUL-separated; "-" stands where it is among the PATHs, and a
// path that names nothing is a row that is reported, not dropped.
TEST(CliStdinTest, LinesAndNulSeparatedPathsInTheirPlace) {
    test::TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/d.txt"})
        dir.WriteFile(std::string("s/") + name);
    // Input is a std::string and not a C string because the NUL case carries zero bytes inside it.
    struct Case {
        std::string Label;
        Args Arguments;
        std::string Input;
        std::vector<std::string> Rows; // relative to s
        int ExitCode;
    };
    // The NUL case gives its length, 18, since a string built from the bare literal would stop at
    // the first zero byte: 5 characters and a NUL, then 11 characters and a NUL. "./b.txt" and
    // "./sub/d.txt" are expected back without the "./".
    const std::vector<Case> cases = {
        {"lines", {"-"}, "b.txt\na.txt\n", {"b.txt", "a.txt"}, 0},
        {"no final line break", {"-"}, "b.txt\na.txt", {"b.txt", "a.txt"}, 0},
        {"empty lines skipped", {"-"}, "\nb.txt\n\n", {"b.txt"}, 0},
        {"dash between paths", {"c.txt", "-", "sub"}, "./b.txt\n", {"c.txt", "b.txt", "sub/d.txt"}, 0},
        {"nul", {"--from0"}, std::string("a.txt\0./sub/d.txt\0", 18), {"a.txt", "sub/d.txt"}, 0},
        {"a folder is expanded", {"-"}, "sub\n", {"sub/d.txt"}, 0},
        {"missing path is a failing row", {"-"}, "a.txt\nnone.txt\n", {"a.txt", "none.txt"}, 1},
    };
    const std::string base = dir / "s";
    for (const Case& c : cases) {
        // The counter in the prefix makes the numbering visible. With three rows the output must
        // hold a tab followed by "3_", which would be absent if arguments and standard input were
        // numbered separately.
        Args args = {"preview", "--prefix", "<#>_"};
        args.insert(args.end(), c.Arguments.begin(), c.Arguments.end());
        // The working folder is s itself, so the relative lines of the input are resolved there,
        // while the output shows full paths that ListedPaths cuts back.
        const CliRun run = test::RunCliWithInput(args, base, c.Input);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Label << ": " << run.Err;
        // Compared as a vector, because the place of "-" among the paths decides the order: c.txt,
        // then the line read from input, then the content of sub.
        EXPECT_EQ(ListedPaths(run.Out, base), c.Rows) << c.Label << ":\n" << run.Out;
        // One numbering over all of them.
        EXPECT_NE(run.Out.find("\t" + std::to_string(c.Rows.size()) + "_"), std::string::npos) << c.Label;
        // Rows are numbered from 1 over the whole list, so the missing file after a.txt is row 2,
        // and it is named by its full path although the input gave a relative one.
        if (c.ExitCode == 1) {
            EXPECT_NE(run.Err.find("row 2: " + base + "/none.txt"), std::string::npos) << run.Err;
        }
    }
}

// ---- Trees ----

class CliTreeTest : public ::testing::Test {
protected:
    // The tree holds files at four depths, a hidden file, a hidden folder and two version control
    // folders, one at the top and one inside l1. Each file's content is its own name.
    void SetUp() override {
        for (const char* name :
             {"a.txt", "l1/b.txt", "l1/l2/c.txt", "l1/l2/l3/d.txt", ".hidden", ".cache/e.txt", ".git/HEAD",
              ".git/refs/heads/main", "l1/.svn/entries", "l1/node/f.txt"})
            m_dir.WriteFile(std::string("t/") + name, name);
        m_tree = m_dir / "t";
    }
    // Runs inside the tree, so "." and ".git" in the arguments mean the test's own folders.
    // Journals go to m_dir, one level up, where they don't become rows.
    CliRun Run(const Args& args) { return test::RunCli(args, m_tree); }

    test::TempDir m_dir;
    std::string m_tree;
};

TEST_F(CliTreeTest, RecursionLeavesOutVersionControlHiddenAndExcludedFolders) {
    struct Case {
        Args Options;
        std::set<std::string> Rows;
    };
    // Depth 1 means the files directly in the named folder, so 2 adds l1/b.txt and 3 adds
    // l1/l2/c.txt and l1/node/f.txt. Excluding l2 drops l3/d.txt as well, since an excluded folder
    // is not entered. .git and .svn are absent even from the row with both -r and --hidden.
    const std::vector<Case> cases = {
        {{}, {"a.txt"}},
        {{"--hidden"}, {"a.txt", ".hidden"}},
        {{"-r"}, {"a.txt", "l1/b.txt", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/node/f.txt"}},
        {{"-r", "--hidden"},
         {"a.txt", ".hidden", ".cache/e.txt", "l1/b.txt", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/node/f.txt"}},
        {{"-r", "--max-depth", "1"}, {"a.txt"}},
        {{"-r", "--max-depth=2"}, {"a.txt", "l1/b.txt"}},
        {{"-r", "--max-depth", "3"}, {"a.txt", "l1/b.txt", "l1/l2/c.txt", "l1/node/f.txt"}},
        {{"-r", "--exclude-dir", "l2", "--exclude-dir=no*"}, {"a.txt", "l1/b.txt"}},
        {{"-r", "--exclude-dir", "l?"}, {"a.txt"}},
    };
    for (const Case& c : cases) {
        Args args = {"preview", "--case", "upper"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(".");
        const CliRun run = Run(args);
        const std::string label = c.Options.empty() ? "plain" : c.Options.back();
        ASSERT_EQ(run.ExitCode, 0) << label << ": " << run.Err;
        const std::vector<std::string> listed = ListedPaths(run.Out, m_tree);
        // Turned into a set because this test is about which files are listed, not their order.
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), c.Rows) << label << ":\n" << run.Out;
    }
    // A version control folder named as a PATH is read.
    const CliRun named = Run({"preview", "-r", "--case", "upper", ".git"});
    ASSERT_EQ(named.ExitCode, 0) << named.Err;
    const std::vector<std::string> listed = ListedPaths(named.Out, m_tree);
    // HEAD is upper case already, so this also shows that a file whose name would not change still
    // gets its row.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{".git/HEAD", ".git/refs/heads/main"}));
}

// The case of the issue: a project's names lower-cased, its .git untouched (with the hidden files
// too, so that it is the version control rule that keeps .git out).
TEST_F(CliTreeTest, LowerCasingAProjectLeavesGitAlone) {
    // Only the name part is lower-cased and the extension is kept, so README.MD has to become
    // readme.MD.
    m_dir.WriteFile("t/README.MD");
    const CliRun run =
        Run({"rename", "-q", "--journal", m_dir / "journal", "-r", "--hidden", "--case", "lower", "."});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(test::Exists(m_tree + "/readme.MD"));
    EXPECT_TRUE(test::Exists(m_tree + "/.cache/e.txt"));
    EXPECT_TRUE(test::Exists(m_tree + "/.git/HEAD"));
    // HEAD would have turned into head had .git been walked, so the two checks together show that
    // its content was never a row.
    EXPECT_FALSE(test::Exists(m_tree + "/.git/head"));
}

// --folders -r renames the folders at every depth, each after those inside it, in one run that one
// undo takes back.
TEST_F(CliTreeTest, FoldersAtEveryDepthDeepestFirstAndOneUndo) {
    // The order is checked exactly: l1/l2/l3 comes before l1/l2, and l1 comes last. If l1 were
    // renamed first, the planned paths of the folders below it would no longer exist. .git, .svn
    // and .cache are not in the list.
    const CliRun preview = Run({"preview", "--folders", "-r", "--case", "upper", "."});
    ASSERT_EQ(preview.ExitCode, 0) << preview.Err;
    EXPECT_EQ(ListedPaths(preview.Out, m_tree),
              (std::vector<std::string>{"l1/l2/l3", "l1/l2", "l1/node", "l1"}));

    const std::string journal = m_dir / "journal";
    const CliRun run = Run({"rename", "-q", "--journal", journal, "--folders", "-r", "--case", "upper", "."});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The files keep their names and just move along with their folders. .svn keeps its name too,
    // yet is now found under L1.
    for (const char* path : {"L1/b.txt", "L1/L2/c.txt", "L1/L2/L3/d.txt", "L1/NODE/f.txt", "L1/.svn/entries",
                             ".git/HEAD", ".cache/e.txt"})
        EXPECT_TRUE(test::Exists(m_tree + "/" + path)) << path;
    const CliRun undo = Run({"undo", "--journal", journal});
    ASSERT_EQ(undo.ExitCode, 0) << undo.Err << undo.Out;
    for (const char* path : {"l1/b.txt", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/node/f.txt"})
        EXPECT_TRUE(test::Exists(m_tree + "/" + path)) << path;
    EXPECT_FALSE(test::Exists(m_tree + "/L1"));
}

// ---- Filters ----

TEST(CliFilterTest, AFilterThatLeavesNoRowSaysSo) {
    test::TempDir dir;
    for (const char* name : {"notes.txt", "Report.TXT", "a.md"})
        dir.WriteFile(std::string("f/") + name);
    struct Case {
        Args Options;
        size_t Rows;
        bool Warned;
    };
    // Matching minds the case: *.txt takes notes.txt but not Report.TXT, so a second --glob is
    // needed for two rows. Globs add up, whereas a glob and a filter must both match: notes.txt
    // fails ^R and Report.TXT fails *.txt, which leaves none. --filter o matches notes and Report.
    const std::vector<Case> cases = {
        // With --keep-ext (the default) the extension is not part of what --filter sees.
        {{"--filter", "\\.txt$"}, 0, true}, {{"--filter", "\\.txt$", "--keep-ext=off"}, 1, false},
        {{"--glob", "*.txt"}, 1, false},    {{"--glob", "*.txt", "--glob", "*.TXT"}, 2, false},
        {{"--glob", "*.pdf"}, 0, true},     {{"--glob", "*.txt", "--filter", "^R"}, 0, true},
        {{"--exclude", "."}, 0, true},      {{"--filter", "o"}, 2, false},
    };
    for (const Case& c : cases) {
        Args args = {"preview", "--case", "upper"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back("f");
        const CliRun run = test::RunCli(args, dir.Path());
        // An empty result is a warning and not an error, so the exit code stays 0. Options[1] is
        // the first filter's value and serves as the label, so each case needs at least two
        // options.
        EXPECT_EQ(run.ExitCode, 0) << c.Options[1] << ": " << run.Err;
        // Preview prints one line a row, so line breaks count rows.
        EXPECT_EQ(CountOf(run.Out, "\n"), c.Rows) << c.Options[1] << ":\n" << run.Out;
        // The 3 is the number of files before filtering, so the message tells an empty folder from
        // a filter that matched nothing.
        EXPECT_EQ(run.Err.find("left no row of 3") != std::string::npos, c.Warned)
            << c.Options[1] << ": " << run.Err;
    }
}

TEST(CliFilterTest, NameListPathsThatAreNotThereAreReported) {
    test::TempDir dir;
    const std::string a = dir.WriteFile("n/a.txt");
    dir.WriteFile("names.txt", a + "\tb.txt\n" + (dir / "n/gone.txt") + "\tc.txt\nno-such-row.txt\td.txt\n");
    for (const Args& command : {Args{"preview"}, Args{"rename", "--journal", dir / "journal"}}) {
        Args args = command;
        args.insert(args.end(), {"--names", "names.txt"});
        const CliRun run = test::RunCli(args, dir.Path());
        EXPECT_EQ(run.ExitCode, 1) << command[0] << ": " << run.Err;
        EXPECT_NE(run.Err.find("names.txt: line 2: no such file: " + (dir / "n/gone.txt")), std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find("names.txt: line 3: no such file: no-such-row.txt"), std::string::npos)
            << run.Err;
        // Exactly two, so the good line is not reported and neither bad line is reported twice.
        EXPECT_EQ(CountOf(run.Err, "no such file"), 2u) << run.Err;
    }
    // The rows that were there are renamed all the same.
    EXPECT_TRUE(test::Exists(dir / "n/b.txt"));
}

// ---- Tags ----

// The tags --list-tags shows are the window's list, in its order and language, each with an example.
TEST(CliTagsTest, ListTagsIsTheWindowsList) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> Environment;
        TextLookup Lookup;
    };
    // Each case pairs an environment with the lookup that should give the same text: no language
    // set goes with the built-in text, LANG=en_US.UTF-8 with the ENG language file.
    const std::vector<Case> cases = {
        {{}, BuiltInText},
        {{"LANG=en_US.UTF-8"}, LanguageFileLookup(LanguageFilePath("ENG"))},
    };
    for (const Case& c : cases) {
        const CliRun run = test::RunCli({"--list-tags"}, dir.Path(), c.Environment);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const TagDescriptionList window = TagDescriptions(c.Lookup);
        std::vector<std::string> lines;
        // Starts after the first line break, so the heading line is not compared with a tag.
        size_t pos = run.Out.find('\n') + 1;
        while (pos < run.Out.size()) {
            const size_t end = run.Out.find('\n', pos);
            lines.push_back(run.Out.substr(pos, end - pos));
            pos = end + 1;
        }
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(lines.size(), window.size()) << run.Out;
        for (size_t i = 0; i < window.size(); ++i) {
            const auto& [tag, description] = window[i];
            const std::string& line = lines[i];
            // The space after the tag makes the match cover the whole tag, so a longer tag with
            // the same beginning does not pass.
            EXPECT_EQ(line.rfind("  " + tag + " ", 0), 0u) << line;
            EXPECT_NE(line.find(" " + TagMeaning(tag, description) + "  (e.g. " +
                                std::string(TagExample(tag)) + ")"),
                      std::string::npos)
                << line;
        }
    }
    // The manual page has them too, and names the journals as they are.
    const CliRun docs = test::RunCli({"--generate-docs", dir.Path()}, dir.Path());
    ASSERT_EQ(docs.ExitCode, 0) << docs.Err;
    const std::string man = test::ReadWholeFile(dir / "man/norvanta-cli.1");
    EXPECT_NE(man.find(".SH TAGS"), std::string::npos);
    EXPECT_NE(man.find(".B <camera>"), std::string::npos);
    EXPECT_NE(man.find("NNNNNN.run"), std::string::npos);
    // The page writes a hyphen as a backslash and a hyphen, so the search text does too. A search
    // for the plain name would find nothing and prove nothing.
    EXPECT_EQ(man.find("last\\-rename.journal"), std::string::npos);
    EXPECT_NE(man.find(".SH \"EVERYDAY TASKS\""), std::string::npos);
    EXPECT_NE(man.find("\\\\udcXX"), std::string::npos);
}

// ---- One JSON schema ----

const std::set<std::string> kRowKeys = {"old", "new", "outcome", "reason", "status"};
const std::set<std::string> kRunKeys = {"run", "time", "kind", "rows", "folder", "state"};
// The closed list of words an "outcome" may hold. A new outcome in the program makes ExpectSchema
// fail until it is added here.
const std::set<std::string> kOutcomes = {"rename", "numbered",      "unchanged",
                                         "failed", "target-exists", "missing"};

// Every line of every command's --json is a row or a run, each of one fixed shape.
void ExpectSchema(const std::string& out, const std::string& label) {
    // Empty output passes, since there is no object to look at. A test that expects lines has to
    // check for that itself.
    for (const auto& object : ParseJsonLines(out)) {
        std::set<std::string> keys;
        for (const auto& [key, value] : object)
            keys.insert(key);
        // The key set must match exactly. A row with one key too many or too few drops into the
        // other branch and fails there against the keys of a run.
        if (keys == kRowKeys) {
            EXPECT_TRUE(kOutcomes.contains(object.at("outcome"))) << label << ": " << object.at("outcome");
            EXPECT_EQ(object.at("old").front(), '/') << label;
            EXPECT_EQ(object.at("new").front(), '/') << label;
        } else {
            EXPECT_EQ(keys, kRunKeys) << label << ": " << out;
            EXPECT_EQ(object.at("run").find_first_not_of("0123456789"), std::string::npos) << label;
        }
    }
}

TEST(CliJsonTest, EveryCommandWritesTheOneSchema) {
    test::TempDir dir;
    // a.txt would become A.TXT, which another row keeps: one row fails.
    for (const char* name : {"a.txt", "A.TXT", "b.txt"})
        dir.WriteFile(std::string("d/") + name, name);
    const std::string journal = dir / "journal";
    // The order matters, as the commands share one journal: rename writes the run, undo takes it
    // back, redo applies it again, and history and recover read what is left. The first two exit
    // with 1 because of the clash on A.TXT.
    const std::vector<std::pair<Args, int>> commands = {
        {{"preview", "--json", "--case", "upper", "--ext-case", "upper", "d"}, 1},
        {{"rename", "--json", "--journal", journal, "--case", "upper", "--ext-case", "upper", "d"}, 1},
        {{"undo", "--json", "--journal", journal}, 0},
        {{"redo", "--json", "--journal", journal}, 0},
        {{"history", "--json", "--journal", journal}, 0},
        {{"recover", "--json", "--journal", journal}, 0},
    };
    for (const auto& [args, exitCode] : commands) {
        const CliRun run = test::RunCli(args, dir.Path());
        EXPECT_EQ(run.ExitCode, exitCode) << args[0] << ": " << run.Err;
        // recover may stay silent, as no run is waiting by then. The other commands must print
        // something, or the schema check would pass on nothing.
        EXPECT_FALSE(run.Out.empty() && args[0] != "recover") << args[0];
        ExpectSchema(run.Out, args[0]);
    }
    // The loop left the run redone, so it can be undone and redone once more, this time in plain
    // text. The language is fixed because the checks look for English words.
    const CliRun undo = test::RunCli({"undo", "--journal", journal}, dir.Path(), {"LANG=en_US.UTF-8"});
    const CliRun redo = test::RunCli({"redo", "--journal", journal}, dir.Path(), {"LANG=en_US.UTF-8"});
    EXPECT_NE(redo.Out.find("Redo succeeded"), std::string::npos) << redo.Out;
    EXPECT_NE(undo.Out.find("Undo succeeded"), std::string::npos) << undo.Out;
}

// The preview's word for a row is the word the run then gives it, row by row.
TEST(CliJsonTest, PreviewOutcomeWordsAreTheRunsOnATableOfCases) {
    struct Case {
        std::string Label;
        std::vector<std::string> Files;
        Args Options;
        std::set<std::string> Words; // all of them must show up
        std::string Input = {};      // standard input, for "-"
    };
    // With two rows and one name, a.txt gets x.txt and b.txt fails. With --resolve-clashes, x.txt
    // already exists, so a number is needed instead.
    const std::vector<Case> cases = {
        {"renamed and unchanged", {"a.txt", "B.txt"}, {"--case", "upper"}, {"rename", "unchanged"}},
        {"clash with a file outside the list", {"a.txt", "x.txt"}, {"--name", "x", "a.txt"}, {"failed"}},
        {"numbered on a clash",
         {"a.txt", "b.txt", "x.txt"},
         {"--name", "x", "--resolve-clashes", "a.txt", "b.txt"},
         {"numbered"}},
        {"two rows, one name", {"a.txt", "b.txt"}, {"--name", "x"}, {"rename", "failed"}},
        {"a path that is not there",
         {"a.txt"},
         {"--case", "upper", "-"},
         {"rename", "missing"},
         "a.txt\nnone.txt\n"},
    };
    // A fresh folder for each case, because rename changes the files and writes a journal.
    for (const Case& c : cases) {
        test::TempDir dir;
        for (const std::string& name : c.Files)
            dir.WriteFile("d/" + name, name);
        Args options = c.Options;
        // Without file names among the options, the whole folder.
        if (c.Input.empty() && std::none_of(options.begin(), options.end(),
                                            [](const std::string& o) { return o.ends_with(".txt"); }))
            options.push_back(".");
        // Runs one command with the case's options and maps each old path to its outcome word.
        // Only rename is given a journal. The exit code is left unchecked because several cases
        // contain rows that fail on purpose.
        const auto words = [&](const std::string& command) {
            Args args = {command, "--json"};
            if (command == "rename") args.insert(args.end(), {"--journal", dir / "journal"});
            args.insert(args.end(), options.begin(), options.end());
            const CliRun run = test::RunCliWithInput(args, dir / "d", c.Input);
            std::map<std::string, std::string> byPath;
            for (const auto& row : ParseJsonLines(run.Out))
                byPath[row.at("old")] = row.at("outcome");
            ExpectSchema(run.Out, c.Label);
            return byPath;
        };
        // The preview must run before the rename, while the files still have their old names.
        // Swapped, the two would describe different folders.
        const std::map<std::string, std::string> planned = words("preview");
        const std::map<std::string, std::string> done = words("rename");
        EXPECT_EQ(planned, done) << c.Label;
        std::set<std::string> seen;
        for (const auto& [path, word] : done)
            seen.insert(word);
        // Equal maps alone could agree on the wrong case, so the words the case was built for must
        // really occur. Further words are allowed.
        for (const std::string& word : c.Words)
            EXPECT_TRUE(seen.contains(word)) << c.Label << ": " << word;
    }
}

// ---- Habits of other tools ----

TEST(CliHabitsTest, WhatOtherToolsTaughtWorksHere) {
    test::TempDir dir;
    for (const char* name : {"IMG_12-34.jpg", "meeting notes-final.txt"})
        dir.WriteFile(std::string("h/") + name);
    struct Case {
        Args First;
        Args Second; // the same result expected
    };
    // The last pair shows that in $2_$1 the underscore ends the group number, just as braces
    // would: IMG_12-34 becomes IMG_34_12 either way.
    const std::vector<Case> cases = {
        {{"rename", "-n", "--case", "upper"}, {"preview", "--case", "upper"}},
        {{"rename", "--dry-run", "--case", "upper"}, {"preview", "--case", "upper"}},
        {{"preview", "--regex", "--find", "(\\d+)-(\\d+)", "--replace", "${2}_${1}"},
         {"preview", "--regex", "--find", "(\\d+)-(\\d+)", "--replace", "$2_$1"}},
    };
    for (const Case& c : cases) {
        Args first = c.First;
        first.push_back("h");
        Args second = c.Second;
        second.push_back("h");
        const CliRun a = test::RunCli(first, dir.Path());
        const CliRun b = test::RunCli(second, dir.Path());
        EXPECT_EQ(a.ExitCode, 0) << first[1] << ": " << a.Err;
        // The whole output is compared, paths and new names alike, so a dry run must print exactly
        // what preview prints.
        EXPECT_EQ(a.Out, b.Out) << first[1];
    }
    EXPECT_TRUE(test::Exists(dir / "h/IMG_12-34.jpg")) << "-n renamed";
    // "words" raises the first letter after a space and after a hyphen, while "title", checked
    // next, raises just the first letter of the name.
    const CliRun words = test::RunCli({"preview", "--case", "words", "h"}, dir.Path());
    EXPECT_NE(words.Out.find("\tMeeting Notes-Final.txt\n"), std::string::npos) << words.Out;
    const CliRun title = test::RunCli({"preview", "--case", "title", "h"}, dir.Path());
    EXPECT_NE(title.Out.find("\tMeeting notes-final.txt\n"), std::string::npos) << title.Out;
    // perl's rename -0 reads its input; here it is the output's, and the message says what reads it.
    const CliRun nul =
        test::RunCliWithInput({"rename", "-0", "--case", "upper"}, dir.Path(), "h/IMG_12-34.jpg");
    // Exit code 2 marks a command line that was not accepted, unlike 1, which the tests above get
    // from rows that fail.
    EXPECT_EQ(nul.ExitCode, 2);
    EXPECT_NE(nul.Err.find("--from0"), std::string::npos) << nul.Err;
    // A word that is like no option suggests none.
    const CliRun bogus = test::RunCli({"preview", "--bogus", "h"}, dir.Path());
    EXPECT_EQ(bogus.ExitCode, 2);
    EXPECT_EQ(bogus.Err.find("did you mean"), std::string::npos) << bogus.Err;
}

// A picture without a date taken is named by its file's modification time, and put in order by it.
TEST(CliHabitsTest, ExifDateOrderFallsBackToTheDateItNamesWith) {
    test::TempDir dir;
    const std::string data = std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/";
    dir.MakeDir("p");
    std::filesystem::copy_file(data + "dated.png", dir / "p/a.png");    // taken 2024-07-02 18:00:05
    std::filesystem::copy_file(data + "camera.jpeg", dir / "p/b.jpeg"); // taken 2024-07-01 09:15:30
    std::filesystem::copy_file(data + "bare.jpeg", dir / "p/0.jpeg");   // no date taken
    // Fields of std::tm count years from 1900 and months from 0, so 6 is July. The -1 lets mktime
    // work out daylight saving time. The result, 20:00 on 1 July, lies between the dates taken of
    // the other two pictures.
    std::tm noon{};
    noon.tm_year = 2024 - 1900;
    noon.tm_mon = 6;
    noon.tm_mday = 1;
    noon.tm_hour = 20;
    noon.tm_isdst = -1;
    const std::time_t when = std::mktime(&noon);
    // Access time and modification time, in that order, both set to the same moment.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "p/0.jpeg").c_str(), times, 0), 0);
    const CliRun run = test::RunCli({"preview", "--sort", "exif-date", "--prefix", "<#>_", "p"}, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // By name 0.jpeg would be first, and a rule that puts undated files at one end would place it
    // first or last. Its place in the middle can come only from its modification time.
    EXPECT_EQ(ListedPaths(run.Out, dir / "p"), (std::vector<std::string>{"b.jpeg", "0.jpeg", "a.png"}))
        << run.Out;
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// Text of a roff line as a shell would be given it.
std::string Unroff(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Handles three escapes: a hyphen, a backslash written as e, and the zero-width &, which
        // leaves nothing behind. Other escapes and a backslash at the very end are copied as they
        // are.
        if (text[i] == '\\' && i + 1 < text.size() &&
            (text[i + 1] == '-' || text[i + 1] == 'e' || text[i + 1] == '&')) {
            if (text[i + 1] == '-') out += '-';
            if (text[i + 1] == 'e') out += '\\';
            // Skips the escape's second character, and the loop's own step then moves past the
            // backslash.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The everyday tasks of the manual page are command lines norvanta-cli takes as they are written
// (renames made dry runs, home folders the working one).
TEST(CliDocsTest, EveryEverydayTaskParses) {
    test::TempDir dir;
    const CliRun docs = test::RunCli({"--generate-docs", dir.Path()}, dir.Path());
    ASSERT_EQ(docs.ExitCode, 0) << docs.Err;
    const std::string man = test::ReadWholeFile(dir / "man/norvanta-cli.1");
    const size_t begin = man.find(".SH \"EVERYDAY TASKS\"");
    ASSERT_NE(begin, std::string::npos);
    // Searching from begin + 4 passes over the heading just found, so the section ends at the next
    // one. If it is the last section, end is npos and the loop still stops once no task line is
    // left.
    const size_t end = man.find(".SH", begin + 4);
    dir.WriteFile("w/a file.JPG");
    dir.WriteFile("w/files.txt", "a file.JPG\n");
    dir.WriteFile("w/new-names.txt", "");
    // The folder of the tested program. It goes to the front of PATH below, so a task that calls
    // the program by its bare name runs this build and not an installed one.
    const std::string bin =
        std::string(NORVANTA_CLI_PATH).substr(0, std::string(NORVANTA_CLI_PATH).rfind('/'));
    size_t tasks = 0;
    for (size_t pos = man.find("\n.B ", begin); pos < end; pos = man.find("\n.B ", pos + 1)) {
        const size_t lineEnd = man.find('\n', pos + 1);
        // The 4 is the length of the line break and ".B ", so what remains is the command alone,
        // up to the end of its line.
        std::string command = Unroff(man.substr(pos + 4, lineEnd - pos - 4));
        // Counted before the undo tasks are skipped, so they are part of the total checked at the
        // end.
        ++tasks;
        if (command.find(" undo") != std::string::npos) continue; // no run to undo here
        // Stepping by 10, the length of "rename -n ", moves past the new text. It still contains
        // "rename ", so a smaller step could match it again without end.
        for (size_t at = 0; (at = command.find("rename ", at)) != std::string::npos; at += 10)
            command.replace(at, 7, "rename -n ");
        // Replaces a home path up to the next space with the working folder. No step is needed
        // here, because the replaced text no longer holds "~/".
        for (size_t at = 0; (at = command.find("~/", at)) != std::string::npos;) {
            const size_t stop = command.find(' ', at);
            command.replace(at, (stop == std::string::npos ? command.size() : stop) - at, ".");
        }
        // Without the pipe the test does not need jq installed, and the shell returns this
        // program's exit code instead of that of jq.
        if (const size_t jq = command.find(" | jq"); jq != std::string::npos) command.erase(jq);
        const std::string shell = "cd '" + (dir / "w") + "' && export PATH='" + bin + "':$PATH && " +
                                  command + " >/dev/null 2>'" + (dir / "err") + "'";
        const int status = std::system(shell.c_str());
        // The value from std::system is a wait status, so it has to be a normal exit before
        // WEXITSTATUS means anything.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        // 1 is accepted because a task may name files this small folder lacks. 2 would mean that
        // the command line itself was refused.
        EXPECT_LE(WEXITSTATUS(status), 1) << command << "\n" << test::ReadWholeFile(dir / "err");
    }
    // Guards against a loop that finds too few tasks and passes without testing them. Adding or
    // removing a task in the manual page means changing this number.
    EXPECT_EQ(tasks, 20u);
    EXPECT_TRUE(test::Exists(dir / "w/a file.JPG")) << "a task renamed something";
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// What the bash completion offers for the words typed so far, the last being completed.
std::string BashCompletes(const std::string& script, const std::vector<std::string>& words,
                          const std::string& err) {
    // Each word is put in single quotes for the shell, so words, like the script path, must not
    // contain one.
    std::string array;
    for (const std::string& word : words)
        array += " '" + word + "'";
    // The script's path arrives as $0, and the program name and the words as the arguments that
    // fill COMP_WORDS. For preview, --sort, mt there are four arguments, so COMP_CWORD is 3 and
    // points at "mt". The outer single quotes keep the first shell from expanding the dollar
    // signs.
    const std::string command = "bash -c 'source \"$0\"; COMP_WORDS=(\"${@}\"); COMP_CWORD=$(($# - 1)); "
                                "_norvanta_cli; printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" +
                                script + "' norvanta-cli" + array + " 2>'" + err + "'";
    return ShellOutput(command);
}

// Every value form: choices, comma-separated lists, languages, folders, and "--opt=" whether or
// not bash splits the word at "=".
TEST(CliDocsTest, BashCompletesEveryValueForm) {
    test::TempDir dir;
    const CliRun docs = test::RunCli({"--generate-docs", dir.Path()}, dir.Path());
    ASSERT_EQ(docs.ExitCode, 0) << docs.Err;
    // Gives the folder case something to find: "jour" has to grow into this path.
    dir.MakeDir("journals");
    const std::string script = dir / "completions/norvanta-cli.bash";
    struct Case {
        std::vector<std::string> Words;
        std::string Offered; // one of the lines offered
    };
    // When "=" arrives as a word of its own, the offer is the bare value, mtime. When --sort=mt is
    // one word, the offer must repeat the option, or bash would replace the whole word with the
    // value. In a comma-separated list the finished part is repeated for the same reason.
    const std::vector<Case> cases = {
        {{"preview", "--sort", "mt"}, "mtime"},
        {{"preview", "--sort=mt"}, "--sort=mtime"},
        {{"preview", "--sort", "=", "mt"}, "mtime"},
        {{"preview", "--sort", "="}, "exif-date"},
        {{"preview", "--case", "wo"}, "words"},
        {{"preview", "--lang", "E"}, "ENG"},
        {{"preview", "--lang=C"}, "--lang=CNS"},
        {{"preview", "--delete", "digits,lo"}, "digits,lowercase"},
        {{"preview", "--delete=digits,sp"}, "--delete=digits,spaces"},
        {{"history", "--journal", dir / "jour"}, dir / "journals"},
        {{"preview", "--from"}, "--from0"},
        {{"rename", "-"}, "-n"},
        {{"rename", "--dry"}, "--dry-run"},
        {{"preview", "--exclude-"}, "--exclude-dir"},
        {{"--list-t"}, "--list-tags"},
    };
    for (const Case& c : cases) {
        const std::string offered = BashCompletes(script, c.Words, dir / "err");
        // Line breaks on both sides make this a match of a whole line, so "--sort=mtime" does not
        // count as an offer of "mtime".
        EXPECT_NE(("\n" + offered).find("\n" + c.Offered + "\n"), std::string::npos)
            << c.Words.back() << ":\n"
            << offered << test::ReadWholeFile(dir / "err");
    }
}

// recover reports an interrupted run and exits 1 until it is finished or rolled back.
TEST(CliJsonTest, RecoverExitsOneWhileARunWaits) {
    test::TempDir dir;
    const std::string from = dir.WriteFile("d/a.txt", "a");
    const std::string journals = dir.MakeDir("journal") + "/";
    // A folder of journals must be the user's alone.
    ASSERT_EQ(chmod(journals.c_str(), 0700), 0);
    {
        // The block ends the journal object's life before recover runs. The device and inode
        // numbers from stat go into the step along with the two paths.
        struct stat st {};
        ASSERT_EQ(stat(from.c_str(), &st), 0);
        Result<RunJournal> journal = StartRunJournal(journals, RunKind::Rename, 0, 1, dir / "d/");
        ASSERT_TRUE(journal) << journal.error().Message;
        const MoveStep step{.From = from, .To = dir / "d/b.txt", .Dev = st.st_dev, .Ino = st.st_ino};
        // The plan is written but no file is moved, which is why recover has to find one file
        // under its old name.
        ASSERT_TRUE(journal->WritePlan({step}));
        // Dropped without an end record: as a killed run leaves it.
    }
    const CliRun report = test::RunCli({"recover", "--json", "--journal", journals}, dir.Path());
    EXPECT_EQ(report.ExitCode, 1) << report.Err;
    const auto runs = ParseJsonLines(report.Out);
    ASSERT_EQ(runs.size(), 1u) << report.Out;
    // Only the beginning of the state is fixed, so further text may follow it.
    EXPECT_EQ(runs[0].at("state").rfind("interrupted: 1 files under their old names", 0), 0u) << report.Out;
    // Asking a second time gives 1 again: a report on its own does not settle the run.
    EXPECT_EQ(test::RunCli({"recover", "--journal", journals}, dir.Path()).ExitCode, 1);
    const CliRun rolled =
        test::RunCli({"recover", "--rollback", "--json", "--journal", journals}, dir.Path());
    EXPECT_EQ(rolled.ExitCode, 0) << rolled.Err;
    EXPECT_EQ(ParseJsonLines(rolled.Out).size(), 1u) << rolled.Out;
    // With the run rolled back nothing is waiting, so the same command as before now exits with 0.
    const CliRun after = test::RunCli({"recover", "--journal", journals}, dir.Path());
    EXPECT_EQ(after.ExitCode, 0) << after.Out;
    EXPECT_TRUE(test::Exists(from));
}

} // namespace
} // namespace norvanta
