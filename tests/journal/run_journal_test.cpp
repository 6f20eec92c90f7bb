// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/run_journal.h"

#include "base/path_text.h"
#include "journal/run_history.h"
#include "platform/program_location.h"
#include "rename/rename_file_list.h"
#include "rename/rename_fixture.h"
#include "rename/rename_plan.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvanta {
namespace {

using Files = std::map<std::string, std::string>;

// Gives each test a journal folder of its own beside the folder of files that RenameFixture
// provides. Tests make a journal or a whole run there, then look at two things: the files on disk,
// and what the readers say about the journal.
class RunJournalTest : public test::RenameFixture {
protected:
    void SetUp() override {
        // The path that comes back ends in a slash: tests join file names straight onto
        // m_journals, as in m_journals + "000099.run".
        Result<std::string> folder = PrivateFolder(m_dir / "journals");
        ASSERT_TRUE(folder) << folder.error().Message;
        m_journals = *folder;
    }

    // Uses EXPECT because ASSERT can only return from a void function. The journal is moved out to
    // the caller, who owns it and decides when to close it. The first zero stands where an undo
    // gives the id of the run it turns back.
    RunJournal NewJournal(RunKind kind = RunKind::Rename) {
        Result<RunJournal> journal = StartRunJournal(m_journals, kind, 0, 0, Folder() + "/");
        EXPECT_TRUE(journal) << journal.error().Message;
        return std::move(*journal);
    }

    // A journalled run of the names given, new names by current name.
    RenameRunResult JournalledRun(const std::vector<std::string>& names,
                                  std::map<std::string, std::string> newNames) {
        // The journal is a local, gone when the run returns. Callers go on from JournalId in the
        // result and read the file back through RunJournalPath.
        RunJournal journal = NewJournal();
        return norvanta::RunRename(Rows(names), Names(std::move(newNames)), false, journal);
    }

