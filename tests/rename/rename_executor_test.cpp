// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_executor.h"

#include "journal/run_history.h"
#include "platform/case_insensitive_folder.h"
#include "platform/program_location.h"
#include "rename/rename_fixture.h"

#include <cerrno>
#include <unistd.h>

namespace norvanta {
namespace {

using test::RenameFixture;
using Files = std::map<std::string, std::string>;

// Runs renames on real files in a test folder and compares the row results, the reported paths and
// the folder afterwards. The files made for a test hold their own name as content, so a listing
// shows which file ended up under which name. Rows and a map of new names go into a run, and one
// result per row comes back. Where a failure or an intruding file is wanted, a hook called before
// a move supplies it; journalled runs are also undone and redone.
std::string Repeat(std::string_view unit, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += unit;
    return s;
}

class RenameRunTest : public RenameFixture {};

TEST_F(RenameRunTest, EachRowGetsItsStatusAndTheSummaryCountsThem) {
    MakeFiles({"a.txt", "same.txt", "unchecked.txt", "clash.txt", "taken.txt"});
    std::vector<RenameRow> rows = Rows({"a.txt", "same.txt", "unchecked.txt", "missing.txt", "clash.txt"});
    // The row has a new name, but being unchecked it ends as Unchanged, just like same.txt, which
    // is given none. With clashes not resolved, clash.txt fails on a name held by a file outside
    // the run.
    rows[2].Checked = false;
    RenameRunResult run = RunRename(rows,
                                    Names({{"a.txt", "b.txt"},
                                           {"unchecked.txt", "z.txt"},
                                           {"missing.txt", "m.txt"},
                                           {"clash.txt", "taken.txt"}}),
                                    false);

    EXPECT_EQ(run.Results,
              (std::vector<RowResult>{RowResult::Succeeded, RowResult::Unchanged, RowResult::Unchanged,
                                      RowResult::NoExist, RowResult::Failed}));
    EXPECT_EQ(run.Statuses, (std::vector<std::string>{"√ 成功", "- 无改变", "- 无改变", "x 不存在",
                                                      "x 失败: 已有同名的文件或文件夹"}));
    EXPECT_EQ(run.Summary, "改名完成: 成功 1 个, 失败 1 个, 未改变 2 个, 不存在 1 个");
    EXPECT_EQ(run.Succeeded, 1);
    EXPECT_EQ(run.Failed, 1);
    EXPECT_EQ(run.Unchanged, 2);
    // The list has an entry for each row, moved or not; a row that stayed carries its old path as
    // the new one, so indexes match the rows.
    ASSERT_EQ(run.RenamedList.size(), 5u);
    EXPECT_EQ(run.RenamedList[0], (RenamedPair{P("a.txt"), P("b.txt")}));
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(run.RenamedList[i].NewPath, run.RenamedList[i].OldPath) << i;
    EXPECT_EQ(Listing(), (Files{{"b.txt", "a.txt"},
                                {"same.txt", "same.txt"},
                                {"unchecked.txt", "unchecked.txt"},
                                {"clash.txt", "clash.txt"},
                                {"taken.txt", "taken.txt"}}));
}

// b.txt is a second name of a.txt's file: a.txt moving away leaves b.txt in place, so it stays a
// clash for the row that wants that name.
TEST_F(RenameRunTest, AHardLinkOfAMovingFileStillTakesItsName) {
    for (bool resolve : {true, false}) {
        SCOPED_TRACE(resolve);
        NewFolder();
        MakeFiles({"a.txt", "c.txt"});
        // Both names now lead to one file, so its content reads a.txt under either. Taking b.txt
        // for the moving row's own entry, because the file is the same, would wrongly count that
        // name as about to become free.
        ASSERT_EQ(link(P("a.txt").c_str(), P("b.txt").c_str()), 0);
        RenameRunResult run = Run({"c.txt", "a.txt"}, {{"c.txt", "b.txt"}, {"a.txt", "d.txt"}}, resolve);
        if (resolve) {
            EXPECT_EQ(run.Results, (std::vector<RowResult>(2, RowResult::Succeeded)));
            EXPECT_EQ(run.RenamedList[0], (RenamedPair{P("c.txt"), P("b(2).txt")}));
            EXPECT_EQ(Listing(), (Files{{"b.txt", "a.txt"}, {"b(2).txt", "c.txt"}, {"d.txt", "a.txt"}}));
        } else {
            EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Failed, RowResult::Succeeded}));
            EXPECT_EQ(Listing(), (Files{{"b.txt", "a.txt"}, {"c.txt", "c.txt"}, {"d.txt", "a.txt"}}));
        }
    }
}

