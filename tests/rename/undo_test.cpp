/*
 * Renames small files through the fixture, undoes the run from its list of pairs, and checks the
 * folder, the failure count and the message shown. The record drives everything: a run yields it
 * as old and new paths, and the undo takes it by reference and flips the pairs, so handing the
 * same record in again redoes the rename. The last test takes the same path through the command,
 * with a recording host standing in for the window. Files start with their own name as content, so
 * a listing tells which file ended up under which name.
 */
#include "rename/undo.h"

#include "rename/recording_host.h"
#include "rename/rename_fixture.h"

namespace norvanta {
namespace {

using Files = std::map<std::string, std::string>;

class UndoTest : public test::RenameFixture {};

// b -> c first, then a -> b: undoing pair by pair in row order would find b taken.
TEST_F(UndoTest, AChainOfTheRunComesBackAndASecondUndoRedoesIt) {
    MakeFiles({"a", "b"});
    RenameRunResult run = Run({"b", "a"}, {{"b", "c"}, {"a", "b"}});
    ASSERT_EQ(Listing(), (Files{{"b", "a"}, {"c", "b"}}));
    std::vector<RenamedPair> record = run.RenamedList;

    UndoResult undo = UndoRenamedList(record);
    EXPECT_EQ(undo.Failed, 0);
    EXPECT_EQ(undo.Message, "撤销成功");
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
    // Both sides of each pair are swapped in place while the rows keep their order: b to c becomes
    // c to b, and a to b becomes b to a.
    EXPECT_EQ(record, (std::vector<RenamedPair>{{P("c"), P("b")}, {P("b"), P("a")}}));

    UndoResult redo = UndoRenamedList(record);
    EXPECT_EQ(redo.Failed, 0);
    EXPECT_EQ(Listing(), (Files{{"b", "a"}, {"c", "b"}}));
    EXPECT_EQ(record, run.RenamedList);
}

TEST_F(UndoTest, FailuresAreCountedAndTheRestIsUndone) {
    struct Case {
        std::string label;
        TextLookup text;
        std::string message;
    };
    // Translates one key and hands back the fallback for the others, so the %d in the English text
    // must be filled in by the undo itself.
    TextLookup english = [](std::string_view key, std::string_view fallback) {
        return key == "UndoFailed" ? std::string("Undo failed for %d file(s)") : std::string(fallback);
    };
    for (const Case& c : {Case{"Chinese", BuiltInText, "撤销失败的文件数：2"},
                          Case{"English", english, "Undo failed for 2 file(s)"}}) {
        SCOPED_TRACE(c.label);
        // The previous case leaves b, y and c behind, which would clash with the files made next.
        NewFolder();
        MakeFiles({"a", "b", "c"});
        RenameRunResult run = Run({"a", "b", "c"}, {{"a", "x"}, {"b", "y"}, {"c", "z"}});
        std::remove(P("x").c_str());  // renamed, then deleted by the user
        WriteFile("b", "a newcomer"); // the old name taken again
        std::vector<RenamedPair> record = run.RenamedList;
        UndoResult undo = UndoRenamedList(record, c.text);
        EXPECT_EQ(undo.Failed, 2);
        EXPECT_EQ(undo.Message, c.message);
        // x to a fails for lack of a source and y to b because b is occupied, hence 2. The
        // newcomer keeps its content, the blocked file stays at y, and z still returns to c.
        EXPECT_EQ(Listing(), (Files{{"b", "a newcomer"}, {"y", "b"}, {"c", "c"}}));
        // The record is turned around whatever the outcome.
        EXPECT_EQ(record[0], (RenamedPair{P("x"), P("a")}));
    }
}

TEST_F(UndoTest, NothingRenamedMeansNothingToUndo) {
    MakeFiles({"a"});
    RenameRunResult run = Run({"a"}, {});
    std::vector<RenamedPair> record = run.RenamedList;
    // A row without a new name is recorded with the same path on both sides, and undoing such a
    // pair counts as success.
    EXPECT_EQ(record, (std::vector<RenamedPair>{{P("a"), P("a")}}));
    UndoResult undo = UndoRenamedList(record);
    EXPECT_EQ(undo.Failed, 0);
    EXPECT_EQ(undo.Message, "撤销成功");
    EXPECT_EQ(Listing(), (Files{{"a", "a"}}));
}

TEST_F(UndoTest, TheCommandDisablesTheButtonShowsTheOutcomeAndRefreshesLater) {
    MakeFiles({"a"});
    std::vector<RenamedPair> record = Run({"a"}, {{"a", "b"}}).RenamedList;
    test::RecordingHost host;
    CancelRenameThread(record, host);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"Undo:off", "Status:撤销成功", "Refresh:2000"}));
    EXPECT_EQ(Listing(), (Files{{"a", "a"}}));

    std::vector<RenamedPair> empty;
    test::RecordingHost idle;
    // An empty record leaves the host untouched: no button change, no status and no refresh.
    CancelRenameThread(empty, idle);
    EXPECT_TRUE(idle.Calls.empty());
}

} // namespace
} // namespace norvanta