    std::string m_journals;
};

// Listing runs steps over their plans: everything else must read as when the plan is read.
void ExpectSameWithoutSteps(const RunRecord& whole) {
    // The false asks for the plan to be stepped over. Steps is then empty by design, while Planned
    // must still say whether a whole plan is on disk, so a torn plan has to be noticed even when
    // it is not decoded.
    Result<RunRecord> brief = ReadRunJournal(whole.Path, false);
    ASSERT_TRUE(brief) << brief.error().Message;
    EXPECT_TRUE(brief->Steps.empty());
    EXPECT_EQ(brief->Id, whole.Id);
    EXPECT_EQ(brief->Planned, whole.Planned);
    EXPECT_EQ(brief->Marked, whole.Marked);
    EXPECT_EQ(brief->Complete, whole.Complete);
    EXPECT_EQ(brief->End, whole.End);
    EXPECT_EQ(brief->NotDone, whole.NotDone);
    EXPECT_EQ(brief->Strays, whole.Strays);
    EXPECT_EQ(brief->Header.Folder, whole.Header.Folder);
    EXPECT_EQ(brief->Header.Rows, whole.Header.Rows);
}

TEST_F(RunJournalTest, APlanComesBackAsWrittenWithItsMarksAndEnd) {
    RunJournal journal = NewJournal();
    // The first three steps are a swap through a temporary name: a is parked, b takes the name a,
    // the parked file becomes b. They share group 1, and the two steps of the parked file share
    // row 0 and inode 77. The last step has a space and the byte 0xff in its names, which is not
    // valid UTF-8, so names must come back byte for byte.
    const std::vector<MoveStep> steps = {
        {P("a"), P(".norvanta-1-1.tmp"), 5, 77, 0, 1, false},
        {P("b"), P("a"), 5, 78, 1, 1, false},
        {P(".norvanta-1-1.tmp"), P("b"), 5, 77, 0, 1, false},
        {Folder() + "/sub/x y", Folder() + "/sub/\xff.txt", 5, 79, 2, 0, true},
    };
    ASSERT_TRUE(journal.WritePlan(steps));
    // Marks are batched: only a mark a whole interval past the last one is written.
    for (uint64_t done : {uint64_t(3), RunJournal::kMarkInterval, RunJournal::kMarkInterval + 1})
        journal.Mark(done);
    ASSERT_TRUE(journal.End(RunEnd::Done, {3}, {{2, Folder() + "/sub/.norvanta-1-2.tmp"}}));

    Result<RunRecord> record = ReadRunJournal(journal.Path());
    ASSERT_TRUE(record) << record.error().Message;
    EXPECT_EQ(record->Id, journal.Id());
    EXPECT_EQ(record->Steps, steps);
    // Of the three marks, 3 is less than an interval from the start, kMarkInterval is exactly one
    // interval on and is written, and kMarkInterval + 1 is just one step past that. The middle
    // value is therefore the last one in the file.
    EXPECT_EQ(record->Marked, RunJournal::kMarkInterval);
    EXPECT_TRUE(record->Planned);
    EXPECT_TRUE(record->Complete);
    EXPECT_EQ(record->NotDone, (std::vector<uint64_t>{3}));
    EXPECT_EQ(record->Strays.at(2), Folder() + "/sub/.norvanta-1-2.tmp");
    EXPECT_EQ(record->Header.Folder, Folder() + "/");
    ExpectSameWithoutSteps(*record);
}

// Journals written before the checksum went word-wise still read, plan and all.
TEST_F(RunJournalTest, AJournalOfTheEarlierFormatReads) {
    // Appends the raw bytes of a value in the machine's own byte order. The width comes from the
    // argument's type, so the calls below spell out uint32_t or uint64_t; a plain int would shift
    // everything after it.
    const auto put = [](std::string& out, auto value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    // Frames a record: one type byte, eight bytes of payload length, the payload, eight bytes of
    // checksum. The sum takes in one payload byte at a time by xor and multiply, wrapping at 64
    // bits, and leaves out the type and the length. Reading through unsigned char keeps bytes
    // above 127 from being sign-extended.
    const auto record = [&](char type, const std::string& payload) {
        uint64_t sum = 1469598103934665603ull;
        for (unsigned char c : payload)
            sum = (sum ^ c) * 1099511628211ull;
        std::string out(1, type);
        put(out, uint64_t{payload.size()});
        return out + payload + std::string(reinterpret_cast<const char*>(&sum), 8);
    };
    const std::string folder = Folder() + "/";
    std::string header(1, 'R');
    put(header, int64_t{1700000000});
    put(header, uint64_t{0});
    put(header, uint64_t{1});
    put(header, uint32_t(folder.size()));
    header += folder;
    // The plan opens with a table of folders, here one, and then the steps. A step holds a single
    // index into that table and two bare names with 16-bit lengths, so index 0 with "a" and "b"
    // reads back as P("a") to P("b"). One index per step means both names lie in the same folder.
    std::string plan;
    put(plan, uint64_t{1});
    put(plan, uint32_t(folder.size()));
    plan += folder;
    put(plan, uint64_t{1});
    put(plan, uint32_t{0}); // folder
    put(plan, uint32_t{0}); // row
    put(plan, uint32_t{0}); // group
    put(plan, uint8_t{0});
    put(plan, uint64_t{5});
    put(plan, uint64_t{77});
    put(plan, uint16_t{1});
    plan += "a";
    put(plan, uint16_t{1});
    plan += "b";
    std::string end(1, 'd');
    put(end, uint64_t{0});
    put(end, uint64_t{0});
    const std::string path = m_dir.WriteFile("journals/000009.run", "NORVANTA-RUN 2\n" + record('H', header) +
                                                                        record('P', plan) + record('E', end));
    ASSERT_EQ(path, m_journals + "000009.run");
    // The reader refuses a journal that others may open, so the mode is set to private before
    // reading.
    chmod(path.c_str(), 0600);

    Result<RunRecord> read = ReadRunJournal(path);
    ASSERT_TRUE(read) << read.error().Message;
    // No field of the hand-made header holds a 9: the id comes from the file name, 000009.run.
    EXPECT_EQ(read->Id, 9u);
    EXPECT_EQ(read->Header.Folder, folder);
    EXPECT_EQ(read->Steps, (std::vector<MoveStep>{{P("a"), P("b"), 5, 77, 0, 0, false}}));
    EXPECT_TRUE(read->Complete);
    ExpectSameWithoutSteps(*read);
}

TEST_F(RunJournalTest, ATornTailIsNotWrittenAndForeignOrLeakyFilesAreRefused) {
    RunJournal journal = NewJournal();
    ASSERT_TRUE(journal.WritePlan({{P("a"), P("b"), 1, 2, 0, 0, false}}));
    const std::string path = journal.Path();
    journal.Close();
    // A write cut short by a crash: the half record counts as never written.
    FILE* file = std::fopen(path.c_str(), "ab");
    // Two bytes only: the type of an end record and the first of its eight length bytes. The
    // reader has to stop at the plan and report the run as not complete, without treating the file
    // as an error.
    std::fputs("E\x40", file);
    std::fclose(file);
    Result<RunRecord> torn = ReadRunJournal(path);
    ASSERT_TRUE(torn) << torn.error().Message;
    EXPECT_TRUE(torn->Planned);
    EXPECT_FALSE(torn->Complete);
    ExpectSameWithoutSteps(*torn);
    // Cut inside the plan: no plan, whether the plan is read or stepped over.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    // Ten bytes are more than the two torn ones, so at least eight come off the end of the plan
    // record. The read still succeeds, since a plan that was never wholly written is a normal
    // state after a crash.
    Result<RunRecord> cut = ReadRunJournal(path);
    ASSERT_TRUE(cut) << cut.error().Message;
    EXPECT_FALSE(cut->Planned);
    ExpectSameWithoutSteps(*cut);

    struct Case {
        std::string Label;
        std::function<std::string()> Make; // returns the path to read
        std::string Why;
    };
    // The Make functions run one by one inside the loop, and the first two work on the same file,
    // so their order matters.
    const std::vector<Case> cases = {
        {"open to others",
         [&] {
             chmod(path.c_str(), 0666);
             return path;
         },
         "not a private file"},
        {"a link",
         [&] {
             // Undoes the open mode left by the case before. The link is then the one thing left
             // to refuse, and the expected message is about opening, not about privacy.
             chmod(path.c_str(), 0600);
             std::string link = m_journals + "000099.run";
             symlink(path.c_str(), link.c_str());
             return link;
         },
         "cannot open"},
        {"a step out of its folder",
         [&] {
             // Writing such a plan succeeds; it is the reader that checks it. The two names
             // resolve to different folders, which a rename step must not do.
             RunJournal leaky = NewJournal();
             EXPECT_TRUE(leaky.WritePlan({{P("a"), P("../elsewhere"), 1, 2, 0, 0, false}}));
             return leaky.Path();
         },
         "leaves its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Result<RunRecord> record = ReadRunJournal(c.Make());
        ASSERT_FALSE(record);
        EXPECT_NE(record.error().Message.find(c.Why), std::string::npos) << record.error().Message;
    }
}

TEST_F(RunJournalTest, AJournalledRunEndsAsADirectOneAndRecordsEveryMove) {
    struct Case {
        std::string Label;
        std::vector<std::string> Names;
        std::map<std::string, std::string> NewNames;
    };
    // In the shift, 3 has to move to 4 before 2 can become 3, so the rows cannot simply run in the
    // order given. The swap and the cycle have no free name to begin with. In the last case d asks
    // for the name of e, which is given no new name itself.
    const std::vector<Case> cases = {
        {"shift", {"1", "2", "3"}, {{"1", "2"}, {"2", "3"}, {"3", "4"}}},
        {"swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}},
        {"cycle and a clash", {"a", "b", "c", "d", "e"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}, {"d", "e"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Both runs start from a new folder with the same files. MakeFiles puts a file's own name
        // in it as its content, so a listing shows which file ended where: after the shift, name
        // "2" holds "1".
        NewFolder();
        MakeFiles(c.Names);
        RenameRunResult direct = Run(c.Names, c.NewNames, false);
        const Files expected = Listing();
        NewFolder();
        MakeFiles(c.Names);
        RenameRunResult journalled = JournalledRun(c.Names, c.NewNames);
        EXPECT_EQ(Listing(), expected);
        EXPECT_EQ(journalled.Results, direct.Results);
        EXPECT_EQ(journalled.Summary, direct.Summary);
        EXPECT_FALSE(journalled.JournalError);

        Result<RunRecord> record = ReadRunJournal(RunJournalPath(m_journals, journalled.JournalId));
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->Complete);
        // A step in the plan keeps a single folder for both of its names, so a rename never
        // crosses folders, not even on the way through a temporary name.
        for (const MoveStep& step : record->Steps)
            EXPECT_EQ(FolderWithSlash(step.From), FolderWithSlash(step.To));
    }
}

TEST_F(RunJournalTest, WithoutAJournalOnDiskNothingIsRenamed) {
    MakeFiles({"a", "b"});
    RunJournal journal = NewJournal();
    // A journal that can no longer be written, as on a full disk.
    journal.Close();
    RenameRunResult run =
        norvanta::RunRename(Rows({"a", "b"}), Names({{"a", "x"}, {"b", "y"}}), false, journal);
    EXPECT_TRUE(run.RenamedNothing);
    ASSERT_TRUE(run.JournalError);
    // The plan has to be on disk before the first rename, so a journal that cannot be written ends
    // the run there. Both rows count as failed, and the summary is the journal's error itself
    // instead of a count.
    EXPECT_EQ(run.Summary, run.JournalError->Message);
    EXPECT_EQ(run.Results, (std::vector<RowResult>{RowResult::Failed, RowResult::Failed}));
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
}

// a→b, b→a, c→d, d→c, then a and b swapped back by hand (what an undo cut short after its first
// swap leaves): the undo must turn back c and d and leave a and b alone.
TEST_F(RunJournalTest, AnUndoFinishesWhatAnInterruptedOneLeftAndNeverTouchesRestoredFiles) {
    MakeFiles({"a", "b", "c", "d"});
    RenameRunResult run =
        JournalledRun({"a", "b", "c", "d"}, {{"a", "b"}, {"b", "a"}, {"c", "d"}, {"d", "c"}});
    ASSERT_EQ(Listing(), (Files{{"a", "b"}, {"b", "a"}, {"c", "d"}, {"d", "c"}}));
    // Three plain renames through t swap the two names back. Renaming keeps the inode, so the undo
    // can still recognise both files by the device and inode in the plan and see that they are
    // home.
    ASSERT_EQ(rename(P("a").c_str(), P("t").c_str()), 0);
    ASSERT_EQ(rename(P("b").c_str(), P("a").c_str()), 0);
    ASSERT_EQ(rename(P("t").c_str(), P("b").c_str()), 0);

    Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Failed, 0u);
    // The two moved are c and d; the two already there are a and b, which must not be swapped a
    // second time.
    EXPECT_EQ(undo->Moved, 2u);
    EXPECT_EQ(undo->AlreadyThere, 2u);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}}));

