// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_file_list.h"

#include "config/settings_file.h"
#include "filelist/row_names.h"
#include "platform/program_location.h"
#include "rename/recording_host.h"
#include "rename/rename_fixture.h"

#include <csignal>
#include <sys/resource.h>

namespace norvanta {
namespace {

using Files = std::map<std::string, std::string>;
using Calls = std::vector<std::string>;

// Adds nothing to RenameFixture: it names this suite and is the base that JournalledListTest
// extends.
class RenameHostTest : public test::RenameFixture {};

// Makes one run and feeds it to FinishRename under each row of settings, so any difference in the
// recorded calls comes from the settings alone.
TEST_F(RenameHostTest, FinishingStepsFollowTheSettings) {
    struct Case {
        std::string label;
        PostRenameSettings settings;
        Calls tail; // the calls after the settings were read
    };
    const Case cases[] = {
        {"defaults", {}, {"Undo:on", "Refresh:3000", "ResetOptions"}},
        {"no refresh, no reset", {false, false, false, false}, {"Undo:on", "Redraw"}},
        // One timer: the clear is armed last and so replaces the refresh.
        {"refresh and clear",
         {true, false, true, false},
         {"Undo:on", "Refresh:3000", "Redraw", "Clear:3000"}},
    };
    MakeFiles({"a"});
    // An empty name map gives "a" its own name back, which is why the status line below counts 0
    // renamed, 0 failed and 1 unchanged. Undo is expected to be switched on even so.
    RenameRunResult run = Run({"a"}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::RecordingHost host;
        host.Settings = c.settings;
        FinishRename(run, host, P("log.txt"));
        // These calls come first whatever the settings are; the tail of the row is appended to
        // them, so the order is checked along with the content.
        Calls expected = {"Status:改名完成: 成功 0 个, 失败 0 个, 未改变 1 个", "SaveOptions",
                          "ReadSettings"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(host.Calls, expected);
    }
}

// The value 2 for ResetOptionsAfterRename must read as off even though that setting is on by
// default. A key that is present with another value is therefore not treated like a missing one.
TEST_F(RenameHostTest, SettingsCountAsOnOnlyWhenExactlyOne) {
    const std::string ini =
        WriteFile("norvanta.ini", "[Setting]\nRefreshFileList=0\nResetOptionsAfterRename=2\n"
                                  "ClearFileList=1\nRecordLog=1\n");
    PostRenameSettings read = ReadPostRenameSettings(ini);
    EXPECT_FALSE(read.RefreshFileList);
    EXPECT_FALSE(read.ResetOptionsAfterRename);
    EXPECT_TRUE(read.ClearFileList);
    EXPECT_TRUE(read.RecordLog);

    // No file of that name is made in the folder, so these are the values used when there is
    // nothing to read.
    PostRenameSettings defaults = ReadPostRenameSettings(P("missing.ini"));
    EXPECT_TRUE(defaults.RefreshFileList);
    EXPECT_TRUE(defaults.ResetOptionsAfterRename);
    EXPECT_FALSE(defaults.ClearFileList);
    EXPECT_FALSE(defaults.RecordLog);
}

// Stands in for the window: it notes the delayed actions the list asks for, in order, but never
// runs them. A test that wants the action carried out calls RunDelayedAction itself.
class ListenerSpy : public FileListListener {
public:
    std::vector<std::pair<DelayedAction, int>> Timers;
    size_t Redraws = 0;
    void DelayedActionRequested(DelayedAction action, int intervalMs) override {
        Timers.emplace_back(action, intervalMs);
    }
    void ListViewCountChanged(size_t) override { ++Redraws; }
};

// Takes four kinds of row through a rename and its undo: a.txt gets the prefix, b.txt a typed
// name, c.txt is unchecked, and gone.txt is listed but never made on disk.
TEST_F(RenameHostTest, RenameOverTheFileListWritesBackAndUndoes) {
    MakeFiles({"a.txt", "b.txt", "c.txt"});
    FileListModel list;
    ListenerSpy spy;
    list.SetListener(&spy);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "gone.txt"})
        list.AddFileToList(P(name));
    list.FinishAdding();
    list.SetChecked(2, false);
    // A typed name replaces the one the options would give: b.txt is expected as typed.txt,
    // without the "new_" prefix.
    list.SetCustomName(P("b.txt"), "typed.txt");