TEST_F(RenameRunTest, StatusTextsComeFromTheLanguageTable) {
    // Hands back the key itself and ignores the second argument, so the texts below show which
    // keys were looked up.
    TextLookup english = [](std::string_view key, std::string_view) { return std::string(key); };
    EXPECT_EQ(RowStatusText(RowResult::Succeeded, english), "√ Succeed");
    EXPECT_EQ(RowStatusText(RowResult::Failed, english), "x Failed");
    EXPECT_EQ(RowStatusText(RowResult::Same, english), "x Same");
    EXPECT_EQ(RowStatusText(RowResult::NoExist, english), "x NoExist");
    EXPECT_EQ(RowStatusText(RowResult::Unchanged, english), "- Unchanged");
    EXPECT_EQ(RowStatusText(RowResult::Unchanged, BuiltInText), "- 无改变");
    EXPECT_EQ(RenameSummary(3, 0, 1, english), "Completed: Succeed 3 Item, Failed 0 Item, NoChange 1 Item");
    EXPECT_EQ(RowStatusText(RowResult::Same, BuiltInText), "x 同名");
}

TEST_F(RenameRunTest, ClashesGetNumberedNamesInRowOrder) {
    struct Case {
        std::string label;
        bool targetExists;
        bool resolve;
        std::vector<RowResult> results;
        Files after;
    };
    // The first row to ask for a free name gets it without a number. In the last case x.txt
    // belongs to no row and stays: a.txt takes number 2, and b.txt, finding that given out too,
    // takes 3.
    const Case cases[] = {
        {"two rows to a free name",
         false,
         true,
         {RowResult::Succeeded, RowResult::Succeeded},
         {{"x.txt", "a.txt"}, {"x(2).txt", "b.txt"}}},
        {"two rows to a free name, no resolution",
         false,
         false,
         {RowResult::Succeeded, RowResult::Failed},
         {{"x.txt", "a.txt"}, {"b.txt", "b.txt"}}},
        {"two rows to a taken name",
         true,
         true,
         {RowResult::Succeeded, RowResult::Succeeded},
         {{"x.txt", "x.txt"}, {"x(2).txt", "a.txt"}, {"x(3).txt", "b.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewFolder();
        MakeFiles({"a.txt", "b.txt"});
        if (c.targetExists) MakeFile("x.txt");
        RenameRunResult run = Run({"a.txt", "b.txt"}, {{"a.txt", "x.txt"}, {"b.txt", "x.txt"}}, c.resolve);
        EXPECT_EQ(run.Results, c.results);
        EXPECT_EQ(Listing(), c.after);
    }
}

TEST_F(RenameRunTest, NumberedNameBackToTheOwnNameIsSame) {
    MakeFiles({"a.txt", "a(2).txt"});
    // The name a.txt is taken, so the wanted name is numbered to a(2).txt, which is the row's own:
    // nothing is left to move and the row ends as Same.
    RenameRunResult run = Run({"a(2).txt"}, {{"a(2).txt", "a.txt"}});
    EXPECT_EQ(run.Results, std::vector<RowResult>{RowResult::Same});
    EXPECT_EQ(run.Statuses, std::vector<std::string>{"x 同名"});
    // A row that ends as Same counts as failed here. The part about missing files, present in the
    // first test's summary, is left out when there are none.
    EXPECT_EQ(run.Summary, "改名完成: 成功 0 个, 失败 1 个, 未改变 0 个");
    EXPECT_EQ(Listing(), (Files{{"a.txt", "a.txt"}, {"a(2).txt", "a(2).txt"}}));
}

TEST_F(RenameRunTest, TakenNumberedNameFailsWithoutNumberingAgain) {
    MakeFiles({"a.txt", "x.txt", "x(2).txt"});
    // Numbers given out in the same run are skipped, as x(3).txt above shows, but here x(2).txt
    // was on disk beforehand: the row fails instead of going on to x(3).txt.
    RenameRunResult run = Run({"a.txt"}, {{"a.txt", "x.txt"}});
    EXPECT_EQ(run.Results, std::vector<RowResult>{RowResult::Failed});
    EXPECT_EQ(Listing(), (Files{{"a.txt", "a.txt"}, {"x.txt", "x.txt"}, {"x(2).txt", "x(2).txt"}}));
}

TEST_F(RenameRunTest, FoldersAreRenamedAndAFolderInTheWayIsNotNumbered) {
    MakeDir("dir");
    WriteFile("dir/inside.txt", "inside");
    MakeDir("other");
    MakeDir("folder2");
    MakeFiles({"f.txt", "g.txt"});
    // Clashes are resolved here, yet a name held by a folder gets no number. That goes for other,
    // there from the start, and for renamed, which exists only through the first row.
    RenameRunResult run =
        Run({"dir", "folder2", "f.txt", "g.txt"},
            {{"dir", "renamed"}, {"folder2", "other"}, {"f.txt", "other"}, {"g.txt", "renamed"}});
    EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Succeeded, RowResult::Failed, RowResult::Failed,
                                                   RowResult::Failed}));
    EXPECT_EQ(test::ReadWholeFile(P("renamed/inside.txt")), "inside");
    EXPECT_EQ(Listing(), (Files{{"renamed", "<dir>"},
                                {"other", "<dir>"},
                                {"folder2", "<dir>"},
                                {"f.txt", "f.txt"},
                                {"g.txt", "g.txt"}}));
}