    // Once undone, the run cannot be undone again: a later run (the undo) moved its files.
    EXPECT_FALSE(UndoRun(m_journals, run.JournalId, RunKind::Undo));
    // Redo: turning the undo back renames them again.
    Result<ReplayReport> redo = UndoRun(m_journals, undo->JournalId, RunKind::Redo);
    ASSERT_TRUE(redo) << redo.error().Message;
    EXPECT_EQ(redo->Failed, 0u);
    // The undo itself moved just c and d, yet turning it back renames all four. Steps it found
    // already in place belong to the undo as much as those it carried out.
    EXPECT_EQ(Listing(), (Files{{"a", "b"}, {"b", "a"}, {"c", "d"}, {"d", "c"}}));
}

TEST_F(RunJournalTest, AnUndoSkipsAFileThatIsNoLongerTheOneRenamedAndSaysWhy) {
    MakeFiles({"a", "b"});
    RenameRunResult run = JournalledRun({"a", "b"}, {{"a", "x"}, {"b", "y"}});
    // x is renamed away and another file takes its name.
    ASSERT_EQ(rename(P("x").c_str(), P("kept").c_str()), 0);
    // The first file lives on as "kept" and so still holds its inode, which means the new x is
    // sure to have a different one. The undo compares that with the plan and leaves x alone; y has
    // no such trouble and goes back to b.
    WriteFile("x", "stranger");
    Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Failed, 1u);
    EXPECT_EQ(undo->Moved, 1u);
    ASSERT_EQ(undo->Reasons.size(), 1u);
    EXPECT_NE(undo->Reasons[0].find("no longer the file"), std::string::npos) << undo->Reasons[0];
    EXPECT_EQ(Listing(), (Files{{"x", "stranger"}, {"kept", "a"}, {"b", "b"}}));
}

// An undo turns back the steps that happened only, and says how many it moved.
TEST_F(RunJournalTest, AnUndoOfARunWithAFailedRowMovesWhatHappened) {
    MakeFiles({"a", "b", "c"});
    // The hook runs before a rename. A nonzero errno from it makes that rename fail as if the
    // system had refused it, and 0 lets it go ahead. Here just the row starting from b fails.
    SetBeforeRenameHookForTesting(
        [&](const std::string& from, const std::string&) { return from == P("b") ? EACCES : 0; });
    const RenameRunResult run = JournalledRun({"a", "b", "c"}, {{"a", "x"}, {"b", "y"}, {"c", "z"}});
    // The hook stays set until it is replaced, so it is cleared before the undo, whose renames
    // have to be real ones.
    SetBeforeRenameHookForTesting({});
    ASSERT_EQ(run.Results,
              (std::vector<RowResult>{RowResult::Succeeded, RowResult::Failed, RowResult::Succeeded}));
    Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Moved, 2u);
    EXPECT_EQ(undo->AlreadyThere, 0u) << "the failed row's step is no step of the undo";
    EXPECT_EQ(undo->Failed, 0u);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}, {"c", "c"}}));
}

// A later run that tried to rename the same file and failed did not move it: the earlier run
// can still be turned back.
TEST_F(RunJournalTest, ALaterRunWhoseStepFailedDoesNotBlockAnUndo) {
    MakeFiles({"a"});
    const RenameRunResult first = JournalledRun({"a"}, {{"a", "b"}});
    ASSERT_EQ(first.Succeeded, 1);
    SetBeforeRenameHookForTesting([](const std::string&, const std::string&) { return EACCES; });
    const RenameRunResult second = JournalledRun({"b"}, {{"b", "c"}});
    SetBeforeRenameHookForTesting({});
    ASSERT_EQ(second.Results, std::vector<RowResult>{RowResult::Failed});
    // An empty text means that no later run stands in the way. The second run's plan does name the
    // file b, so the check must look at which steps were done and not at the plan alone.
    EXPECT_EQ(LaterRunConflict(m_journals, first.JournalId), "");
    Result<ReplayReport> undo = UndoRun(m_journals, first.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(Listing(), (Files{{"a", "a"}}));
}

TEST_F(RunJournalTest, AChildFolderRenamedBeforeItsFolderComesBack) {
    MakeDir("d");
    MakeDir("d/sub");
    const std::vector<RenameRow> rows = {{P("d/sub"), true, std::nullopt}, {P("d"), true, std::nullopt}};
    RunJournal journal = NewJournal();
    RenameRunResult run = norvanta::RunRename(
        rows, [](size_t row, const std::string&, bool) { return std::string(row == 0 ? "SUB" : "D"); }, false,
        journal);
    ASSERT_EQ(run.Succeeded, 2);
    ASSERT_TRUE(test::Exists(P("D/SUB")));
    // The plan has d/sub to d/SUB first and d to D second. Its first step's paths exist again only
    // once D is called d, so the undo has to work from the last step to the first.
    Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Failed, 0u);
    EXPECT_TRUE(test::Exists(P("d/sub")));
    EXPECT_FALSE(test::Exists(P("D")));
}

TEST_F(RunJournalTest, TheHistoryKeepsTheNewestRunsAndRefusesAnUndoUnderALaterRun) {
    MakeFiles({"a"});
    RenameRunResult first = JournalledRun({"a"}, {{"a", "b"}});
    RenameRunResult second = JournalledRun({"b"}, {{"b", "c"}});
    ASSERT_EQ(Listing(), (Files{{"c", "a"}}));
    // The first run's file was renamed again by the second.
    Result<ReplayReport> undo = UndoRun(m_journals, first.JournalId, RunKind::Undo);
    ASSERT_FALSE(undo);
    EXPECT_NE(undo.error().Message.find("run #" + std::to_string(second.JournalId)), std::string::npos)
        << undo.error().Message;
    EXPECT_EQ(Listing(), (Files{{"c", "a"}}));

    std::vector<HistoryEntry> history = RunHistory(m_journals);
    // Still two entries: the refused undo left no journal of its own. The list runs from the
    // oldest to the newest, so entry 0 is the first run.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].State, "done");
    // Keeps one journal, and it must be the newest: what is left below is the second run.
    PruneRunJournals(m_journals, 1);
    history = RunHistory(m_journals);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Record.Id, second.JournalId);
}

// ---- Torn, damaged and odd journals ----