    RenameOptions options;
    options.Prefix = "new_";
    test::RecordingHost host;
    host.UseSettingsFile = true;
    // Must come before RenameLogPath() is called below, because the log is expected in this
    // folder, next to the ini file.
    SetProgramPathForTesting(Folder() + "/norvanta"); // settings and log beside a test program
    WriteFile("norvanta.ini", "[Setting]\nRecordLog=1\nResetOptionsAfterRename=0\n");
    const HistoryPlace place{m_dir / "journals"};
    Result<RenameRunResult> renamed = JournalledReName(list, ListNewNames(list, options, NameContext{}), true,
                                                       host, BuiltInText, RenameLogPath(), place);
    // Reset before the first assertion: a failing ASSERT leaves the test at once, and the path
    // would otherwise stay set for the tests that follow.
    SetProgramPathForTesting({});
    ASSERT_TRUE(renamed) << renamed.error().Message;
    const RenameRunResult& run = *renamed;

    // The content expected for log.txt is read from the file itself, so this says nothing about
    // its text; the next check looks for the line of a.txt in it.
    EXPECT_EQ(Listing(), (Files{{"new_a.txt", "a.txt"},
                                {"typed.txt", "b.txt"},
                                {"c.txt", "c.txt"},
                                {"norvanta.ini", "[Setting]\nRecordLog=1\nResetOptionsAfterRename=0\n"},
                                {"log.txt", test::ReadWholeFile(P("log.txt"))}}));
    EXPECT_NE(test::ReadWholeFile(P("log.txt")).find(P("a.txt") + "   --->   " + P("new_a.txt") + "\r\n"),
              std::string::npos);
    EXPECT_EQ(list.Status(0), "√ 成功");
    EXPECT_EQ(list.Status(1), "√ 成功");
    EXPECT_EQ(list.Status(2), "- 无改变");
    EXPECT_EQ(list.Status(3), "x 不存在");
    EXPECT_EQ(list.RenamedList(), run.RenamedList);
    // The record holds a pair for each of the four rows, in row order. Rows that did not move have
    // the same path on both sides.
    EXPECT_EQ(list.RenamedList(), (std::vector<RenamedPair>{{P("a.txt"), P("new_a.txt")},
                                                            {P("b.txt"), P("typed.txt")},
                                                            {P("c.txt"), P("c.txt")},
                                                            {P("gone.txt"), P("gone.txt")}}));
    // The typed name is used up by the run, so it cannot be applied a second time.
    EXPECT_EQ(list.CustomNameCount(), 0u);
    // Each row shows its file where it now is, without waiting for the refresh; marks and
    // statuses stay with their rows.
    EXPECT_EQ(list.Path(0), P("new_a.txt"));
    EXPECT_EQ(list.Path(1), P("typed.txt"));
    EXPECT_EQ(list.Path(2), P("c.txt"));
    EXPECT_EQ(list.Path(3), P("gone.txt"));
    EXPECT_FALSE(list.IsChecked(2));
    EXPECT_GT(spy.Redraws, 0u);
    EXPECT_EQ(spy.Timers, (std::vector<std::pair<DelayedAction, int>>{{DelayedAction::Refresh, 3000}}));
    // ResetOptions is absent because the ini file turns it off; on the defaults it would follow.
    // The refresh shows up in spy.Timers instead of here.
    EXPECT_EQ(host.Calls, (Calls{"Status:改名完成: 成功 2 个, 失败 0 个, 未改变 1 个, 不存在 1 个",
                                 "SaveOptions", "ReadSettings", "Undo:on"}));

    host.Calls.clear();
    // Run number 0 stands for the run the list itself remembers; other tests pass a JournalId to
    // pick a particular run.
    ASSERT_TRUE(JournalledUndo(list, 0, host, BuiltInText, place));
    // Each count is 0 or 1, so the sum is 2 only if both old names are back.
    EXPECT_EQ(Listing().count("a.txt") + Listing().count("b.txt"), 2u);
    EXPECT_EQ(list.RenamedList()[0], (RenamedPair{P("new_a.txt"), P("a.txt")}));
    EXPECT_EQ(spy.Timers.back(), std::make_pair(DelayedAction::Refresh, 2000));
    EXPECT_EQ(host.Calls, (Calls{"Undo:off", "Status:撤销成功"}));
    EXPECT_EQ(list.Path(0), P("a.txt"));
    EXPECT_EQ(list.Path(1), P("b.txt"));
    EXPECT_EQ(list.Status(0), "√ 成功");