// Once a folder row has moved, a later row inside it is no longer where the list says.
TEST_F(RenameRunTest, ARowInsideAFolderMovedEarlierInTheRunNoLongerExists) {
    MakeDir("sub");
    WriteFile("sub/x", "x");
    RenameRunResult run = Run({"sub", "sub/x"}, {{"sub", "moved"}, {"x", "y"}});
    EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Succeeded, RowResult::NoExist}));
    EXPECT_EQ(run.RenamedList[1], (RenamedPair{P("sub/x"), P("sub/x")}));
    EXPECT_EQ(test::ReadWholeFile(P("moved/x")), "x");
}

TEST_F(RenameRunTest, LongNamesAreCutToCharactersAndBytes) {
    const std::string han = "\xE4\xB8\xAD";
    MakeFiles({"a.txt", "b.txt", "c.txt"});
    // This file holds the full-length name the third row wants, so that row must be numbered: of
    // 255 bytes, the 7 of (2).txt leave room for 248 letters.
    MakeFile(Repeat("c", 251) + ".txt");
    RenameRunResult run = Run({"a.txt", "b.txt", "c.txt"}, {{"a.txt", Repeat("a", 296) + ".txt"},
                                                            {"b.txt", Repeat(han, 150) + ".txt"},
                                                            {"c.txt", Repeat("c", 251) + ".txt"}});
    EXPECT_EQ(run.Results, std::vector<RowResult>(3, RowResult::Succeeded));
    EXPECT_EQ(run.RenamedList[0].NewPath, P(Repeat("a", 251) + ".txt"));
    EXPECT_EQ(run.RenamedList[1].NewPath, P(Repeat(han, 83) + ".txt"));
    // The numbered name of a full-length name is cut again to fit.
    EXPECT_EQ(run.RenamedList[2].NewPath, P(Repeat("c", 248) + "(2).txt"));
    EXPECT_EQ(test::ReadWholeFile(run.RenamedList[1].NewPath), "b.txt");
}

TEST_F(RenameRunTest, UnusableNamesFailWithoutTouchingTheDisk) {
    MakeFiles({"a", "b", "c"});
    // The folder exists so that a move to sub/a could work on disk: the row has to fail for the
    // slash in its new name, not for want of a folder.
    MakeDir("sub");
    RenameRunResult run = Run({"a", "b", "c"}, {{"a", "sub/a"}, {"b", ""}, {"c", ".."}});
    EXPECT_EQ(run.Results, std::vector<RowResult>(3, RowResult::Failed));
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"sub", "<dir>"}}));
}

TEST_F(RenameRunTest, HandGivenNamesWinOverComputedOnes) {
    MakeFiles({"a", "b"});
    std::vector<RenameRow> rows = Rows({"a", "b"});
    rows[0].CustomName = "typed";
    RenameRunResult run = RunRename(rows, Names({{"a", "computed"}, {"b", "computed-b"}}), true);
    EXPECT_EQ(Listing(), (Files{{"typed", "a"}, {"computed-b", "b"}}));
}

