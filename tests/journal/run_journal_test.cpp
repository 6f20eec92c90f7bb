#include "journal/run_journal.h"

#include "platform/program_location.h"
#include "rename/rename_fixture.h"
#include "journal/run_history.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvanta {
namespace {

using Files = std::map<std::string, std::string>;

class RunJournalTest : public test::RenameFixture {
protected:
    void SetUp() override {
        Result<std::string> folder = PrivateFolder(m_dir / "journals");
        ASSERT_TRUE(folder) << folder.error().Message;
        m_journals = *folder;
    }

    RunJournal NewJournal(RunKind kind = RunKind::Rename) {
        Result<RunJournal> journal = StartRunJournal(m_journals, kind, 0, 0, Folder() + "/");
        EXPECT_TRUE(journal) << journal.error().Message;
        return std::move(*journal);
    }

    // A journalled run of the names given, new names by current name.
    RenameRunResult JournalledRun(const std::vector<std::string>& names,
                                  std::map<std::string, std::string> newNames) {
        RunJournal journal = NewJournal();
        return RunRename(Rows(names), Names(std::move(newNames)), false, BuiltInText, {}, &journal);
    }

    std::string m_journals;
};

// Listing runs steps over their plans: everything else must read as when the plan is read.
void ExpectSameWithoutSteps(const RunRecord& whole) {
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
    const auto put = [](std::string& out, auto value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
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
    chmod(path.c_str(), 0600);

    Result<RunRecord> read = ReadRunJournal(path);
    ASSERT_TRUE(read) << read.error().Message;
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
    std::fputs("E\x40", file);
    std::fclose(file);
    Result<RunRecord> torn = ReadRunJournal(path);
    ASSERT_TRUE(torn) << torn.error().Message;
    EXPECT_TRUE(torn->Planned);
    EXPECT_FALSE(torn->Complete);
    ExpectSameWithoutSteps(*torn);
    // Cut inside the plan: no plan, whether the plan is read or stepped over.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    Result<RunRecord> cut = ReadRunJournal(path);
    ASSERT_TRUE(cut) << cut.error().Message;
    EXPECT_FALSE(cut->Planned);
    ExpectSameWithoutSteps(*cut);

    struct Case {
        std::string Label;
        std::function<std::string()> Make; // returns the path to read
        std::string Why;
    };
    const std::vector<Case> cases = {
        {"open to others",
         [&] {
             chmod(path.c_str(), 0666);
             return path;
         },
         "not a private file"},
        {"a link",
         [&] {
             chmod(path.c_str(), 0600);
             std::string link = m_journals + "000099.run";
             symlink(path.c_str(), link.c_str());
             return link;
         },
         "cannot open"},
        {"a step out of its folder",
         [&] {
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
    const std::vector<Case> cases = {
        {"shift", {"1", "2", "3"}, {{"1", "2"}, {"2", "3"}, {"3", "4"}}},
        {"swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}},
        {"cycle and a clash", {"a", "b", "c", "d", "e"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}, {"d", "e"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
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
        for (const MoveStep& step : record->Steps)
            EXPECT_EQ(MoveBatch::Folder(step.From), MoveBatch::Folder(step.To));
    }
}

TEST_F(RunJournalTest, WithoutAJournalOnDiskNothingIsRenamed) {
    MakeFiles({"a", "b"});
    RunJournal journal = NewJournal();
    // A journal that can no longer be written, as on a full disk.
    journal.Close();
    RenameRunResult run =
        RunRename(Rows({"a", "b"}), Names({{"a", "x"}, {"b", "y"}}), false, BuiltInText, {}, &journal);
    EXPECT_TRUE(run.RenamedNothing);
    ASSERT_TRUE(run.JournalError);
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
    ASSERT_EQ(rename(P("a").c_str(), P("t").c_str()), 0);
    ASSERT_EQ(rename(P("b").c_str(), P("a").c_str()), 0);
    ASSERT_EQ(rename(P("t").c_str(), P("b").c_str()), 0);

    Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Failed, 0u);
    EXPECT_EQ(undo->Moved, 2u);
    EXPECT_EQ(undo->AlreadyThere, 2u);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}}));

    // Once undone, the run cannot be undone again: a later run (the undo) moved its files.
    EXPECT_FALSE(UndoRun(m_journals, run.JournalId, RunKind::Undo));
    // Redo: turning the undo back renames them again.
    Result<ReplayReport> redo = UndoRun(m_journals, undo->JournalId, RunKind::Redo);
    ASSERT_TRUE(redo) << redo.error().Message;
    EXPECT_EQ(redo->Failed, 0u);
    EXPECT_EQ(Listing(), (Files{{"a", "b"}, {"b", "a"}, {"c", "d"}, {"d", "c"}}));
}

TEST_F(RunJournalTest, AnUndoSkipsAFileThatIsNoLongerTheOneRenamedAndSaysWhy) {
    MakeFiles({"a", "b"});
    RenameRunResult run = JournalledRun({"a", "b"}, {{"a", "x"}, {"b", "y"}});
    // x is renamed away and another file takes its name.
    ASSERT_EQ(rename(P("x").c_str(), P("kept").c_str()), 0);
    WriteFile("x", "stranger");
    Result<ReplayReport> undo = UndoRun(m_journals, run.JournalId, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Failed, 1u);
    EXPECT_EQ(undo->Moved, 1u);
    ASSERT_EQ(undo->Reasons.size(), 1u);
    EXPECT_NE(undo->Reasons[0].find("no longer the file"), std::string::npos) << undo->Reasons[0];
    EXPECT_EQ(Listing(), (Files{{"x", "stranger"}, {"kept", "a"}, {"b", "b"}}));
}

TEST_F(RunJournalTest, AChildFolderRenamedBeforeItsFolderComesBack) {
    MakeDir("d");
    MakeDir("d/sub");
    const std::vector<RenameRow> rows = {{P("d/sub"), true, std::nullopt}, {P("d"), true, std::nullopt}};
    RunJournal journal = NewJournal();
    RenameRunResult run = RunRename(
        rows, [](size_t row, const std::string&, bool) { return std::string(row == 0 ? "SUB" : "D"); }, false,
        BuiltInText, {}, &journal);
    ASSERT_EQ(run.Succeeded, 2);
    ASSERT_TRUE(test::Exists(P("D/SUB")));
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
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].State, "done");
    PruneRunJournals(m_journals, 1);
    history = RunHistory(m_journals);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Record.Id, second.JournalId);
}