    // Carries out the pending refresh by hand, as no timer runs here. The rows already showed the
    // restored paths and must still show them afterwards.
    list.RunDelayedAction();
    EXPECT_EQ(list.Path(0), P("a.txt"));
    EXPECT_EQ(list.Path(1), P("b.txt"));
}

TEST_F(RenameHostTest, AnEmptyListOnlyShowsTheRowCount) {
    FileListModel list;
    test::RecordingHost host;
    // The folder must not exist yet for the last check to mean anything, so this test keeps away
    // from the fixture's Journals().
    const HistoryPlace place{m_dir / "journals"};
    Result<RenameRunResult> run = JournalledReName(list, ListNewNames(list, RenameOptions{}, NameContext{}),
                                                   true, host, BuiltInText, {}, place);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->RenamedList.empty());
    EXPECT_TRUE(host.Calls.empty());                     // the row count goes to the list's own status bar
    EXPECT_FALSE(std::filesystem::exists(place.Folder)); // and no journal is begun
}

// The list's own rename and undo, as the window and the command line run them.
class JournalledListTest : public RenameHostTest {
protected:
    // Replaces the whole list, so the position in `names` is the row number the tests use. The
    // files need not exist.
    void Fill(const std::vector<std::string>& names) {
        m_list.ClearList();
        for (const std::string& name : names)
            m_list.AddFileToList(P(name));
        m_list.FinishAdding();
    }
    Result<RenameRunResult> Rename(std::map<std::string, std::string> newNames) {
        return JournalledReName(m_list, Names(std::move(newNames)), false, m_host, BuiltInText, P("log.txt"),
                                m_place);
    }
    size_t Journals() const {
        return std::distance(std::filesystem::directory_iterator(m_place.Folder),
                             std::filesystem::directory_iterator());
    }

    FileListModel m_list;
    test::RecordingHost m_host;
    // The 2 is how many runs the history keeps; the first test below makes three runs and expects
    // two to remain.
    HistoryPlace m_place{m_dir / "journals", 2};
};

TEST_F(JournalledListTest, ARunIsJournalledAndTheListsUndoTurnsItBackThenRedoes) {
    MakeFiles({"a", "b"});
    Fill({"a", "b"});
    // A swap: the file made as "a" ends up as "b" and the other way round, so the listing shows
    // each name holding the other's content.
    Result<RenameRunResult> run = Rename({{"a", "b"}, {"b", "a"}});
    ASSERT_TRUE(run) << run.error().Message;
    EXPECT_EQ(Listing(), (Files{{"a", "b"}, {"b", "a"}}));
    ASSERT_NE(run->JournalId, 0u);
    EXPECT_EQ(m_list.RenamedRunId(), run->JournalId);
    EXPECT_EQ(m_list.Status(0), "√ 成功");

    m_host.Calls.clear();
    Result<ReplayReport> undo = JournalledUndo(m_list, 0, m_host, BuiltInText, m_place);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
    EXPECT_EQ(m_host.Calls, (Calls{"Undo:off", "Status:撤销成功"}));
    // The list now remembers the undo as its run. That is what makes the next call with 0 turn the
    // undo back, which is a redo.
    EXPECT_EQ(m_list.RenamedRunId(), undo->JournalId);
    EXPECT_EQ(m_list.RenamedList()[0], (RenamedPair{P("b"), P("a")}));

    // The record turned around: the same command again renames once more.
    Result<ReplayReport> redo = JournalledUndo(m_list, 0, m_host, BuiltInText, m_place);
    ASSERT_TRUE(redo) << redo.error().Message;
    EXPECT_EQ(Listing(), (Files{{"a", "b"}, {"b", "a"}}));
    std::vector<HistoryEntry> history = RunHistory(*JournalFolder(m_place.Folder, false));
    // Rename, undo and redo make three runs, so the rename's journal has been dropped: history[0]
    // is the undo and history[1] the redo. The undo's text still gives the number of the dropped
    // run.
    ASSERT_EQ(history.size(), 2u); // kept to the history's size
    EXPECT_EQ(history.back().Record.Header.Kind, RunKind::Redo);
    // As the window's history shows them.
    EXPECT_EQ(RunKindText(history[0].Record, BuiltInText),
              "撤销第 " + std::to_string(run->JournalId) + " 次");
    EXPECT_EQ(RunStateText(history[0], BuiltInText),
              "完成，已由第 " + std::to_string(redo->JournalId) + " 次撤销");
    EXPECT_EQ(RunKindText(history[1].Record, BuiltInText),
              "重做（撤销第 " + std::to_string(undo->JournalId) + " 次）");
    EXPECT_EQ(RunStateText(history[1], BuiltInText), "完成");
}