TEST_F(RenameRunTest, ARowListedTwiceIsRenamedOnce) {
    MakeFiles({"a", "b"});
    std::vector<RenameRow> rows = Rows({"a", "a", "b", "b"});
    // An unchecked row must not claim its file: row 3 lists b again, is checked, and still renames
    // it.
    rows[2].Checked = false;
    // Targets go by row index, since a map from old names would give both rows of a file the same
    // target.
    std::vector<std::string> targets = {"x", "y", "z", "w"};
    RenameRunResult run = RunRename(
        rows, [&](size_t i, const std::string&, bool) { return targets[i]; }, true);
    // The second row of a file the first one renamed is that file, not a missing one.
    EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Succeeded, RowResult::Unchanged,
                                                   RowResult::Unchanged, RowResult::Succeeded}));
    EXPECT_EQ(run.Outcomes[1], (RowOutcome{RowResult::Unchanged, RowReason::SameFileAsRow, false, 0, 0}));
    EXPECT_EQ(run.Failed + run.Missing, 0);
    EXPECT_EQ(Listing(), (Files{{"x", "a"}, {"w", "b"}}));
}

// Renames whose targets are other rows' current names: all must succeed, nothing may be lost,
// and the undo must bring back the original names exactly (and a redo the run).
TEST_F(RenameRunTest, DependentRenamesSucceedAndUndoExactly) {
    struct Case {
        std::string label;
        std::vector<std::string> names;
        std::map<std::string, std::string> newNames;
    };
    std::vector<Case> cases;
    Case shiftUp{"shift 01..10 up by one", {}, {}};
    Case shiftDown{"shift 02..11 down by one", {}, {}};
    // Shifting up, 01 wants 02 while that is still held, so the moves have to start at 10, whose
    // target 11 is free. Shifting down they start at 02, because 01 is free.
    for (int i = 1; i <= 10; ++i) {
        auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n) + ".jpg"; };
        shiftUp.names.push_back(two(i));
        shiftUp.newNames[two(i)] = two(i + 1);
        shiftDown.names.push_back(two(i + 1));
        shiftDown.newNames[two(i + 1)] = two(i);
    }
    cases.push_back(shiftUp);
    cases.push_back(shiftDown);
    cases.push_back({"swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}});
    cases.push_back({"three-cycle", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}});
    cases.push_back({"chain into a swap", {"x", "a", "b"}, {{"x", "y"}, {"a", "b"}, {"b", "a"}}});
    // Row order cannot be move order here: p wants the name q, which is given up only by the last
    // row.
    cases.push_back(
        {"chain then cycle", {"p", "a", "b", "q"}, {{"p", "q"}, {"a", "b"}, {"b", "a"}, {"q", "r"}}});
    Result<std::string> folder = PrivateFolder(m_dir / "journals");
    ASSERT_TRUE(folder) << folder.error().Message;
    const std::string journals = *folder;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewFolder();
        MakeFiles(c.names);
        Files before = Listing();
        Files expected;
        for (const auto& [name, content] : before) {
            auto it = c.newNames.find(name);
            expected[it == c.newNames.end() ? name : it->second] = content;
        }

        Result<RunJournal> journal =
            StartRunJournal(journals, RunKind::Rename, 0, c.names.size(), Folder() + "/");
        ASSERT_TRUE(journal) << journal.error().Message;
        RenameRunResult run = norvanta::RunRename(Rows(c.names), Names(c.newNames), true, *journal);
        EXPECT_EQ(run.Results, std::vector<RowResult>(c.names.size(), RowResult::Succeeded));
        EXPECT_EQ(Listing(), expected);

        Result<ReplayReport> undo = UndoRun(journals, run.JournalId, RunKind::Undo);
        ASSERT_TRUE(undo) << undo.error().Message;
        EXPECT_EQ(undo->Failed, 0u);
        // Files are counted, not steps: the swap gives 2, whether or not a temporary name was
        // needed on the way.
        EXPECT_EQ(undo->Moved, c.names.size());
        EXPECT_EQ(Listing(), before);

        // The undo is journalled as a run of its own, and the redo takes that id, not the one of
        // the first run.
        Result<ReplayReport> redo = UndoRun(journals, undo->JournalId, RunKind::Redo);
        ASSERT_TRUE(redo) << redo.error().Message;
        EXPECT_EQ(redo->Failed, 0u);
        EXPECT_EQ(Listing(), expected);
    }
}