// ---- Killed at any point ----

// A run whose process is killed just before its rename number `killAt` (counting every rename:
// parks, moves, recoveries), in a child process.
template <typename Work> void KilledAt(size_t killAt, Work work) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        size_t calls = 0;
        SetBeforeRenameHookForTesting([&](const std::string&, const std::string&) {
            if (++calls > killAt) raise(SIGKILL);
            return 0;
        });
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

struct CrashSet {
    std::string Label;
    size_t Count;
    std::function<size_t(size_t)> Target; // file i is renamed to the name of file Target(i)
};

std::string NameOf(size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05zu", i);
    return name;
}

class CrashTest : public RunJournalTest, public ::testing::WithParamInterface<CrashSet> {
protected:
    void SetUp() override {
        RunJournalTest::SetUp();
        const CrashSet& set = GetParam();
        for (size_t i = 0; i < set.Count; ++i) {
            m_names.push_back(NameOf(i));
            m_newNames[NameOf(i)] = NameOf(set.Target(i));
        }
        for (const std::string& name : m_names)
            m_before[name] = name;
        for (const auto& [from, to] : m_newNames)
            m_after[to] = from;
    }
    void Fresh() {
        NewFolder();
        MakeFiles(m_names);
    }
    void StartRun() { JournalledRun(m_names, m_newNames); }
    std::vector<RunRecord> Interrupted() { return FindInterruptedRuns(m_journals); }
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
    const size_t n = GetParam().Count;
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
    const size_t n = GetParam().Count;
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finished" : "rolled back");
        Fresh();
        KilledAt(n / 2, [&] { StartRun(); });
        ASSERT_EQ(Interrupted().size(), 1u);
        KilledAt(n / 5, [&] { Recover(finish); });
        Recover(finish);
        EXPECT_EQ(Listing(), finish ? m_after : m_before);
    }
}

TEST_P(CrashTest, AKilledUndoIsFinishedOrRolledBack) {
    const size_t n = GetParam().Count;
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "undo finished" : "undo rolled back");
        Fresh();
        StartRun();
        ASSERT_EQ(Listing(), m_after);
        const uint64_t runId = ListRunJournals(m_journals).back().Id;
        KilledAt(n / 3, [&] { (void)UndoRun(m_journals, runId, RunKind::Undo); });
        Recover(finish);
        EXPECT_EQ(Listing(), finish ? m_before : m_after);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, CrashTest,
                         ::testing::Values(CrashSet{"shift", 2000, [](size_t i) { return i + 1; }},
                                           CrashSet{"swaps", 2000, [](size_t i) { return i ^ 1; }},
                                           CrashSet{"cycles", 2000,
                                                    [](size_t i) { return i / 5 * 5 + (i % 5 + 1) % 5; }}),
                         [](const ::testing::TestParamInfo<CrashSet>& param) { return param.param.Label; });

} // namespace
} // namespace norvanta