// A host that ends with the run (the command line) gets the whole result, and the list is not
// rebuilt around the new paths nor handed a record it would never use.
TEST_F(JournalledListTest, AHostDoneWithTheListAfterTheRunLeavesItAsItWas) {
    MakeFiles({"a", "b"});
    Fill({"a", "b"});
    m_host.KeepsList = false;
    Result<RenameRunResult> run = Rename({{"a", "x"}});
    ASSERT_TRUE(run) << run.error().Message;
    EXPECT_EQ(Listing(), (Files{{"x", "a"}, {"b", "b"}}));
    EXPECT_EQ(run->RenamedList, (std::vector<RenamedPair>{{P("a"), P("x")}, {P("b"), P("b")}}));
    EXPECT_EQ(run->Statuses[0], "√ 成功");
    EXPECT_EQ(m_list.Path(0), P("a"));
    EXPECT_EQ(m_list.Path(1), P("b"));
    EXPECT_TRUE(m_list.RenamedList().empty());
    EXPECT_EQ(m_list.Status(0), "");
}

// An undo that brought no file back leaves the list's run the one to undo, not one to redo.
TEST_F(JournalledListTest, AnUndoThatBringsNothingBackLeavesTheRunToUndo) {
    MakeFiles({"a"});
    Fill({"a"});
    Result<RenameRunResult> run = Rename({{"a", "x"}});
    ASSERT_TRUE(run) << run.error().Message;
    // The run moved "a" to "x", which freed the name. This new file takes it, so "x" has nowhere
    // to go back to.
    MakeFile("a"); // the old name is taken again
    Result<ReplayReport> failed = JournalledUndo(m_list, 0, m_host, BuiltInText, m_place);
    // A file that could not be moved back is counted in the report; the call as a whole still
    // succeeds.
    ASSERT_TRUE(failed) << failed.error().Message;
    EXPECT_EQ(failed->Failed, 1u);
    EXPECT_EQ(m_list.RenamedRunId(), run->JournalId);
    EXPECT_EQ(m_list.RenamedList()[0], (RenamedPair{P("a"), P("x")}));
    ASSERT_EQ(unlink(P("a").c_str()), 0);
    Result<ReplayReport> undo = JournalledUndo(m_list, 0, m_host, BuiltInText, m_place);
    ASSERT_TRUE(undo) << undo.error().Message;
    // Had the failed attempt been remembered as the list's run, this one would be a Redo.
    EXPECT_EQ(undo->Kind, RunKind::Undo);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}}));
}

// A shift: after the undo each row follows its file back once, and none lands on a name another
// row just left.
TEST_F(JournalledListTest, AfterUndoingAShiftEveryRowShowsItsOwnFile) {
    // Row 0 goes a to b and row 1 goes b to c. If the undo's pairs were applied to the rows one
    // after another, c to b and then b to a, row 1 would be carried on to "a" and both rows would
    // show the same file.
    MakeFiles({"a", "b"});
    Fill({"a", "b"});
    ASSERT_TRUE(Rename({{"a", "b"}, {"b", "c"}}));
    EXPECT_EQ(Listing(), (Files{{"b", "a"}, {"c", "b"}}));
    ASSERT_EQ(m_list.RowCount(), 2u);
    EXPECT_EQ(m_list.Path(0), P("b"));
    EXPECT_EQ(m_list.Path(1), P("c"));

    ASSERT_TRUE(JournalledUndo(m_list, 0, m_host, BuiltInText, m_place));
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
    ASSERT_EQ(m_list.RowCount(), 2u);
    EXPECT_EQ(m_list.Path(0), P("a"));
    EXPECT_EQ(m_list.Path(1), P("b"));
    EXPECT_EQ(m_list.Status(0), "√ 成功");
}

// Turning back an older run (as the history window does) moves the rows that show its files.
TEST_F(JournalledListTest, RowsFollowTheFilesOfAnOlderRunTurnedBack) {
    MakeFiles({"a", "c"});
    Fill({"a", "c"});
    Result<RenameRunResult> first = Rename({{"a", "b"}});
    ASSERT_TRUE(first) << first.error().Message;
    Result<RenameRunResult> second = Rename({{"c", "d"}});
    ASSERT_TRUE(second) << second.error().Message;
    ASSERT_EQ(m_list.RowCount(), 2u);
    EXPECT_EQ(m_list.Path(0), P("b"));
    EXPECT_EQ(m_list.Path(1), P("d"));

    // The second run did not move the file now called "b", so the first run can be turned back on
    // its own while the second stays in force.
    ASSERT_TRUE(JournalledUndo(m_list, first->JournalId, m_host, BuiltInText, m_place));
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"d", "c"}}));
    ASSERT_EQ(m_list.RowCount(), 2u);
    EXPECT_EQ(m_list.Path(0), P("a"));
    EXPECT_EQ(m_list.Path(1), P("d"));
    // The list's own run is still the one an undo turns back.
    EXPECT_EQ(m_list.RenamedRunId(), second->JournalId);
}