TEST_F(RenameRunTest, AFailingMoveFailsTheRowsThatWaitedForItsName) {
    MakeFiles({"1", "2", "3", "4", "5"});
    const std::string four = P("4");
    // The hook sees both paths before a move: an errno makes that move fail, 0 lets it go on.
    // Going by the target, it stops only the move from 3 to 4.
    SetBeforeRenameHookForTesting(
        [&](const std::string&, const std::string& to) { return to == four ? EIO : 0; });
    RenameRunResult run =
        Run({"1", "2", "3", "4", "5"}, {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}, {"5", "6"}});
    // The moves run from the free end, so 5 to 6 and 4 to 5 are done before 3 fails. As 3 then
    // keeps its name, 2 cannot have it, nor 1 the name 2; the two finished moves stay.
    EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Failed, RowResult::Failed, RowResult::Failed,
                                                   RowResult::Succeeded, RowResult::Succeeded}));
    EXPECT_EQ(Listing(), (Files{{"1", "1"}, {"2", "2"}, {"3", "3"}, {"5", "4"}, {"6", "5"}}));
    EXPECT_EQ(run.RenamedList[2], (RenamedPair{P("3"), P("3")}));
    EXPECT_EQ(run.RenamedList[3], (RenamedPair{P("4"), P("5")}));
}

TEST_F(RenameRunTest, AFailingMoveInsideACycleTurnsTheCycleBack) {
    struct Case {
        std::string label;
        bool failTheLastStep; // the parked file's move, else a move in the middle
    };
    // The cycle has to go through a temporary name, or the hook below would have no parked file to
    // stop.
    WithoutExchanges();
    for (const Case& c : {Case{"middle", false}, Case{"last", true}}) {
        SCOPED_TRACE(c.label);
        NewFolder();
        MakeFiles({"a", "b", "c", "outside"});
        const std::string a = P("a"), b = P("b"), c2 = P("c");
        SetBeforeRenameHookForTesting([&](const std::string& from, const std::string& to) {
            bool parked = from.find("/.norvanta-") != std::string::npos;
            // The steps are: a is parked, c goes to a, b to c, and the parked file to b. The
            // target is checked as well because turning back moves the parked file to a, and that
            // move has to get through.
            if (c.failTheLastStep) return parked && to == b ? EIO : 0;
            // Only the move that finds its target free, not a first try while it is taken.
            return from == b && to == c2 && !test::Exists(c2) ? EIO : 0;
        });
        RenameRunResult run =
            Run({"a", "b", "c", "outside"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}, {"outside", "in"}});
        // Cleared before the pass ends, because the hook holds references to this pass's own
        // paths.
        SetBeforeRenameHookForTesting({});
        EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Failed, RowResult::Failed,
                                                       RowResult::Failed, RowResult::Succeeded}));
        EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"in", "outside"}}));
        EXPECT_EQ(run.RenamedList[0], (RenamedPair{a, a}));
    }
}

// The plan is on disk before anything moves: a file that appears under a planned name after that
// is never replaced, and its row fails with the system's reason.
TEST_F(RenameRunTest, ATargetAppearingJustBeforeTheRenameIsNeverReplaced) {
    for (const bool resolve : {false, true}) {
        SCOPED_TRACE(resolve ? "clashes resolved" : "clashes not resolved");
        NewFolder();
        MakeFiles({"a.txt", "c.txt"});
        // Writing the file from the hook places it after the planning and before the rename
        // itself. Returning 0 lets the rename go ahead and meet it; the check for an existing file
        // keeps a further call from writing again.
        SetBeforeRenameHookForTesting([&](const std::string&, const std::string& to) {
            if (to == P("b.txt") && !test::Exists(to)) WriteFile("b.txt", "intruder");
            return 0;
        });
        RenameRunResult run = Run({"a.txt", "c.txt"}, {{"a.txt", "b.txt"}, {"c.txt", "d.txt"}}, resolve);
        SetBeforeRenameHookForTesting({});
        // Resolving clashes makes no difference this late: the row fails with EEXIST instead of
        // moving on to b(2).txt, and the unrelated row still succeeds.
        EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Failed, RowResult::Succeeded}));
        EXPECT_EQ(run.Outcomes[0].Error, EEXIST);
        EXPECT_EQ(Listing(), (Files{{"a.txt", "a.txt"}, {"b.txt", "intruder"}, {"d.txt", "c.txt"}}));
    }
}