// The end of a file cut away, or junk put after it, as a kill, a full disk or a power cut leaves.
void CutTo(const std::string& path, uint64_t size) {
    // Works both ways: a smaller size cuts the end off, a larger one extends the file with zero
    // bytes. One case below uses both in turn.
    std::filesystem::resize_file(path, size);
}
void AppendBytes(const std::string& path, const std::string& bytes) {
    // Goes by the string's length, so zero bytes inside the junk are written too.
    FILE* file = std::fopen(path.c_str(), "ab");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
// Changes one bit and keeps the length, so the damage cannot be taken for a torn end. The second
// seek puts the position back on the byte just read; C also asks for a seek between reading and
// writing on the same stream.
void FlipByte(const std::string& path, uint64_t at) {
    FILE* file = std::fopen(path.c_str(), "r+b");
    std::fseek(file, static_cast<long>(at), SEEK_SET);
    const int c = std::fgetc(file);
    std::fseek(file, static_cast<long>(at), SEEK_SET);
    std::fputc(c ^ 0x20, file);
    std::fclose(file);
}

// Returns a pointer into the vector passed in, or null when the id is not listed. The vector must
// outlive the use of the pointer.
const HistoryEntry* EntryOf(const std::vector<HistoryEntry>& entries, uint64_t id) {
    for (const HistoryEntry& entry : entries)
        if (entry.Record.Id == id) return &entry;
    return nullptr;
}

// Every torn end: recovery closes the run for good, and nothing waits any more.
TEST_F(RunJournalTest, ATornLastRecordIsCutAwaySoThatRecoveryClosesTheRun) {
    struct Case {
        std::string Label;
        bool Planned;                                           // the plan is whole on disk
        std::function<void(const std::string&, uint64_t)> Tear; // path, size with the plan
    };
    const std::vector<Case> cases = {
        {"killed while the plan is written", false,
         [](const std::string& path, uint64_t planned) { CutTo(path, planned - 20); }},
        {"the plan's bytes never reached the disk", false,
         [](const std::string& path, uint64_t planned) {
             CutTo(path, planned - 30);
             CutTo(path, planned); // the length stands, the bytes are zeros
         }},
        {"a torn end record", true,
         [](const std::string& path, uint64_t) { AppendBytes(path, "E\x40\x00"); }},
        {"a progress mark cut short by a full disk", true,
         [](const std::string& path, uint64_t) {
             // The length is given because the text holds zero bytes. The 12 bytes are the type M,
             // an eight-byte length saying 8, and three bytes of payload, the last being the
             // literal's own closing zero. Five of the promised payload bytes are missing.
             AppendBytes(path, std::string("M\x08\0\0\0\0\0\0\0\x01\x02", 12));
         }},
    };
    for (const Case& c : cases) {
        for (bool finish : {true, false}) {
            SCOPED_TRACE(c.Label + (finish ? ", finished" : ", rolled back"));
            NewFolder();
            MakeFiles({"a", "b"});
            RunJournal journal = NewJournal();
            const PathStat a = StatPath(P("a"));
            // The step carries the real device and inode of a; recovery goes by them when it
            // decides whether a file is the one planned.
            ASSERT_TRUE(journal.WritePlan({{P("a"), P("x"), a.Dev, a.Ino, 0, 0, false}}));
            const std::string path = journal.Path();
            journal.Close();
            // Does the planned move by hand, as a run killed just after it would leave things.
            // Where the plan itself is torn nothing is moved, since a run renames only once its
            // whole plan is written.
            if (c.Planned) {
                ASSERT_EQ(std::rename(P("a").c_str(), P("x").c_str()), 0);
            }
            c.Tear(path, std::filesystem::file_size(path));

            ASSERT_EQ(FindInterruptedRuns(m_journals).size(), 1u);
            Result<ReplayReport> report = RecoverRun(m_journals, journal.Id(), finish);
            ASSERT_TRUE(report) << report.error().Message;
            // Without a whole plan there is nothing to finish or roll back. Both choices then end
            // alike: the journal is closed as never started and the files stay as they are.
            EXPECT_EQ(report->NeverStarted, !c.Planned);
            EXPECT_FALSE(report->JournalError);
            // Shows that the torn bytes were cut off before the end record was added. Behind
            // leftover bytes the new record would not be found, and the run would be reported as
            // interrupted again and again.
            Result<RunRecord> read = ReadRunJournal(path);
            ASSERT_TRUE(read) << read.error().Message;
            EXPECT_TRUE(read->Complete);
            EXPECT_TRUE(FindInterruptedRuns(m_journals).empty());
            EXPECT_TRUE(NoInterruptedRun(m_journals));
            const std::vector<HistoryEntry> history = RunHistory(m_journals);
            const HistoryEntry* entry = EntryOf(history, journal.Id());
            ASSERT_NE(entry, nullptr);
            if (!c.Planned) {
                EXPECT_EQ(entry->Status, RunState::NeverStarted);
                EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
            } else {
                EXPECT_EQ(entry->Status, finish ? RunState::Finished : RunState::RolledBack);
                EXPECT_EQ(Listing(),
                          finish ? (Files{{"x", "a"}, {"b", "b"}}) : (Files{{"a", "a"}, {"b", "b"}}));
            }
            unlink(path.c_str());
        }
    }
}

// A record cut short by a full disk is taken back, so the end record can follow the plan.
TEST_F(RunJournalTest, ARecordThatFindsTheDiskFullLeavesNoTornBytes) {
    MakeFiles({"a"});
    RunJournal journal = NewJournal();
    const PathStat a = StatPath(P("a"));
    ASSERT_TRUE(journal.WritePlan({{P("a"), P("x"), a.Dev, a.Ino, 0, 0, false}}));
    const uint64_t planned = std::filesystem::file_size(journal.Path());
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the file size limit raises SIGXFSZ, which kills the process by default. With
    // the signal ignored, the write fails with an error instead, much as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Leaves room for five bytes after the plan. A mark needs more than that, with its type byte
    // and eight-byte length alone taking nine, so it is cut off partway. The limit holds for the
    // whole process and is lifted right after the mark.
    small.rlim_cur = planned + 5;
    setrlimit(RLIMIT_FSIZE, &small);
    // A full interval from the start, so this mark is written at once; a smaller number would be
    // held back and the limit never met.
    journal.Mark(RunJournal::kMarkInterval);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(std::filesystem::file_size(journal.Path()), planned);
    // End reports the earlier failure of the mark, and still writes its own record: the journal
    // reads as complete below. A false result here does not mean that the run was left open.
    EXPECT_FALSE(journal.End(RunEnd::Done, {}, {})); // the mark's failure is told
    Result<RunRecord> read = ReadRunJournal(journal.Path());
    ASSERT_TRUE(read) << read.error().Message;
    EXPECT_TRUE(read->Complete);
}

// Damage is found by listing as by replaying, shown with its reason, and never makes an undo
// take another run.
TEST_F(RunJournalTest, ADamagedJournalIsShownAsDamagedAndNeverPassedOver) {
    struct Case {
        std::string Label;
        std::function<void(const std::string&)> Damage;
        std::string Why;
    };
    // The byte at 120 has to fall inside the plan, behind the first line and the header. The
    // header holds the folder path, so that position depends on how long the path is. The byte at
    // 2 lies in the opening text of the file.
    const std::vector<Case> cases = {
        {"a flipped byte in the plan", [](const std::string& path) { FlipByte(path, 120); }, "plan"},
        {"damaged first bytes", [](const std::string& path) { FlipByte(path, 2); }, "first bytes"},
        {"a file others may write", [](const std::string& path) { chmod(path.c_str(), 0666); }, "private"},
    };
    const HistoryPlace place{m_journals, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        NewFolder();
        MakeFiles({"a", "b"});
        // A run that was made and turned back, so the history holds something older that could be
        // picked. If the damaged run were skipped, the plain undo would turn to these journals
        // instead and move the wrong file.
        ASSERT_TRUE(UndoHistoryRun(place, JournalledRun({"a"}, {{"a", "x"}}).JournalId)); // an older run
        const RenameRunResult run = JournalledRun({"b"}, {{"b", "y"}});
        const std::string path = RunJournalPath(m_journals, run.JournalId);
        c.Damage(path);

        const std::vector<HistoryEntry> history = RunHistory(m_journals);
        const HistoryEntry* entry = EntryOf(history, run.JournalId);
        ASSERT_NE(entry, nullptr) << "a damaged run is listed";
        EXPECT_EQ(entry->Status, RunState::Damaged);
        EXPECT_NE(entry->State.find(c.Why), std::string::npos) << entry->State;
        EXPECT_NE(RunStateText(*entry, BuiltInText).find(entry->Record.Damage), std::string::npos);
        EXPECT_EQ(LatestRunToTurnBack(history), run.JournalId);
        Result<ReplayReport> undo = UndoHistoryRun(place, run.JournalId);
        ASSERT_FALSE(undo);
        EXPECT_NE(undo.error().Message.find("cannot be turned back"), std::string::npos)
            << undo.error().Message;
        // A damaged journal counts as unusable, not as interrupted. Recovery does not wait for it
        // and new runs may start, while an undo of it is refused.
        EXPECT_TRUE(FindInterruptedRuns(m_journals).empty());
        EXPECT_EQ(FindUnusableRuns(m_journals).size(), 1u);
        EXPECT_TRUE(NoInterruptedRun(m_journals)) << "damage locks nobody out";
        EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"y", "b"}}));
        chmod(path.c_str(), 0600);
        // Removes the damaged journal, because the next case again expects to find exactly one
        // unusable run.
        unlink(path.c_str());
    }
}

