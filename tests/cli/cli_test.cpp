// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_cli.h"
#include "config/profile.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace norvanta {
namespace {

using test::CliRun;
using test::RunCli;

// Runs the built command-line program as a child process against a temporary folder, then checks
// its exit code, its output and the files it leaves on disk. SetUp gives each file its own name as
// content, so after a rename the content tells which file now sits under a name. Runs in one test
// are linked through the journal folder: a rename records itself there, and later undo, history
// and recover runs read that record. The order of runs within a test therefore matters, while each
// test starts with its own fixture and folder.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"01.txt", "02.txt", "03.txt"})
            m_dir.WriteFile(std::string("d/") + name, name);
        // Only the path is set here. The first rename that is given it has to create the folder.
        m_journal = m_dir / "journal";
    }
    // The working folder is the temporary one, so a relative argument such as "d/01.txt" means the
    // same file as m_dir / "d/01.txt".
    CliRun Run(std::vector<std::string> args) { return RunCli(args, m_dir.Path()); }
    // Looks only inside "d", so files a test puts elsewhere need test::Exists with their full
    // path.
    bool Has(const std::string& name) const { return test::Exists(m_dir / ("d/" + name)); }

    test::TempDir m_dir;
    std::string m_journal;
};

TEST_F(CliTest, PreviewPrintsPathTabNewNameAndChangesNothing) {
    // Row numbers follow the order of the arguments, not of the names: 02.txt is given first and
    // gets 1, 01.txt gets 2. The second path is relative on purpose, as the output must still show
    // it in full.
    const CliRun run = Run({"preview", "--set", "RadioUppercase=-1", "--set", "ComboBoxInsertPrefix=<#>_",
                            m_dir / "d/02.txt", "d/01.txt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The extension stays in small letters although uppercase is on, since the rule works on the
    // part before it.
    EXPECT_EQ(run.Out, (m_dir / "d/02.txt") + "\t1_02.txt\n" + (m_dir / "d/01.txt") + "\t2_01.txt\n");
    EXPECT_TRUE(Has("01.txt"));
}

TEST_F(CliTest, RenameUndoAndRedoAShiftByOne) {
    // 01→02, 02→03, 03→04: every target is the next row's current name.
    const CliRun run = Run({"rename", "--journal", m_journal, "--set", "ComboBoxTemplateAdd=<n2s2#>",
                            m_dir / "d/01.txt", m_dir / "d/02.txt", m_dir / "d/03.txt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    // The template asks for two digits starting at 2, so the three rows become 02, 03 and 04.
    EXPECT_TRUE(Has("02.txt") && Has("03.txt") && Has("04.txt")) << run.Out;
    EXPECT_FALSE(Has("01.txt"));
    // The content shows that the third file itself moved. Plain renames from the top would put 01
    // over 02 before 02 had moved away, and its content would be lost.
    EXPECT_EQ(test::ReadWholeFile(m_dir / "d/04.txt"), "03.txt");
    // The row must carry both full paths, old then new, with a tab before each; what stands ahead
    // of the first tab is left open.
    EXPECT_NE(run.Out.find("\t" + (m_dir / "d/01.txt") + "\t" + (m_dir / "d/02.txt") + "\n"),
              std::string::npos)
        << run.Out;

    // Without a run number the undo takes the newest run.
    CliRun undo = Run({"undo", "--journal", m_journal});
    ASSERT_EQ(undo.ExitCode, 0) << undo.Err;
    // The exact text depends on the Chinese locale that RunCli sets by default.
    EXPECT_EQ(undo.Out, "撤销成功\n");
    EXPECT_EQ(test::ReadWholeFile(m_dir / "d/01.txt"), "01.txt");
    EXPECT_EQ(test::ReadWholeFile(m_dir / "d/03.txt"), "03.txt");
    EXPECT_FALSE(Has("04.txt"));

    // The undo was recorded as a run too, so a second undo turns that one back and the renamed
    // state returns: 04.txt again holds what was 03.txt.
    CliRun redo = Run({"undo", "--journal", m_journal});
    ASSERT_EQ(redo.ExitCode, 0) << redo.Err;
    EXPECT_EQ(test::ReadWholeFile(m_dir / "d/04.txt"), "03.txt");
    EXPECT_FALSE(Has("01.txt"));
}

// What an undo killed after its first swap leaves: a and b already back, c and d not.
TEST_F(CliTest, AnUndoAfterAnInterruptedOneRestoresEveryFile) {
    std::string names;
    // Two swaps, a with b and c with d. The first pair spells out its type so that the bare braces
    // after it can be read as the same type.
    for (const auto& [from, to] : {std::pair{"a", "b"}, {"b", "a"}, {"c", "d"}, {"d", "c"}}) {
        m_dir.WriteFile(std::string("d/") + from, from);
        // One line of the names file: the full path, a tab, then the new name without a folder.
        names += (m_dir / (std::string("d/") + from)) + "\t" + to + "\n";
    }
    m_dir.WriteFile("names.txt", names);
    const CliRun run = Run({"rename", "--journal", m_journal, "--names", m_dir / "names.txt", m_dir / "d/a",
                            m_dir / "d/b", m_dir / "d/c", m_dir / "d/d"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    // Makes sure the swap really happened before it is partly reversed by hand; otherwise the
    // steps below would build the wrong starting state.
    ASSERT_EQ(test::ReadWholeFile(m_dir / "d/a"), "b");
    // The name t holds one file while the two change places. Without it, moving b to a would
    // replace the file that a still names.
    ASSERT_EQ(std::rename((m_dir / "d/a").c_str(), (m_dir / "d/t").c_str()), 0);
    ASSERT_EQ(std::rename((m_dir / "d/b").c_str(), (m_dir / "d/a").c_str()), 0);
    ASSERT_EQ(std::rename((m_dir / "d/t").c_str(), (m_dir / "d/b").c_str()), 0);

    // The journal still says that all four files were renamed. Swapping a and b once more would
    // bring back the wrong names, so the undo has to notice that they are home and move only c and
    // d.
    const CliRun undo = Run({"undo", "--journal", m_journal});
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err << undo.Out;
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(test::ReadWholeFile(m_dir / (std::string("d/") + name)), name) << name;

    const CliRun history = Run({"history", "--journal", m_journal});
    EXPECT_EQ(history.ExitCode, 0) << history.Err;
    // The rename is run #1 and the undo is run #2, and the history has to link them in both
    // directions.
    EXPECT_NE(history.Out.find("turned back by #2"), std::string::npos) << history.Out;
    EXPECT_NE(history.Out.find("undo of #1"), std::string::npos) << history.Out;
}

TEST_F(CliTest, AJournalFolderThatCannotBeMadeRenamesNothing) {
    // A file where the folder should be: no user, root included, can make the folder.
    m_dir.WriteFile("plain-file", "x");
    // The journal path runs through a plain file, so making the folder fails before any row is
    // handled.
    const CliRun run = Run({"rename", "--journal", m_dir / "plain-file/journal", "--set", "RadioUppercase=-1",
                            m_dir / "d/01.txt"});
    EXPECT_EQ(run.ExitCode, 2);
    // This is the system's own text for ENOTDIR, passed on so that the user learns the cause.
    EXPECT_NE(run.Err.find("Not a directory"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("nothing is renamed"), std::string::npos) << run.Err;
    EXPECT_TRUE(Has("01.txt"));
}

// A path typed through "..", and a folder given as "..": undone like any other.
TEST_F(CliTest, PathsThroughDotDotAreUndone) {
    m_dir.MakeDir("d/sub");
    // Calls RunCli directly because the working folder has to be d/sub; "../01.txt" then means
    // d/01.txt.
    const CliRun typed = test::RunCli(
        {"rename", "--journal", m_journal, "--set", "ComboBoxInsertPrefix=u_", "../01.txt"}, m_dir / "d/sub");
    ASSERT_EQ(typed.ExitCode, 0) << typed.Err << typed.Out;
    EXPECT_TRUE(Has("u_01.txt"));
    // The printed path has no "sub/.." in it, so the typed path was resolved before it was shown.
    EXPECT_NE(typed.Out.find(m_dir / "d/u_01.txt"), std::string::npos) << typed.Out;
    const CliRun undo = test::RunCli({"undo", "--journal", m_journal}, m_dir / "d/sub");
    ASSERT_EQ(undo.ExitCode, 0) << undo.Err << undo.Out;
    EXPECT_TRUE(Has("01.txt"));

    // Here the folder itself is the argument, and the files directly in it are renamed.
    const CliRun folder = test::RunCli(
        {"rename", "--journal", m_journal, "--set", "ComboBoxInsertPrefix=v_", ".."}, m_dir / "d/sub");
    ASSERT_EQ(folder.ExitCode, 0) << folder.Err << folder.Out;
    EXPECT_TRUE(Has("v_01.txt") && Has("v_02.txt"));
    // Run from another working folder than the rename. This works only if the journal keeps paths
    // that don't depend on where the program was started.
    const CliRun back = Run({"undo", "--journal", m_journal});
    ASSERT_EQ(back.ExitCode, 0) << back.Err << back.Out;
    EXPECT_TRUE(Has("01.txt") && Has("02.txt") && Has("03.txt"));
}

// A damaged newest journal is shown as damaged and refused; the undo never takes the run before.
TEST_F(CliTest, ADamagedJournalIsShownAndItsRunRefused) {
    // This becomes run #1, and the next rename run #2. They touch different files, so each can be
    // turned back without the other.
    ASSERT_EQ(Run({"rename", "--journal", m_journal, "--set", "ComboBoxInsertPrefix=a_", m_dir / "d/01.txt"})
                  .ExitCode,
              0);
    ASSERT_EQ(Run({"rename", "--journal", m_journal, "--set", "ComboBoxInsertPrefix=b_", m_dir / "d/02.txt"})
                  .ExitCode,
              0);
    {
        // The mode "r+b" opens the existing file without emptying it, so only the first two bytes
        // are overwritten and the rest of the record stays. The file name is the run number padded
        // to six digits.
        std::FILE* file = std::fopen((m_journal + "/000002.run").c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        std::fputs("XX", file);
        // Closing writes out the buffer; the program started next reads the file from disk and
        // would otherwise still see the old bytes.
        std::fclose(file);
    }
    // One damaged record does not make the listing fail: the run keeps its number and its line,
    // marked as damaged.
    const CliRun history = Run({"history", "--journal", m_journal});
    EXPECT_EQ(history.ExitCode, 0) << history.Err;
    EXPECT_NE(history.Out.find("#2\t"), std::string::npos) << history.Out;
    EXPECT_NE(history.Out.find("damaged: "), std::string::npos) << history.Out;
    const CliRun undo = Run({"undo", "--journal", m_journal});
    // The undo stops at #2 instead of falling back to #1, because silently turning back an older
    // run would move files the user did not mean.
    EXPECT_EQ(undo.ExitCode, 2);
    EXPECT_NE(undo.Err.find("run #2 cannot be turned back"), std::string::npos) << undo.Err;
    EXPECT_TRUE(Has("a_01.txt") && Has("b_02.txt"));
    const CliRun recover = Run({"recover", "--journal", m_journal});
    EXPECT_NE(recover.Err.find("#2: the journal"), std::string::npos) << recover.Err;
    // Naming the run makes the choice explicit, so the readable older run can be undone although a
    // newer one is damaged.
    const CliRun older = Run({"undo", "--journal", m_journal, "1"});
    EXPECT_EQ(older.ExitCode, 0) << older.Err;
    EXPECT_TRUE(Has("01.txt"));
}

// A journal folder the user gave is never changed: one open to others is refused, with why.
TEST_F(CliTest, AJournalFolderOpenToOthersIsRefusedAndLeftAlone) {
    const std::string shared = m_dir.MakeDir("shared");
    // Set with chmod because, unlike the mode given when a folder is made, it is not cut down by
    // the umask. 01777 is write access for everybody plus the sticky bit, as on /tmp.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    // One command that only reads the journal and one that writes to it; both have to refuse the
    // folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"history", "--journal", shared},
          {"rename", "--journal", shared, "--set", "RadioUppercase=-1", m_dir / "d/01.txt"}}) {
        SCOPED_TRACE(args[0]);
        const CliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 2) << run.Out;
        EXPECT_NE(run.Err.find("open to other users (mode 1777)"), std::string::npos) << run.Err;
        struct stat st {};
        ASSERT_EQ(stat(shared.c_str(), &st), 0);
        // The mask 07777 drops the file type bits but keeps the sticky bit, so any change to the
        // permissions shows up.
        EXPECT_EQ(st.st_mode & 07777, 01777u);
    }
    EXPECT_TRUE(Has("01.txt"));
}

// A log that cannot be written is an error, before anything moves.
TEST_F(CliTest, ALogThatCannotBeWrittenIsAnError) {
    const std::string fifo = m_dir / "fifo";
    // A pipe that nobody reads. A plain blocking open for writing would wait for a reader, so the
    // run has to report the log instead of hanging.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Two ways to fail: the log's folder does not exist, or the path exists but is no place to
    // keep a log.
    for (const std::string& log : {m_dir / "missing/log.txt", fifo}) {
        SCOPED_TRACE(log);
        const CliRun run = Run({"rename", "--journal", m_journal, "--log", log, "--set", "RadioUppercase=-1",
                                m_dir / "d/01.txt"});
        // The exit code is 1 here, while a journal folder that cannot be used gives 2.
        EXPECT_EQ(run.ExitCode, 1) << run.Out;
        EXPECT_NE(run.Err.find("cannot write the log " + log), std::string::npos) << run.Err;
        EXPECT_TRUE(Has("01.txt"));
    }
}

TEST_F(CliTest, NamesThatAreNotUtf8SurviveTheJournal) {
    // The bytes FF and FE never occur in valid UTF-8, so a step that decoded and encoded the name
    // again would change or reject it.
    const std::string odd = "x\xff\xfe.txt";
    m_dir.WriteFile("d/" + odd, "odd");
    const CliRun run =
        Run({"rename", "--journal", m_journal, "--set", "RadioUppercase=-1", m_dir / ("d/" + odd)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Only the letter x is turned into a capital; the two odd bytes pass through as they are.
    EXPECT_TRUE(Has("X\xff\xfe.txt"));
    ASSERT_EQ(Run({"undo", "--journal", m_journal}).ExitCode, 0);
    // The undo has to find the file by the name in the journal, so the bytes must have been stored
    // there exactly.
    EXPECT_EQ(test::ReadWholeFile(m_dir / ("d/" + odd)), "odd");
}

TEST_F(CliTest, ImportedNamesWin) {
    // Lists only one of the two files, to show both cases in one preview.
    m_dir.WriteFile("names.txt", (m_dir / "d/01.txt") + "\tfirst.txt\n");
    const CliRun run = Run({"preview", "--names", m_dir / "names.txt", "--set", "RadioUppercase=-1",
                            m_dir / "d/01.txt", m_dir / "d/02.txt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The imported name is taken as it is: first.txt is not put in capitals. The file that is not
    // listed goes through the rules, which change nothing in it as digits have no capitals.
    EXPECT_EQ(run.Out, (m_dir / "d/01.txt") + "\tfirst.txt\n" + (m_dir / "d/02.txt") + "\t02.txt\n");
}

TEST_F(CliTest, AProfileBringsItsLinesOnlyWhenAskedTo) {
    // The doubled backslash puts a backslash and an n in the file, so Memo1 holds two names on one
    // line of the profile.
    m_dir.WriteFile("profile.txt", "[Option]\nComboBoxInsertSuffix=_s\nMemo1=stale\\nnames\n");
    const struct {
        std::vector<std::string> Extra;
        std::string Out;
    } cases[] = {
        // A profile carries rules: the names of the list it was saved with stay out.
        {{}, (m_dir / "d/01.txt") + "\t01_s.txt\n" + (m_dir / "d/02.txt") + "\t02_s.txt\n"},
        {{"--profile-names"},
         (m_dir / "d/01.txt") + "\tstale.txt\n" + (m_dir / "d/02.txt") + "\tnames.txt\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"preview", "--profile", m_dir / "profile.txt"};
        // Extra options go in before the paths; for the first case there are none.
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        args.push_back(m_dir / "d/01.txt");
        args.push_back(m_dir / "d/02.txt");
        const CliRun run = Run(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        // With the names taken over, line n of Memo1 names row n: 01.txt becomes stale.txt and
        // 02.txt becomes names.txt. The extension is kept, and the suffix _s is not added to them.
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST_F(CliTest, ClashesFailUnlessResolved) {
    m_dir.WriteFile("d/new.txt", "taken");
    // The path stands last, which the insertion further down relies on.
    const std::vector<std::string> base = {"--journal", m_journal, "--set", "ComboBoxFileName=new",
                                           m_dir / "d/01.txt"};
    std::vector<std::string> args = {"rename"};
    args.insert(args.end(), base.begin(), base.end());
    CliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, 1) << run.Out;
    EXPECT_TRUE(Has("01.txt"));
    // The file that already had the name keeps its content, so the clash did not overwrite it.
    EXPECT_EQ(test::ReadWholeFile(m_dir / "d/new.txt"), "taken");

    // Inserts before the last element, which keeps the path at the end and the options ahead of
    // it.
    args.insert(args.end() - 1, {"--set", "CheckBoxSameName=-1"});
    run = Run(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    // The numbering starts at 2, as the existing new.txt counts as the first.
    EXPECT_EQ(test::ReadWholeFile(m_dir / "d/new(2).txt"), "01.txt");
}

TEST_F(CliTest, ProfilesAreReadFromSectionOption) {
    // A profile that lists every switch.
    std::string profile = "[Other]\nx=1\n[Option]\n";
    // Going through ProfileKeys covers each switch the program knows. Two are on (-1) and the
    // others are written out as 0, which must count as off and not merely as present.
    for (const ProfileKey& key : ProfileKeys())
        if (key.Kind == ProfileKind::Check)
            profile += std::string(key.Name) +
                       (key.Name == "RadioLowercase" || key.Name == "CheckBoxLgnoreExt" ? "=-1\n" : "=0\n");
    profile += "ComboBoxInsertSuffix=_s\n";
    m_dir.WriteFile("p.ini", profile);
    m_dir.WriteFile("d/UP.TXT", "u");
    const CliRun run = Run({"preview", "--profile", m_dir / "p.ini", m_dir / "d/UP.TXT"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The stem is put in small letters and gets the suffix, while the extension stays TXT: UP.TXT
    // becomes up_s.TXT.
    EXPECT_EQ(run.Out, (m_dir / "d/UP.TXT") + "\tup_s.TXT\n");
}

TEST_F(CliTest, ErrorsExitWithTwoAndRenameNothing) {
    m_dir.WriteFile("bad.ini", "[Option]\nRadioUppercase=maybe\n");
    // 5000 bytes in one line, over the limit of 4096 that the error message names.
    m_dir.WriteFile("long.txt", std::string(5000, 'x') + "\n");
    // Opening a pipe for reading would wait for a writer, so a names file has to be checked for
    // its kind first.
    ASSERT_EQ(mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> Args;
        std::string ErrorPart;
    };
    // The argument "d" is the folder with the three files, so a run that overlooked the error
    // would have something to rename. ErrorPart is the piece of the message that tells the user
    // which argument is at fault.
    const std::vector<Case> cases = {
        {{"rename", "--profile", m_dir / "bad.ini", "d"}, "maybe"},
        {{"rename", "--profile", m_dir / "missing.ini", "d"}, "missing.ini"},
        {{"rename", "--set", "NoSuchControl=1", "d"}, "NoSuchControl"},
        {{"rename", "--set", "RadioUppercase", "d"}, "NAME=VALUE"},
        {{"rename", "--set", "RadioUppercase=-1", "d/none.txt"}, "none.txt"},
        {{"rename", "--names", m_dir / "missing.txt", "d"}, "missing.txt"},
        {{"rename", "--frobnicate", "d"}, "--frobnicate"},
        {{"shuffle", "d"}, "shuffle"},
        {{"rename"}, "PATH"},
        {{"undo", "--journal", m_dir / "no-journal"}, "no-journal"},
        {{"preview", "--lang", "XYZ", "d"}, "XYZ"},
        {{"rename", "--set", "CheckBoxRegex=-1", "--set", "MemoReplace=((b", "--set", "RadioUppercase=-1",
          "d"},
         // In the language of the run (Chinese here), naming the box the user knows.
         "替换页“查找”框第 1 行的正则表达式“((b”无效：第 3 个字符处有误"},
        {{"rename", "--set", "SpinEditStartNumber=99999999999999", "d"}, "SpinEditStartNumber"},
        {{"rename", "--names", m_dir / "fifo", "d"}, "fifo is not a regular file"},
        {{"rename", "--names", m_dir / "long.txt", "d"}, "line 1 is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << c.Args[1];
        EXPECT_NE(run.Err.find(c.ErrorPart), std::string::npos) << run.Err;
        // One line break means one message of one line, without a usage text or follow-up errors
        // behind it.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << run.Out;
    }
    EXPECT_TRUE(Has("01.txt") && Has("02.txt") && Has("03.txt"));
}

TEST_F(CliTest, HelpExplainsTheCommands) {
    // Help that was asked for goes to standard output and counts as success.
    const CliRun run = Run({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* word : {"preview", "rename", "undo", "--profile", "--set", "--names", "--lang", "--log",
                             "--journal", "Examples"})
        EXPECT_NE(run.Out.find(word), std::string::npos) << word;
}

// Ten files that all lose their digits: the preview shows the one target ten times, lists the
// nine rows that would fail on standard error and exits 1; the strict rename refuses to start.
TEST_F(CliTest, PreviewListsConflictsAndStrictRenameRefuses) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 10; ++i) {
        // Pads to two digits, "track 01.txt" up to "track 10.txt"; without its digits each becomes
        // "track .txt", with the space left in place.
        const std::string name = std::string("track ") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        paths.push_back(m_dir.WriteFile("t/" + name, name));
    }
    std::vector<std::string> args = {"preview", "--set", "CheckBoxDeleteNumber=-1"};
    args.insert(args.end(), paths.begin(), paths.end());
    CliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 10) << run.Out;
    EXPECT_NE(run.Out.find(paths[9] + "\ttrack .txt\n"), std::string::npos) << run.Out;
    // Row 1 takes the name first and is no conflict itself; rows 2 to 10 clash with it, which
    // gives nine.
    EXPECT_NE(run.Err.find("row 2: " + paths[1] + ": 与第 1 行的新名称相同\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("9 个冲突"), std::string::npos) << run.Err;

    // With clash resolution the preview shows the numbered names and nothing fails.
    args.insert(args.begin() + 1, {"--set", "CheckBoxSameName=-1"});
    run = Run(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Row 10 gets the number 10, joined straight to the space left over from the old name.
    EXPECT_NE(run.Out.find(paths[9] + "\ttrack (10).txt\n"), std::string::npos) << run.Out;
    EXPECT_TRUE(run.Err.empty()) << run.Err;

    // Both spellings have to act the same.
    for (const char* flag : {"--all-or-nothing", "--strict"}) {
        std::vector<std::string> strict = {"rename", "--journal", m_journal,
                                           flag,     "--set",     "CheckBoxDeleteNumber=-1"};
        strict.insert(strict.end(), paths.begin(), paths.end());
        run = Run(strict);
        EXPECT_EQ(run.ExitCode, 1) << flag;
        EXPECT_NE(run.Err.find("row 10: "), std::string::npos) << run.Err;
        // Nothing on standard output means no row was started; the conflicts are reported on
        // standard error alone.
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        for (const std::string& path : paths)
            EXPECT_TRUE(test::Exists(path)) << path;
    }
    // Without conflicts the strict rename goes ahead.
    run = Run({"rename", "--journal", m_journal, "--strict", "--set", "RadioUppercase=-1", paths[0]});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(test::Exists(m_dir / "t/TRACK 01.txt"));
}

// The preview shows the name the rename would use: cut to 255 bytes, extension kept.
TEST_F(CliTest, PreviewShowsNamesCutAsTheRenameCutsThem) {
    const CliRun run =
        Run({"preview", "--set", "ComboBoxFileName=" + std::string(300, 'n'), m_dir / "d/01.txt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The limit covers the whole name: 255 bytes less the 4 of ".txt" leave 251 for the stem.
    // Cutting the full name at its end would have lost the extension.
    EXPECT_EQ(run.Out, (m_dir / "d/01.txt") + "\t" + std::string(251, 'n') + ".txt\n");
}

} // namespace
} // namespace norvanta