// A cycle whose third move fails: every move done is turned back, in the journalled run as in
// its plan, and every row of the cycle fails.
TEST_F(RenameRunTest, ACycleWhoseMoveFailsIsTurnedBackWhole) {
    MakeFiles({"a", "b", "c", "d"});
    const Files before = Listing();
    int moves = 0;
    // The count equals 3 for one call only. The moves that turn the cycle back come later and must
    // pass, or the folder could not return to its first state.
    SetBeforeRenameHookForTesting(
        [&](const std::string&, const std::string&) { return ++moves == 3 ? EACCES : 0; });
    RenameRunResult run = Run({"a", "b", "c", "d"}, {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "a"}});
    SetBeforeRenameHookForTesting({});
    EXPECT_EQ(run.Results, std::vector<RowResult>(4, RowResult::Failed));
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(run.Succeeded, 0);
}

// With clashes resolved, a target that a later row keeps is numbered around, as one an earlier
// row keeps is.
TEST_F(RenameRunTest, AClashWithALaterRowThatKeepsItsNameIsNumbered) {
    MakeFiles({"a", "b", "c"});
    std::vector<RenameRow> rows = Rows({"a", "b", "c"});
    rows[2].Checked = false;
    // Row b is given no new name and so keeps its own; the entry for c is ignored, as its row is
    // unchecked. Without an extension the number goes at the end, giving b(2).
    RenameRunResult run = RunRename(rows, Names({{"a", "b"}, {"c", "b"}}), true);
    EXPECT_EQ(run.Results,
              (std::vector<RowResult>{RowResult::Succeeded, RowResult::Unchanged, RowResult::Unchanged}));
    EXPECT_TRUE(run.Outcomes[0].Numbered);
    EXPECT_EQ(Listing(), (Files{{"b(2)", "a"}, {"b", "b"}, {"c", "c"}}));
}

TEST_F(RenameRunTest, LetterCaseChangesOnACaseInsensitiveFolderRenameTheFileItself) {
    MakeFiles({"a.txt", "b.txt", "x.txt", "p.txt", "q.txt"});
    test::CaseInsensitiveFolder simulated(Folder());
    // a: only its case changes; x: wants the name of b.txt, which is not in the run;
    // p and q: swap names in other letters.
    RenameRunResult run =
        Run({"a.txt", "x.txt", "p.txt", "q.txt"},
            {{"a.txt", "A.TXT"}, {"x.txt", "B.txt"}, {"p.txt", "Q.txt"}, {"q.txt", "P.txt"}});
    simulated.End();
    // A new name that differs from the row's own only in case is no clash, so A.TXT gets no
    // number. B.txt does clash with b.txt, and its numbered form keeps the wanted capital.
    EXPECT_EQ(run.Results, std::vector<RowResult>(4, RowResult::Succeeded));
    EXPECT_EQ(Listing(), (Files{{"A.TXT", "a.txt"},
                                {"b.txt", "b.txt"},
                                {"B(2).txt", "x.txt"},
                                {"Q.txt", "p.txt"},
                                {"P.txt", "q.txt"}}));
}

TEST_F(RenameRunTest, ProgressEndsAtTheRowCount) {
    std::vector<std::string> names;
    std::map<std::string, std::string> newNames;
    // With 600 rows, the limit of 256 per stretch checked below calls for at least three reports,
    // such as 256, 512 and 600.
    for (int i = 0; i < 600; ++i) {
        names.push_back("f" + std::to_string(i));
        newNames[names.back()] = "g" + std::to_string(i);
    }
    MakeFiles(names);
    std::vector<std::pair<size_t, size_t>> reports;
    RunRename(Rows(names), Names(newNames), true, BuiltInText,
              [&](size_t done, size_t total) { reports.emplace_back(done, total); });
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), std::make_pair(size_t{600}, size_t{600}));
    // The bar moves on the way: no stretch of 256 rows or more goes by unreported, and the
    // count never goes back.
    size_t previous = 0;
    for (const auto& [done, total] : reports) {
        EXPECT_EQ(total, 600u);
        EXPECT_GE(done, previous);
        // The counts are unsigned, so one that went back from 10 to 5 would wrap to a huge
        // difference and fail here as well as in the check above.
        EXPECT_LE(done - previous, 256u) << "from " << previous << " to " << done;
        previous = done;
    }
}

} // namespace
} // namespace norvanta