// A plan made from paths with ".." (as older versions wrote them) is read and carried out.
TEST_F(RunJournalTest, APlanThroughDotDotIsAccepted) {
    MakeDir("sub");
    MakeFiles({"a"});
    const PathStat a = StatPath(P("a"));
    RunJournal journal = NewJournal();
    // Both names go through the same folder, "sub/..", so the step stays within it. This differs
    // from the refused plan above, where one of the two names alone climbs out.
    ASSERT_TRUE(journal.WritePlan({{P("sub/../a"), P("sub/../x"), a.Dev, a.Ino, 0, 0, false}}));
    journal.Close();
    Result<RunRecord> read = ReadRunJournal(journal.Path());
    ASSERT_TRUE(read) << read.error().Message;
    ASSERT_EQ(FindInterruptedRuns(m_journals).size(), 1u);
    ASSERT_TRUE(RecoverRun(m_journals, journal.Id(), true));
    EXPECT_EQ(Listing(), (Files{{"sub", "<dir>"}, {"x", "a"}}));
}

// A second run in a folder (by any path to it) is refused while one is under way there.
TEST_F(RunJournalTest, OneRunPerFolderAtATime) {
    MakeFiles({"a"});
    const std::string link = m_dir / "link";
    ASSERT_EQ(symlink(Folder().c_str(), link.c_str()), 0);
    // The lock is taken through the link, and the run below uses the real path. The two must meet
    // on the same lock, so it goes by the folder itself and not by the text of its path. Both
    // sides are in one process here, so it has to hold within a process as well.
    Result<RunLocks> first = RunLocks::Take(m_journals, {link + "/"});
    ASSERT_TRUE(first) << first.error().Message;
    FileListModel list;
    list.AddFiles({P("a")});
    RenameHost host;
    Result<RenameRunResult> second = JournalledReName(list, Names({{"a", "x"}}), false, host, BuiltInText, {},
                                                      HistoryPlace{m_journals, 20});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().Code, EBUSY);
    EXPECT_NE(second.error().Message.find("another run"), std::string::npos) << second.error().Message;
    EXPECT_EQ(Listing(), (Files{{"a", "a"}}));
    // Assigning an empty RunLocks lets go of the lock, after which the same call succeeds.
    first = RunLocks();
    ASSERT_TRUE(JournalledReName(list, Names({{"a", "x"}}), false, host, BuiltInText, {},
                                 HistoryPlace{m_journals, 20}));
    EXPECT_EQ(Listing(), (Files{{"x", "a"}}));
}

// A folder swapped for another with the same names while the run goes on: the files of the new
// folder are not the ones planned, and none of them is renamed.
TEST_F(RunJournalTest, AFolderSwappedMidRunIsNotRenamed) {
    std::vector<std::string> names;
    std::map<std::string, std::string> newNames;
    for (int i = 0; i < 40; ++i) {
        names.push_back("f" + std::to_string(i));
        newNames[names.back()] = "g" + std::to_string(i);
    }
    MakeFiles(names);
    const std::string folder = Folder();
    const std::string away = folder + "-away";
    int renames = 0;
    SetBeforeRenameHookForTesting([&](const std::string&, const std::string&) {
        // Two renames have gone through when the third one's hook swaps the folder. The new folder
        // has files under all the old names, so a run that trusted paths alone would go on and
        // rename them. The test is for equality, so the swap happens once.
        if (++renames == 3) {
            EXPECT_EQ(std::rename(folder.c_str(), away.c_str()), 0);
            EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
            for (const std::string& name : names)
                WriteFile(name, "new " + name);
        }
        return 0;
    });
    const RenameRunResult run = JournalledRun(names, newNames);
    SetBeforeRenameHookForTesting({});
    // Every file of the new folder keeps its name.
    for (const std::string& name : names)
        EXPECT_EQ(test::ReadWholeFile(P(name)), "new " + name) << name;
    EXPECT_GT(run.Failed, 0);
    size_t changed = 0;
    for (const RowOutcome& outcome : run.Outcomes)
        if (outcome.Reason == RowReason::FileChanged) ++changed;
    EXPECT_GT(changed, 0u);
    // And every file of the old one is there once, under its old name or its new one.
    std::set<std::string> seen;
    // Inserting tells whether the content was new, so a file present twice fails here, and a lost
    // one shows in the count of 40 below. Contents are compared because some files carry their new
    // name and others their old one.
    for (const auto& entry : std::filesystem::directory_iterator(away))
        EXPECT_TRUE(seen.insert(test::ReadWholeFile(entry.path().string())).second);
    EXPECT_EQ(seen.size(), names.size());
}

// The state machine of undo and redo says only what happened.
TEST_F(RunJournalTest, AnUndoKilledBeforeItsPlanTurnedNothingBack) {
    const HistoryPlace place{m_journals, 20};
    MakeFiles({"a"});
    const RenameRunResult run = JournalledRun({"a"}, {{"a", "x"}});
    // The undo's journal made, its plan never written.
    ASSERT_TRUE(StartRunJournal(m_journals, RunKind::Undo, run.JournalId, 1, Folder() + "/"));
    std::vector<RecoveryOutcome> recovered = RecoverInterruptedRuns(m_journals, true);
    ASSERT_EQ(recovered.size(), 1u);
    ASSERT_TRUE(recovered[0].Report);
    EXPECT_TRUE(recovered[0].Report->NeverStarted);
    const std::vector<HistoryEntry> history = RunHistory(m_journals);
    EXPECT_EQ(EntryOf(history, run.JournalId)->TurnedBackBy, 0u) << "nothing was turned back";
    EXPECT_EQ(LatestRunToTurnBack(history), run.JournalId);
    Result<ReplayReport> undo = UndoHistoryRun(place, LatestRunToTurnBack(history));
    ASSERT_TRUE(undo) << undo.error().Message;
    // Picking the latest run must lead back to the original one. Had the empty undo counted, this
    // would be a redo of an undo that never moved a file.
    EXPECT_EQ(undo->Kind, RunKind::Undo);
    EXPECT_EQ(undo->Moved, 1u);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}}));
}

