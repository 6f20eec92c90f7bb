// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace norvanta {
namespace {

// Records what the view was told.
struct RecordingListener : FileListListener {
    // One short label per notice in order of arrival, so a test can compare both which notices
    // came and their sequence.
    std::vector<std::string> Calls;
    // Overwritten by four different notices, so it holds the count from whichever came last.
    size_t LastCount = 0;
    size_t LastChecked = 0;
    DelayedAction LastAction = DelayedAction::None;
    int LastInterval = 0;
    void ListViewCountChanged(size_t rowCount) override {
        Calls.push_back("count");
        LastCount = rowCount;
    }
    void ListViewRepaint() override { Calls.push_back("repaint"); }
    void StatusBarRowCount(size_t rowCount) override {
        Calls.push_back("status");
        LastCount = rowCount;
    }
    void StatusBarCheckedCount(size_t rowCount, size_t checked) override {
        Calls.push_back("status2");
        LastCount = rowCount;
        LastChecked = checked;
    }
    void StatusBarFilteredCount(size_t rowCount) override {
        Calls.push_back("filtered");
        LastCount = rowCount;
    }
    void TextModeRefresh() override { Calls.push_back("memo"); }
    void TextModeClear() override { Calls.push_back("memo-clear"); }
    // Adds no label, so requests for a delayed action do not disturb comparisons of Calls.
    void DelayedActionRequested(DelayedAction action, int intervalMs) override {
        LastAction = action;
        LastInterval = intervalMs;
    }
};

class FileListModelTest : public ::testing::Test {
protected:
    // The listener is declared after the model but exists already, since all members are built
    // before this body runs.
    FileListModelTest() { model.SetListener(&listener); }
    // Adds the paths as one batch. FinishAdding then checks the rows and sends the notices once
    // for the whole batch.
    void AddAll(std::initializer_list<std::string> paths) {
        for (const std::string& p : paths)
            model.AddFileToList(p);
        model.FinishAdding();
    }
    FileListModel model;
    RecordingListener listener;
};

// A copy of the rows is kept while the revision stands: every change a new name depends on must
// move it, and redrawing must not.
TEST_F(FileListModelTest, RevisionMovesWithEveryChangeOfRowsMarksOrNames) {
    struct Case {
        const char* Name;
        std::function<void(FileListModel&)> Change;
        bool Moves;
    };
    // Moves is true where a new name could come out differently, through other rows, order, marks
    // or hand-given names. Redrawing and status texts have no influence on names, so they must
    // leave the revision alone.
    const std::vector<Case> cases = {
        {"add", [](FileListModel& m) { m.AddFileToList("/a/d.txt"); }, true},
        {"remove", [](FileListModel& m) { m.RemoveFile({1}); }, true},
        {"check one", [](FileListModel& m) { m.SetChecked(0, false); }, true},
        {"check selected",
         [](FileListModel& m) {
             m.UncheckRows({0, 2});
         },
         true},
        {"invert", [](FileListModel& m) { m.InvertChecks(); }, true},
        {"toggle", [](FileListModel& m) { m.ToggleMark(2); }, true},
        {"sort", [](FileListModel& m) { m.SortRows(ColumnKind::FileName, true); }, true},
        {"move", [](FileListModel& m) { m.MoveRow(0, 2); }, true},
        {"to top", [](FileListModel& m) { m.SetTop({2}); }, true},
        {"filter", [](FileListModel& m) { m.ApplyFilter("b", false); }, true},
        {"hand-given name", [](FileListModel& m) { m.SetCustomName("/a/b.txt", "x.txt"); }, true},
        {"clear", [](FileListModel& m) { m.ClearList(); }, true},
        {"redraw", [](FileListModel& m) { m.UpdateListViewCount(); }, false},
        {"status", [](FileListModel& m) { m.SetStatus(0, "ok"); }, false},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps one change from hiding or causing the next.
        FileListModel m;
        // Added in reverse order of name, so that sorting really has rows to move.
        for (const char* path : {"/a/c.txt", "/a/b.txt", "/a/a.txt"})
            m.AddFileToList(path);
        m.FinishAdding();
        // Taken after FinishAdding, which changes the marks itself.
        const uint64_t before = m.Revision();
        c.Change(m);
        // Only a difference is checked, not by how much the number moved.
        EXPECT_EQ(m.Revision() != before, c.Moves) << c.Name;
    }
}

TEST_F(FileListModelTest, AddingKeepsOrderAndSkipsExactDuplicatesOnly) {
    EXPECT_TRUE(model.AddFileToList("/a/X.txt"));
    EXPECT_TRUE(model.AddFileToList("/a/x.txt"));
    EXPECT_FALSE(model.AddFileToList("/a/X.txt"));
    // A byte that is not valid UTF-8 is kept as it is; paths are compared byte by byte, which also
    // keeps X.txt and x.txt apart.
    EXPECT_TRUE(model.AddFileToList("/a/\xff.txt"));
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/a/X.txt", "/a/x.txt", "/a/\xff.txt"}));
    EXPECT_EQ(model.AllFileList(), model.FileList());
    EXPECT_EQ(model.Status(2), "");
    EXPECT_FALSE(model.IsChecked(0)) << "AddFileToList alone does not check";
    model.FinishAdding();
    EXPECT_EQ(model.CheckedCount(), 3u);
    // The three successful adds sent no notices of their own; these come from the one
    // FinishAdding.
    EXPECT_EQ(listener.Calls, (std::vector<std::string>{"count", "memo", "status"}));
    EXPECT_FALSE(model.IsChecked(3)) << "beyond the end is unchecked";
    EXPECT_EQ(model.Status(7), "");
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// The room ReserveRows names is where the rows' paths then go (it is faulted in ahead of them),
// over more than one text block and after rows already listed.
TEST_F(FileListModelTest, ReservedRoomHoldsThePathsAddedNext) {
    // A row that is already there makes the reserved room start after used text and shifts the new
    // rows to begin at 1.
    model.AddFileToList("/first/row.txt");
    constexpr size_t kRows = 100000;
    const auto path = [](size_t i) { return "/some/folder/file_" + std::to_string(i) + ".jpg"; };
    size_t bytes = 0;
    // The exact sum of the path lengths: 22 fixed characters and one to five digits each,
    // 2,688,890 bytes for the 100,000 paths.
    for (size_t i = 0; i < kRows; ++i)
        bytes += path(i).size();
    const std::vector<Prefault::Range> room = model.ReserveRows(kRows, bytes);
    for (size_t i = 0; i < kRows; ++i)
        ASSERT_TRUE(model.AddFileToList(path(i)));
    ASSERT_EQ(model.RowCount(), kRows + 1);
    size_t outside = 0;
    for (size_t row = 1; row <= kRows; ++row) {
        // A view into the model's own storage, so its address shows where the text was placed.
        const std::string_view text = model.Path(row);
        ASSERT_EQ(text, path(row - 1));
        // A path has to lie wholly within one range; one that ran over the end of a range would
        // count as outside.
        const bool inside = std::any_of(room.begin(), room.end(), [&](const Prefault::Range& r) {
            const auto* begin = static_cast<const char*>(r.Begin);
            return text.data() >= begin && text.data() + text.size() <= begin + r.Bytes;
        });
        // Counted and checked once after the loop, so a misplaced block gives one failure and not
        // thousands.
        outside += !inside;
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(model.Path(0), "/first/row.txt");
}

TEST_F(FileListModelTest, CheckingSelectedRowsShowsTheCheckedCount) {
    AddAll({"/d/a", "/d/b", "/d/c", "/d/e"});
    listener.Calls.clear();
    // Row 99 does not exist and is ignored, so two of the four rows stay checked.
    model.UncheckRows({1, 3, 99});
    EXPECT_EQ(model.CheckedCount(), 2u);
    EXPECT_FALSE(model.IsChecked(1));
    EXPECT_FALSE(model.IsChecked(3));
    // Changing marks through a selection sends the row count again, unlike ToggleMark, which only
    // asks for a repaint.
    EXPECT_EQ(listener.Calls, (std::vector<std::string>{"count", "status2"}));
    EXPECT_EQ(listener.LastChecked, 2u);
    model.CheckRows({3});
    EXPECT_EQ(listener.LastChecked, 3u);
}

TEST_F(FileListModelTest, AddingOneMoreFileChecksEveryRowAgain) {
    AddAll({"/d/a", "/d/b"});
    model.UncheckRows({0, 1});
    // FinishAdding checks the whole list and not just the new row, so the two marks taken off
    // above come back.
    AddAll({"/d/c"});
    EXPECT_EQ(model.CheckedCount(), 3u);
    // Cancelling the add-files dialog still runs the finishing steps.
    model.UncheckRows({0});
    model.AddFiles({});
    EXPECT_EQ(model.CheckedCount(), 3u);
}

TEST_F(FileListModelTest, SelectAllAndInvert) {
    listener.Calls.clear();
    model.InvertChecks();
    EXPECT_EQ(listener.LastChecked, 0u) << "an empty list shows a checked count of 0";
    AddAll({"/d/a", "/d/b", "/d/c"});
    model.UncheckRows({0});
    // Only row 0 was unchecked, so after inverting it is the only one checked.
    model.InvertChecks();
    EXPECT_EQ(listener.LastChecked, 1u);
    EXPECT_TRUE(model.IsChecked(0));
    EXPECT_FALSE(model.IsChecked(1));
    model.CheckAll();
    EXPECT_EQ(model.CheckedCount(), 3u);
    EXPECT_EQ(listener.LastChecked, 3u);
}

TEST_F(FileListModelTest, ToggleMarkRepaintsWithoutResettingTheCount) {
    AddAll({"/d/a", "/d/b"});
    listener.Calls.clear();
    model.ToggleMark(1);
    EXPECT_FALSE(model.IsChecked(1));
    EXPECT_EQ(listener.Calls, (std::vector<std::string>{"repaint", "status2"}));
    EXPECT_EQ(listener.LastChecked, 1u);
    model.ToggleMark(5); // beyond the end: nothing
    EXPECT_EQ(model.CheckedCount(), 1u);
}

TEST_F(FileListModelTest, RemovedRowsTakeTheirNamesAndLeaveOtherMarksWithTheirFiles) {
    AddAll({"/d/a", "/d/b", "/d/c", "/d/e"});
    model.SetCustomName("/d/b", "x");
    model.SetCustomName("/d/c", "y");
    model.SetStatus(2, "done c");
    model.SetStatus(3, "done e");
    model.UncheckRows({3});
    listener.Calls.clear();
    // The rows are unsorted and one is named twice, but all of them mean positions before the
    // call. Removing them one after another would take b, then a, and then the row that had moved
    // up to 1, which is /d/e.
    model.RemoveFile({1, 0, 1});
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/d/c", "/d/e"}));
    EXPECT_EQ(model.AllFileList(), model.FileList());
    EXPECT_EQ(model.CustomName("/d/b"), nullptr);
    ASSERT_NE(model.CustomName("/d/c"), nullptr);
    // Statuses move with their files: c goes from row 2 to row 0 and e from row 3 to row 1.
    EXPECT_EQ(model.Status(0), "done c");
    EXPECT_EQ(model.Status(1), "done e");
    EXPECT_TRUE(model.IsChecked(0));
    EXPECT_FALSE(model.IsChecked(1)) << "the unchecked file stays unchecked after rows above it left";
    // One set of notices for the whole removal, not one for each row.
    EXPECT_EQ(listener.Calls, (std::vector<std::string>{"count", "status", "memo"}));
    // A removed path can come back.
    EXPECT_TRUE(model.AddFileToList("/d/a"));
    // Row 2 carried "done c" before the removal; the new row there must not inherit it.
    EXPECT_EQ(model.Status(2), "");
}

TEST_F(FileListModelTest, RemovingMostRowsKeepsTheRestIntact) {
    std::vector<size_t> everyOther;
    for (int i = 0; i < 20000; ++i) {
        model.AddFileToList("/big/file" + std::to_string(i));
        // Collects nine of every ten rows, 18,000 in all. The 2,000 left are those whose number is
        // a multiple of ten.
        if (i % 10 != 0) everyOther.push_back(static_cast<size_t>(i));
    }
    model.FinishAdding();
    model.SetStatus(10, "ten");
    model.RemoveFile(everyOther); // triggers the store's rebuild
    ASSERT_EQ(model.RowCount(), 2000u);
    for (size_t row = 0; row < model.RowCount(); ++row) {
        // Row 199, for example, now holds file1990.
        EXPECT_EQ(model.Path(row), "/big/file" + std::to_string(row * 10));
    }
    EXPECT_EQ(model.Status(1), "ten");
    EXPECT_TRUE(model.Contains("/big/file1990"));
    EXPECT_FALSE(model.Contains("/big/file1991"));
    // The check for duplicates has to survive the rebuild: a path that stayed is still refused,
    // and a removed one can be added again.
    EXPECT_FALSE(model.AddFileToList("/big/file0"));
    EXPECT_TRUE(model.AddFileToList("/big/file1"));
}

TEST_F(FileListModelTest, ClearKeepsTheRenamedPairsForRefresh) {
    AddAll({"/d/a", "/d/b"});
    model.SetCustomName("/d/a", "n");
    model.SetCustomNamesInUse(true);
    // Two pairs lead to the same new path /d/A, and the pair for /d/b changes nothing.
    model.SetRenamedList({{"/d/a", "/d/A"}, {"/d/b", "/d/b"}, {"/d/c", "/d/A"}});
    listener.Calls.clear();
    model.ClearList();
    EXPECT_EQ(model.RowCount(), 0u);
    EXPECT_EQ(model.AllFileCount(), 0u);
    EXPECT_EQ(model.CustomNameCount(), 0u);
    EXPECT_EQ(listener.Calls, (std::vector<std::string>{"count", "status", "memo-clear"}));
    EXPECT_EQ(model.RenamedList().size(), 3u);

    // A filter on an empty list shows nothing.
    model.ApplyFilter("", false);
    EXPECT_EQ(model.RowCount(), 0u);

    // Rebuilds the rows from the new paths of the recorded pairs. /d/A and /d/b are added, and the
    // third pair is skipped because /d/A is listed already.
    model.Refresh();
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/d/A", "/d/b"})) << "duplicates collapse";
    EXPECT_EQ(model.CheckedCount(), 2u);
}

TEST_F(FileListModelTest, RefreshEmptiesStatusesAndIgnoresAnEmptyRecord) {
    AddAll({"/d/a"});
    listener.Calls.clear();
    // Without recorded pairs there is nothing to rebuild from, so the rows stay and the listener
    // hears nothing.
    model.Refresh();
    EXPECT_TRUE(listener.Calls.empty());
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/d/a"}));

    model.SetStatus(0, "ok");
    // /d/a is left by one file and taken by another. The path is in the list before and after, but
    // its old status "ok" must not pass to the new file.
    model.SetRenamedList({{"/d/a", "/d/z"}, {"/d/q", "/d/a"}});
    model.Refresh();
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/d/z", "/d/a"}));
    EXPECT_EQ(model.Status(1), "");
    EXPECT_TRUE(model.IsChecked(1));
    EXPECT_EQ(listener.Calls.back(), "status");
}

TEST_F(FileListModelTest, ChangesOfHandGivenNamesAreToldOnlyWhileNothingElseChanged) {
    AddAll({"/d/a", "/d/b"});
    const uint64_t start = model.Revision();
    // An empty list means that nothing changed; nullopt means that the changes cannot be told by
    // name and the rows have to be copied again.
    EXPECT_EQ(model.CustomNameChangesSince(start), std::vector<std::string>{});
    model.SetCustomName("/d/a", "x");
    model.RemoveCustomName("/d/b");
    // /d/b is reported although it had no name to remove.
    EXPECT_EQ(model.CustomNameChangesSince(start), (std::vector<std::string>{"/d/a", "/d/b"}));
    const uint64_t named = model.Revision();
    model.SetChecked(0, false);
    // A changed mark is not a change of name, so no point before it can be answered any more, even
    // one taken just before it.
    EXPECT_EQ(model.CustomNameChangesSince(start), std::nullopt);
    EXPECT_EQ(model.CustomNameChangesSince(named), std::nullopt);
    const uint64_t unchecked = model.Revision();
    model.ClearCustomNames();
    EXPECT_EQ(model.CustomNameChangesSince(unchecked), std::nullopt);
    // Too many to tell: the caller copies the rows anew.
    const uint64_t cleared = model.Revision();
    for (int i = 0; i < 1000; ++i)
        model.SetCustomName("/d/a", std::to_string(i));
    EXPECT_EQ(model.CustomNameChangesSince(cleared), std::nullopt);
    // Each call moved the revision by one, so this covers the last two. Both concern /d/a, which
    // is listed twice and not merged.
    EXPECT_EQ(model.CustomNameChangesSince(model.Revision() - 2)->size(), 2u);
}

TEST_F(FileListModelTest, RefreshKeepsTheMarksTheUserTookOff) {
    // After a run the rows stand at their new paths; the user unchecks one, then the delayed
    // refresh (or the one after an undo) rebuilds the list.
    AddAll({"/d/A", "/d/B", "/d/C"});
    // The old paths here are no longer in the list; the pairs' new paths match the rows.
    model.SetRenamedList({{"/d/a", "/d/A"}, {"/d/b", "/d/B"}, {"/d/c", "/d/C"}});
    model.UncheckRows({1});
    // The list is built anew but the mark taken off /d/B is carried over by path, whereas
    // finishing an add checks every row.
    model.Refresh();
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/d/A", "/d/B", "/d/C"}));
    EXPECT_TRUE(model.IsChecked(0));
    EXPECT_FALSE(model.IsChecked(1));
    EXPECT_TRUE(model.IsChecked(2));
}

TEST_F(FileListModelTest, DelayedActionsRunOnceAndTheLastRequestWins) {
    AddAll({"/d/a"});
    model.SetRenamedList({{"/d/a", "/d/b"}});
    // The model notes the action and passes the interval to the listener; nothing runs until
    // RunDelayedAction is called.
    model.RequestDelayedAction(DelayedAction::Refresh, 3000);
    EXPECT_EQ(listener.LastAction, DelayedAction::Refresh);
    EXPECT_EQ(listener.LastInterval, 3000);
    // Replaces the refresh that was still waiting. Had both run, the list would have held /d/b and
    // not been empty.
    model.RequestDelayedAction(DelayedAction::Clear, 3000);
    EXPECT_EQ(model.PendingDelayedAction(), DelayedAction::Clear);
    model.RunDelayedAction();
    EXPECT_EQ(model.RowCount(), 0u);
    EXPECT_EQ(model.PendingDelayedAction(), DelayedAction::None);
    model.RunDelayedAction(); // a stopped timer does nothing
    EXPECT_EQ(model.RowCount(), 0u);

    model.RequestDelayedAction(DelayedAction::Refresh, 2000);
    // Refreshes at once and drops the waiting request, so a timer that fires later finds nothing
    // to do. The recorded pair has outlived the clearing, which is why /d/b appears.
    model.DelayedRefresh();
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/d/b"}));
    EXPECT_EQ(model.PendingDelayedAction(), DelayedAction::None);
}

TEST_F(FileListModelTest, CustomNamesAreKeyedByExactPath) {
    model.SetCustomName("/d/a.txt", "1");
    model.SetCustomName("/d/A.txt", "2");
    // A second name for the same path replaces the first.
    model.SetCustomName("/d/a.txt", "3");
    // The lookup returns a null pointer for a path without a name, so it is checked before it is
    // followed.
    ASSERT_NE(model.CustomName("/d/a.txt"), nullptr);
    EXPECT_EQ(*model.CustomName("/d/a.txt"), "3");
    EXPECT_EQ(*model.CustomName("/d/A.txt"), "2");
    model.RemoveCustomName("/d/A.txt");
    // Three calls made two entries, since one replaced another, and removing /d/A.txt leaves one.
    EXPECT_EQ(model.CustomNameCount(), 1u);
}

} // namespace
} // namespace norvanta