TEST_F(JournalledListTest, AnUndoUnderALaterRunIsRefusedWithTheLaterRun) {
    MakeFiles({"a"});
    Fill({"a"});
    Result<RenameRunResult> first = Rename({{"a", "b"}});
    ASSERT_TRUE(first);
    Fill({"b"});
    Result<RenameRunResult> second = Rename({{"b", "c"}});
    ASSERT_TRUE(second);
    // The first run would move "b" back to "a", but the second has since moved that file on to
    // "c". The error has to name the second run, and the file must stay where it is.
    Result<ReplayReport> undo = JournalledUndo(m_list, first->JournalId, m_host, BuiltInText, m_place);
    ASSERT_FALSE(undo);
    EXPECT_NE(undo.error().Message.find("run #" + std::to_string(second->JournalId)), std::string::npos)
        << undo.error().Message;
    EXPECT_EQ(Listing(), (Files{{"c", "a"}}));
}

TEST_F(JournalledListTest, WithoutAJournalNothingIsRenamedAndTheListStaysAsItWas) {
    struct Case {
        std::string Label;
        std::function<void()> Break; // makes the journal impossible
        std::function<void()> Mend;  // undoes that
        int Code;
    };
    // Written beside the case folders, so it never appears in Listing(). A path below a plain file
    // cannot be made into a folder, hence ENOTDIR.
    const std::string blocked = m_dir.WriteFile("plain-file", "x");
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    const std::vector<Case> cases = {
        {"no folder can be made", [&] { m_place.Folder = blocked + "/journals"; },
         [&] { m_place.Folder = m_dir / "journals"; }, ENOTDIR},
        // With its plan on disk: one cut short before its plan moved nothing and waits for nobody.
        {"an interrupted run waits",
         [&] {
             // The journal gets its plan but goes out of scope without the run being carried out,
             // which leaves it looking like an interrupted run. P() is evaluated when the lambda
             // runs, after NewFolder(), so the paths belong to the current case.
             Result<RunJournal> left =
                 StartRunJournal(*JournalFolder(m_place.Folder, true), RunKind::Rename, 0, 1, Folder() + "/");
             ASSERT_TRUE(left);
             ASSERT_TRUE(left->WritePlan({{P("a"), P("z"), 1, 2, 0, 0, false}}));
         },
         [&] { (void)RecoverInterruptedRuns(*JournalFolder(m_place.Folder, false), false); },
         kInterruptedRunCode},
        // The header fits, the plan does not: the disk filled up between the two.
        {"the plan cannot be written",
         [&] {
             // By default this signal ends the process when a write passes the size limit.
             // Ignored, it lets the write fail with EFBIG, the code expected below.
             signal(SIGXFSZ, SIG_IGN);
             rlimit small = oldLimit;
             // Lowers the soft limit alone; with the hard limit untouched, the process may raise
             // it again in Mend.
             small.rlim_cur = 160;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &oldLimit);
             signal(SIGXFSZ, SIG_DFL);
         },
         EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        NewFolder();
        MakeFiles({"a", "b"});
        Fill({"a", "b"});
        // Stands for the record of an earlier run, number 7. A refused rename must leave it in
        // place, so that the earlier run can still be undone.
        m_list.SetRenamedList({{P("old"), P("new")}}, 7);
        c.Break();
        Result<RenameRunResult> run = Rename({{"a", "x"}, {"b", "y"}});
        // Comes before the assertions, as a failing one would leave the test with the file size
        // limit still lowered, and the checks below need a working journal folder.
        c.Mend();
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error().Code, c.Code) << run.error().Message;
        EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
        EXPECT_EQ(m_list.Status(0), "");
        EXPECT_EQ(m_list.RenamedRunId(), 7u);
        // A refused run leaves no journal that would pass for an interrupted one.
        EXPECT_TRUE(NoInterruptedRun(*JournalFolder(m_place.Folder, true)));
    }
}

} // namespace
} // namespace norvanta