TEST_F(RunJournalTest, AnUndoThatBroughtNothingBackLeavesItsRunUndoable) {
    const HistoryPlace place{m_journals, 20};
    MakeFiles({"a", "b"});
    const RenameRunResult run = JournalledRun({"a", "b"}, {{"a", "x"}, {"b", "y"}});
    // New files sit on both names the undo needs. It must not overwrite them, so both rows fail,
    // yet the call still returns a report: failing rows are not an error of the undo as a whole.
    MakeFiles({"a", "b"}); // the old names taken again
    Result<ReplayReport> failed = UndoHistoryRun(place, run.JournalId);
    ASSERT_TRUE(failed) << failed.error().Message;
    EXPECT_EQ(failed->Failed, 2u);
    EXPECT_FALSE(failed->TurnedBack());
    unlink(P("a").c_str());
    unlink(P("b").c_str());
    const std::vector<HistoryEntry> history = RunHistory(m_journals);
    // Zero means that no undo has turned the run back. An undo that moved nothing leaves it so,
    // and the run can be tried again once the names are free.
    EXPECT_EQ(EntryOf(history, run.JournalId)->TurnedBackBy, 0u);
    ASSERT_EQ(LatestRunToTurnBack(history), run.JournalId);
    Result<ReplayReport> again = UndoHistoryRun(place, run.JournalId);
    ASSERT_TRUE(again) << again.error().Message;
    EXPECT_EQ(again->Kind, RunKind::Undo);
    EXPECT_EQ(again->Moved, 2u);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
}

// Hard links: three rows in a cycle, two of them names of one file; the undo brings every name
// back, whatever the order of the rows.
TEST_F(RunJournalTest, ACycleThroughHardLinksIsUndone) {
    const HistoryPlace place{m_journals, 20};
    const std::vector<std::vector<std::string>> orders = {{"a", "b", "c"}, {"a", "c", "b"}, {"b", "a", "c"},
                                                          {"b", "c", "a"}, {"c", "a", "b"}, {"c", "b", "a"}};
    // Three ways to link two of the names, times six orders of the rows, makes 18 rounds.
    for (const auto& [linkA, linkB] : {std::pair{"a", "b"}, {"b", "c"}, {"a", "c"}}) {
        for (const std::vector<std::string>& order : orders) {
            SCOPED_TRACE(std::string(linkA) + "=" + linkB + ", rows " + order[0] + order[1] + order[2]);
            NewFolder();
            for (const char* name : {"a", "b", "c"})
                if (std::string(name) != linkB) MakeFile(name);
            // Two names of one file share device and inode, so the plan's identity check cannot
            // tell them apart. A POSIX rename from one such name to the other also succeeds
            // without doing anything, which makes a cycle through them a special case.
            ASSERT_EQ(link(P(linkA).c_str(), P(linkB).c_str()), 0);
            const Files before = Listing();
            const RenameRunResult run = JournalledRun(order, {{"a", "b"}, {"b", "c"}, {"c", "a"}});
            ASSERT_EQ(run.Succeeded, 3);
            Result<ReplayReport> undo = UndoHistoryRun(place, run.JournalId);
            ASSERT_TRUE(undo) << undo.error().Message;
            EXPECT_EQ(undo->Failed, 0u) << (undo->Reasons.empty() ? "" : undo->Reasons[0]);
            EXPECT_EQ(Listing(), before);
            struct stat la {
            }, lb{};
            // Equal contents would also fit two separate copies, so the inodes are compared too.
            stat(P(linkA).c_str(), &la);
            stat(P(linkB).c_str(), &lb);
            EXPECT_EQ(la.st_ino, lb.st_ino) << "the two names are links of one file again";
        }
    }
}

// A file listed twice, once through a link to its folder: one file, renamed once, and the second
// row says whose file it is, in the preview as in the run.
TEST_F(RunJournalTest, AFileListedTwiceThroughALinkedFolderIsRenamedOnce) {
    MakeFiles({"a"});
    const std::string link = m_dir / "link";
    ASSERT_EQ(symlink(Folder().c_str(), link.c_str()), 0);
    // The two paths differ as text but lead to the same file, and the rows ask for different new
    // names. The first row wins: the file becomes x, and the second row is unchanged, not failed
    // or missing.
    std::vector<RenameRow> rows = {{P("a"), true, std::nullopt}, {link + "/a", true, std::nullopt}};
    const NewNameFunction names = [](size_t i, const std::string&, bool) { return i == 0 ? "x" : "y"; };
    const RenamePlan preview = PlanRename(rows, names, false);
    const RowOutcome same{RowResult::Unchanged, RowReason::SameFileAsRow, false, 0, 0};
    EXPECT_EQ(preview.Rows[1], same);
    RunJournal journal = NewJournal();
    const RenameRunResult run = norvanta::RunRename(rows, names, false, journal);
    EXPECT_EQ(run.Outcomes, preview.Rows);
    EXPECT_EQ(run.Failed + run.Missing, 0);
    EXPECT_EQ(run.Statuses[1], "- 无改变: " + RowReasonText(same, BuiltInText));
    EXPECT_EQ(Listing(), (Files{{"x", "a"}}));
}

// ---- Killed at any point ----

// A run whose process is killed just before its rename number `killAt` (counting every rename:
// parks, moves, recoveries), in a child process.
template <typename Work> void KilledAt(size_t killAt, Work work) {
    // The child gets a copy of the process, so the hook it sets does not reach the parent, while
    // its changes on disk stay. The same goes for checks that fail in the child: the parent does
    // not hear of them and has to look at the files itself.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        size_t calls = 0;
        SetBeforeRenameHookForTesting([&](const std::string&, const std::string&) {
            // With killAt 0 the process dies before its first rename; with 3, three go through and
            // the fourth does not. SIGKILL cannot be caught, so no destructor runs and no buffer
            // is flushed.
            if (++calls > killAt) raise(SIGKILL);
            return 0;
        });
        work();
        // Leaves without the exit handlers and the flushing of output buffers copied from the
        // parent, which would otherwise print twice.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

struct CrashSet {
    std::string Label;
    size_t Count;
    std::function<size_t(size_t)> Target; // file i is renamed to the name of file Target(i)
    size_t Calls;                         // the renames (or exchanges) of a run
    bool Exchanges = true;                // cycles by exchange where the file system has them
};

std::string NameOf(size_t i) {
    // Padding to five digits makes the order of the names the order of the numbers: 7 gives
    // f00007.
    char name[32];
    std::snprintf(name, sizeof name, "f%05zu", i);
    return name;
}

class CrashTest : public RunJournalTest, public ::testing::WithParamInterface<CrashSet> {
protected:
    void SetUp() override {
        RunJournalTest::SetUp();
        const CrashSet& set = GetParam();
        // The parked sets turn exchanges off and can run on any file system. The others need them
        // and are skipped where they are not there, since their call counts would not hold.
        if (!set.Exchanges) WithoutExchanges();
        if (set.Exchanges && !ExchangeWorksIn(Folder())) GTEST_SKIP() << "no exchanges on this file system";
        for (size_t i = 0; i < set.Count; ++i) {
            m_names.push_back(NameOf(i));
            m_newNames[NameOf(i)] = NameOf(set.Target(i));
        }
        for (const std::string& name : m_names)
            m_before[name] = name;
        // Turns the map round, from the new name to the content, which is the old name. For the
        // shift, f00001 holds "f00000".
        for (const auto& [from, to] : m_newNames)
            m_after[to] = from;
    }
    void Fresh() {
        NewFolder();
        MakeFiles(m_names);
    }
    void StartRun() { JournalledRun(m_names, m_newNames); }
    std::vector<RunRecord> Interrupted() { return FindInterruptedRuns(m_journals); }
    // Ends every interrupted run the same way, finished or rolled back, and then checks that none
    // is left. An ASSERT in here returns from this helper alone, so the callers compare the
    // listing afterwards as well.
    void Recover(bool finish) {
        for (const RunRecord& run : Interrupted()) {
            Result<ReplayReport> report = RecoverRun(m_journals, run.Id, finish);
            ASSERT_TRUE(report) << report.error().Message;
            EXPECT_EQ(report->Failed, 0u);
        }
        EXPECT_TRUE(Interrupted().empty());
    }

    std::vector<std::string> m_names;
    std::map<std::string, std::string> m_newNames;
    Files m_before; // every file under its own name
    Files m_after;  // every file under its planned name
};

TEST_P(CrashTest, AKilledRunIsFinishedOrRolledBackWithEveryFileOnce) {
    const size_t n = GetParam().Calls;
    // Before any rename, about a third of the way, and just before the last: for 2000 calls that
    // is 0, 666 and 1999. At 0 the files are untouched but the plan is on disk, so finishing must
    // still carry out the whole run.
    for (size_t killAt : {size_t(0), n / 3, n - 1}) {
        for (bool finish : {false, true}) {
            SCOPED_TRACE("killed before rename " + std::to_string(killAt) +
                         (finish ? ", finished" : ", rolled back"));
            Fresh();
            KilledAt(killAt, [&] { StartRun(); });
            if (Listing() == m_after) continue; // the run ended before the kill
            Recover(finish);
            EXPECT_EQ(Listing(), finish ? m_after : m_before);
        }
    }
}

TEST_P(CrashTest, AKilledRecoveryIsRecoveredAgain) {
    const size_t n = GetParam().Calls;
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finished" : "rolled back");
        Fresh();
        KilledAt(n / 2, [&] { StartRun(); });
        ASSERT_EQ(Interrupted().size(), 1u);
        // The first kill comes after half the calls, so about half are left in either direction. A
        // recovery stopped after a fifth is thus really cut off in the middle: for 2000 calls, 400
        // out of some 1000.
        KilledAt(n / 5, [&] { Recover(finish); });
        Recover(finish);
        EXPECT_EQ(Listing(), finish ? m_after : m_before);
    }
}

TEST_P(CrashTest, AKilledUndoIsFinishedOrRolledBack) {
    const size_t n = GetParam().Calls;
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "undo finished" : "undo rolled back");
        Fresh();
        StartRun();
        ASSERT_EQ(Listing(), m_after);
        // Fresh gives a new folder for the files but leaves the journals of earlier rounds, so the
        // run just made is the last one listed.
        const uint64_t runId = ListRunJournals(m_journals).back().Id;
        KilledAt(n / 3, [&] { (void)UndoRun(m_journals, runId, RunKind::Undo); });
        Recover(finish);
        // The other way round from the tests of a killed run: finishing an undo gives the old
        // names, rolling it back gives the new ones.
        EXPECT_EQ(Listing(), finish ? m_before : m_after);
    }
}

// Repeating an interrupted undo, or redo, finishes it, and says so.
TEST_P(CrashTest, RepeatingAKilledUndoOrRedoFinishesIt) {
    const size_t n = GetParam().Calls;
    const HistoryPlace place{m_journals, 20};
    Fresh();
    StartRun();
    const uint64_t runId = ListRunJournals(m_journals).back().Id;
    KilledAt(n / 3, [&] { (void)UndoHistoryRun(place, runId); });
    ASSERT_EQ(Interrupted().size(), 1u);
    const uint64_t undoId = Interrupted().front().Id;
    // Asked for by the id of the original run, the undo must find the interrupted one and go on in
    // its journal instead of starting another.
    Result<ReplayReport> undo = UndoHistoryRun(place, runId);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_TRUE(undo->FinishedInterrupted);
    EXPECT_EQ(undo->JournalId, undoId);
    EXPECT_EQ(undo->Failed, 0u);
    EXPECT_GT(undo->Moved, 0u) << "what it moved now is told";
    EXPECT_EQ(Listing(), m_before);
    // The pointer leads into a temporary history, which lasts until the end of this statement and
    // no longer.
    EXPECT_EQ(EntryOf(RunHistory(m_journals), runId)->TurnedBackBy, undoId);

    KilledAt(n / 3, [&] { (void)UndoHistoryRun(place, undoId); });
    ASSERT_EQ(Interrupted().size(), 1u);
    // The plain undo picks the interrupted redo, never a run before it.
    const uint64_t redoId = Interrupted().front().Id;
    ASSERT_EQ(LatestRunToTurnBack(RunHistory(m_journals)), redoId);
    // Here the id is that of the interrupted redo itself, where the undo above was repeated
    // through the run it turns back. Both ways have to end in finishing, not in turning the redo
    // back.
    Result<ReplayReport> redo = UndoHistoryRun(place, redoId);
    ASSERT_TRUE(redo) << redo.error().Message;
    EXPECT_EQ(redo->Kind, RunKind::Redo);
    EXPECT_EQ(Listing(), m_after);
}

// The call counts follow from the shapes. A shift needs 2000 renames; 1000 swaps take one exchange
// each, or three renames when parked; 400 cycles of five take four exchanges, or six renames. In
// the cycles, 7 goes to 8 and 9 back to 5. Counts that are too high would put the kill after the
// end of the run.
INSTANTIATE_TEST_SUITE_P(
    Sets, CrashTest,
    ::testing::Values(CrashSet{"shift", 2000, [](size_t i) { return i + 1; }, 2000},
                      CrashSet{"swaps", 2000, [](size_t i) { return i ^ 1; }, 1000},
                      CrashSet{"cycles", 2000, [](size_t i) { return i / 5 * 5 + (i % 5 + 1) % 5; }, 1600},
                      CrashSet{"swaps_parked", 2000, [](size_t i) { return i ^ 1; }, 3000, false},
                      CrashSet{"cycles_parked", 2000, [](size_t i) { return i / 5 * 5 + (i % 5 + 1) % 5; },
                               2400, false}),
    [](const ::testing::TestParamInfo<CrashSet>& param) { return param.param.Label; });

// A stop asked for while files move takes effect between two groups of moves, never inside one:
// a cycle under way is finished (through exchanges or a temporary name, as the file system
// allows), the rows not reached keep their names and say why, the journal ends as stopped with
// the moves not made, and an undo takes back exactly the moves made.
TEST_F(RunJournalTest, AStoppedRunEndsBetweenTwoGroupsAndItsUndoTakesBackWhatMoved) {
    for (const bool exchanges : {true, false}) {
        SCOPED_TRACE(exchanges ? "through exchanges" : "through temporary names");
        NewFolder();
        SetExchangeRefusedForTesting(!exchanges, false);
        const std::vector<std::string> names = {"1", "2", "a", "b", "c", "d", "e", "f", "3"};
        MakeFiles(names);
        std::atomic<bool> stop{false};
        size_t calls = 0;
        // The first move of a cycle asks for the stop: that cycle still ends whole.
        SetBeforeRenameHookForTesting([&](const std::string& from, const std::string&) {
            ++calls;
            // Looks at the bare file name, since the folder's path could hold these letters too.
            // The plain rows are called 1, 2 and 3 and do not match, so the stop comes with the
            // first move of a cycle.
            if (from.substr(from.rfind('/') + 1).find_first_of("abcdef") != std::string::npos) stop = true;
            return 0;
        });
        std::vector<size_t> moved;
        RunControl control;
        control.Stop = &stop;
        control.RowMoved = [&](size_t row) { moved.push_back(row); };
        RunJournal journal = NewJournal();
        const RenameRunResult run = norvanta::RunRename(Rows(names),
                                                        Names({{"1", "x1"},
                                                               {"2", "x2"},
                                                               {"a", "b"},
                                                               {"b", "c"},
                                                               {"c", "a"},
                                                               {"d", "e"},
                                                               {"e", "f"},
                                                               {"f", "d"},
                                                               {"3", "x3"}}),
                                                        false, journal, BuiltInText, {}, {}, control);
        journal.Close();
        // The hook refers to stop and calls, which end with this round, and calls must not count
        // the renames of the undo below.
        SetBeforeRenameHookForTesting({});

        // Plain moves first, then the cycles: the first one ends, the second never starts.
        const Files listing = Listing();
        // Which of the two cycles goes first is left open. If the name b holds the content "a",
        // the first one has turned, and the expectations below follow from that.
        const bool firstIsAbc = listing.at("b") == "a";
        const Files rotated =
            firstIsAbc ? Files{{"b", "a"}, {"c", "b"}, {"a", "c"}, {"d", "d"}, {"e", "e"}, {"f", "f"}}
                       : Files{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"e", "d"}, {"f", "e"}, {"d", "f"}};
        Files expected = rotated;
        expected.insert({{"x1", "1"}, {"x2", "2"}, {"x3", "3"}});
        EXPECT_EQ(listing, expected);
        EXPECT_TRUE(run.Stopped);
        EXPECT_FALSE(run.RenamedNothing);
        // Row numbers in the list of names: a, b and c are rows 2 to 4, and d, e and f are rows 5
        // to 7.
        const std::vector<size_t> kept =
            firstIsAbc ? std::vector<size_t>{5, 6, 7} : std::vector<size_t>{2, 3, 4};
        for (size_t row = 0; row < names.size(); ++row) {
            SCOPED_TRACE(row);
            const bool isKept = std::find(kept.begin(), kept.end(), row) != kept.end();
            EXPECT_EQ(run.Results[row], isKept ? RowResult::Unchanged : RowResult::Succeeded);
            EXPECT_EQ(run.Outcomes[row].Reason, isKept ? RowReason::Stopped : RowReason::None);
            EXPECT_EQ(run.RenamedList[row].OldPath == run.RenamedList[row].NewPath, isKept);
        }
        EXPECT_EQ(run.Statuses[kept[0]], "- 无改变: 改名在这一行之前被停止");
        EXPECT_EQ(run.Summary, "改名已停止: 成功 6 个, 失败 0 个, 未改变 3 个");
        // Rows are reported in the order they move, which need not be that of the list, so they
        // are sorted first. The plain rows 0, 1 and 8 are there in both cases.
        std::sort(moved.begin(), moved.end());
        EXPECT_EQ(moved, firstIsAbc ? (std::vector<size_t>{0, 1, 2, 3, 4, 8})
                                    : (std::vector<size_t>{0, 1, 5, 6, 7, 8}));

        Result<RunRecord> record = ReadRunJournal(journal.Path());
        ASSERT_TRUE(record) << record.error().Message;
        EXPECT_TRUE(record->Complete);
        EXPECT_EQ(record->End, RunEnd::Stopped);
        // What is not done is the second cycle's group, whole.
        ASSERT_FALSE(record->NotDone.empty());
        // The entries of NotDone are positions in Steps. One of them gives the group, and the
        // count below shows that all of its steps are missing and no step of another group is.
        const uint32_t group = record->Steps[record->NotDone[0]].Group;
        EXPECT_NE(group, 0u);
        size_t groupSteps = 0;
        for (const MoveStep& step : record->Steps)
            groupSteps += step.Group == group;
        EXPECT_EQ(record->NotDone.size(), groupSteps);
        for (uint64_t step : record->NotDone)
            EXPECT_EQ(record->Steps[step].Group, group);
        // Three plain moves and one whole cycle were made. A cycle of three takes two exchanges or
        // four renames through a temporary name, so the calls are 3 + 2 = 5 or 3 + 4 = 7.
        EXPECT_EQ(calls, record->Steps.size() - record->NotDone.size());
        ExpectSameWithoutSteps(*record);
        const std::vector<HistoryEntry> history = RunHistory(m_journals);
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().Record.Id, run.JournalId);
        EXPECT_EQ(history.back().Status, RunState::Stopped);
        EXPECT_EQ(history.back().State, "stopped by the user");
        EXPECT_EQ(RunStateText(history.back(), BuiltInText), "被用户停止");
        EXPECT_EQ(LatestRunToTurnBack(history), run.JournalId);

        Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
        ASSERT_TRUE(undo) << undo.error().Message;
        // Counts files and not steps: three plain ones and three of the cycle, the same whether
        // the cycle went by exchanges or by a temporary name.
        EXPECT_EQ(undo->Moved, 6u);
        EXPECT_EQ(undo->Failed, 0u);
        Files home;
        for (const std::string& name : names)
            home[name] = name;
        EXPECT_EQ(Listing(), home);
    }
}

// Stopped before the plan is made, a run moves nothing and writes no plan.
TEST_F(RunJournalTest, AStopBeforeTheFirstMoveRenamesNothing) {
    MakeFiles({"a", "b"});
    std::atomic<bool> stop{true};
    RunControl control;
    control.Stop = &stop;
    RunJournal journal = NewJournal();
    const RenameRunResult run = norvanta::RunRename(Rows({"a", "b"}), Names({{"a", "x"}, {"b", "y"}}), false,
                                                    journal, BuiltInText, {}, {}, control);
    journal.Close();
    EXPECT_TRUE(run.Stopped);
    EXPECT_TRUE(run.RenamedNothing);
    EXPECT_FALSE(run.JournalError);
    // Zero unchanged rows, although two were asked for: the stop came before any row was planned,
    // so there is nothing to count. A run stopped midway counts the rows it did not reach.
    EXPECT_EQ(run.Summary, "改名已停止: 成功 0 个, 失败 0 个, 未改变 0 个");
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
    Result<RunRecord> record = ReadRunJournal(journal.Path());
    ASSERT_TRUE(record) << record.error().Message;
    // The journal was started before the run, so the file is there and can be read, but it holds
    // no plan.
    EXPECT_FALSE(record->Planned);
}

} // namespace
} // namespace norvanta
