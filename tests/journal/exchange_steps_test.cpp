// SPDX-License-Identifier: GPL-3.0-or-later
// Swaps and cycles carried out by exchanging names: the plan, the journal's exchange steps, undo,
// redo, and recovery after a kill at every point; and the temporary-name path where exchanges
// are refused.
#include "journal/run_history.h"
#include "journal/run_journal.h"
#include "platform/program_location.h"
#include "rename/rename_fixture.h"
#include "rename/rename_plan.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvanta {
namespace {

using Files = std::map<std::string, std::string>;

struct StepCount {
    size_t Exchanges = 0;
    size_t Moves = 0;
    bool operator==(const StepCount&) const = default;
};

StepCount CountSteps(const std::vector<MoveStep>& steps) {
    StepCount count;
    for (const MoveStep& step : steps)
        ++(step.IsExchange() ? count.Exchanges : count.Moves);
    return count;
}

class ExchangeStepsTest : public test::RenameFixture {
protected:
    void SetUp() override {
        if (!ExchangeWorksIn(Folder())) GTEST_SKIP() << "no exchanges on this file system";
    }

    // A journalled run; every name the run passes through is kept.
    RenameRunResult JournalledRun(const std::vector<std::string>& names,
                                  std::map<std::string, std::string> newNames) {
        SetAfterRenameHookForTesting([this](const std::string& from, const std::string& to) {
            m_touched.push_back(from);
            m_touched.push_back(to);
        });
        RenameRunResult run = Run(names, std::move(newNames), false);
        SetAfterRenameHookForTesting({});
        return run;
    }
    std::vector<MoveStep> LastPlan() {
        Result<RunRecord> record =
            ReadRunJournal(RunJournalPath(Journals(), ListRunJournals(Journals()).back().Id));
        EXPECT_TRUE(record) << record.error().Message;
        return record ? record->Steps : std::vector<MoveStep>{};
    }
    bool PassedThroughTemporaryName() const {
        return std::any_of(m_touched.begin(), m_touched.end(), [](const std::string& path) {
            return path.find("/.norvanta-") != std::string::npos;
        });
    }

    std::vector<std::string> m_touched;
};

struct ShapeCase {
    std::string Label;
    std::vector<std::string> Names;
    std::map<std::string, std::string> NewNames;
    StepCount Steps;
};

// Every new name is another file's: swaps, cycles of three and five, and moves around them.
const std::vector<ShapeCase>& Shapes() {
    static const std::vector<ShapeCase> shapes = {
        {"swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {1, 0}},
        {"three", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}, {2, 0}},
        {"five",
         {"1", "2", "3", "4", "5"},
         {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}, {"5", "1"}},
         {4, 0}},
        // A chain that waits for a swapped name, a move to a free name, and a cycle listed out of
        // order.
        {"mixed",
         {"a", "b", "c", "x", "p", "q", "r"},
         {{"a", "b"}, {"b", "a"}, {"c", "z"}, {"x", "c"}, {"q", "r"}, {"r", "p"}, {"p", "q"}},
         {3, 2}},
    };
    return shapes;
}

Files Before(const ShapeCase& shape) {
    Files files;
    for (const std::string& name : shape.Names)
        files[name] = name;
    return files;
}

Files After(const ShapeCase& shape) {
    Files files;
    for (const std::string& name : shape.Names) {
        auto it = shape.NewNames.find(name);
        files[it == shape.NewNames.end() ? name : it->second] = name;
    }
    return files;
}

TEST_F(ExchangeStepsTest, SwapsAndCyclesAreExchangesWithNoTemporaryName) {
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.Label);
        NewFolder();
        MakeFiles(shape.Names);
        m_touched.clear();
        const RenamePlan preview = PlanRename(Rows(shape.Names), Names(shape.NewNames), false);
        const RenameRunResult run = JournalledRun(shape.Names, shape.NewNames);
        EXPECT_EQ(run.Outcomes, preview.Rows) << "the preview is the run";
        EXPECT_EQ(run.Succeeded, static_cast<int>(shape.Names.size()));
        EXPECT_EQ(Listing(), After(shape));
        EXPECT_EQ(CountSteps(LastPlan()), shape.Steps);
        EXPECT_FALSE(PassedThroughTemporaryName());
        for (size_t i = 0; i < shape.Names.size(); ++i)
            EXPECT_EQ(run.RenamedList[i],
                      (RenamedPair{P(shape.Names[i]), P(shape.NewNames.at(shape.Names[i]))}));
    }
}

TEST_F(ExchangeStepsTest, UndoAndRedoOfExchangesAreExact) {
    const HistoryPlace place{Journals(), 20};
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.Label);
        NewFolder();
        MakeFiles(shape.Names);
        JournalledRun(shape.Names, shape.NewNames);
        const uint64_t runId = ListRunJournals(Journals()).back().Id;
        Result<ReplayReport> undo = UndoHistoryRun(place, runId);
        ASSERT_TRUE(undo) << undo.error().Message;
        EXPECT_EQ(undo->Failed, 0u);
        EXPECT_EQ(undo->Moved, shape.Names.size());
        EXPECT_EQ(Listing(), Before(shape));
        EXPECT_EQ(CountSteps(LastPlan()), shape.Steps) << "an exchange is its own inverse";
        Result<ReplayReport> redo = UndoHistoryRun(place, undo->JournalId);
        ASSERT_TRUE(redo) << redo.error().Message;
        EXPECT_EQ(redo->Kind, RunKind::Redo);
        EXPECT_EQ(redo->Failed, 0u);
        EXPECT_EQ(Listing(), After(shape));
    }
}

// The undo of a cycle of which one file was taken away since: nothing of that cycle moves, the
// rest comes back.
TEST_F(ExchangeStepsTest, AnUndoLeavesACycleWhoseFileWasReplaced) {
    const ShapeCase& shape = Shapes()[3];
    MakeFiles(shape.Names);
    JournalledRun(shape.Names, shape.NewNames);
    // "r" took "p"'s name: another file under that name now (the first one kept elsewhere, so
    // that the new one cannot be given its inode number).
    ASSERT_EQ(rename(P("p").c_str(), (m_dir.Path() + "/kept").c_str()), 0);
    WriteFile("p", "someone else's");
    Result<ReplayReport> undo = UndoRun(Journals(), ListRunJournals(Journals()).back().Id, RunKind::Undo);
    ASSERT_TRUE(undo) << undo.error().Message;
    EXPECT_EQ(undo->Failed, 3u);
    Files expected = Before(shape);
    expected["p"] = "someone else's";
    expected["q"] = "p";
    expected["r"] = "q";
    EXPECT_EQ(Listing(), expected);
}

// An exchange the system refuses in the middle of a cycle: those done are exchanged back, and
// every row of the cycle fails with the reason.
TEST_F(ExchangeStepsTest, AFailingExchangeInsideACycleExchangesTheCycleBack) {
    const ShapeCase& shape = Shapes()[2];
    for (const char* failing : {"2", "4", "5"}) {
        SCOPED_TRACE(std::string("refused with ") + failing);
        NewFolder();
        MakeFiles(shape.Names);
        const std::string refused = P(failing);
        SetBeforeRenameHookForTesting(
            [&](const std::string&, const std::string& to) { return to == refused ? EIO : 0; });
        const RenameRunResult run = JournalledRun(shape.Names, shape.NewNames);
        SetBeforeRenameHookForTesting({});
        const RowOutcome failed{RowResult::Failed, RowReason::SystemError, false, kNoOtherRow, EIO};
        EXPECT_EQ(run.Outcomes, std::vector<RowOutcome>(shape.Names.size(), failed));
        EXPECT_EQ(Listing(), Before(shape));
        for (size_t i = 0; i < shape.Names.size(); ++i)
            EXPECT_EQ(run.RenamedList[i], (RenamedPair{P(shape.Names[i]), P(shape.Names[i])}));
    }
}

// When an exchange fails and the one before it cannot be taken back either (only a racing
// process could do that), each row tells where its file is.
TEST_F(ExchangeStepsTest, AnExchangeThatCannotBeTakenBackTellsWhereTheFilesAre) {
    const ShapeCase& shape = Shapes()[1];
    MakeFiles(shape.Names);
    const std::string a = P("a"), b = P("b"), c = P("c");
    SetBeforeRenameHookForTesting([&](const std::string& from, const std::string& to) {
        return to == c || (from == b && to == a) ? EIO : 0;
    });
    const RenameRunResult run = JournalledRun(shape.Names, shape.NewNames);
    SetBeforeRenameHookForTesting({});
    EXPECT_EQ(Listing(), (Files{{"a", "b"}, {"b", "a"}, {"c", "c"}}));
    EXPECT_EQ(run.Results,
              (std::vector<RowResult>{RowResult::Succeeded, RowResult::Failed, RowResult::Failed}));
    EXPECT_EQ(run.RenamedList, (std::vector<RenamedPair>{{a, b}, {b, a}, {c, c}}));
    const RunRecord record = ListRunJournals(Journals()).back();
    EXPECT_EQ(record.Strays, (std::unordered_map<uint32_t, std::string>{{1, a}}));
}

// Two names of one file in a cycle: an exchange of them would change nothing the journal could
// tell apart, so such a cycle goes through a temporary name, and comes back by undo.
TEST_F(ExchangeStepsTest, HardLinksInACycleGoThroughATemporaryName) {
    struct Case {
        std::string Label;
        size_t ShapeIndex;
        std::string Link, Target; // Link is made a second name of Target
    };
    for (const Case& c : {Case{"swap", 0, "b", "a"}, Case{"three", 1, "c", "b"}}) {
        SCOPED_TRACE(c.Label);
        const ShapeCase& shape = Shapes()[c.ShapeIndex];
        NewFolder();
        MakeFiles(shape.Names);
        ASSERT_EQ(unlink(P(c.Link).c_str()), 0);
        ASSERT_EQ(link(P(c.Target).c_str(), P(c.Link).c_str()), 0);
        const RenamePlan preview = PlanRename(Rows(shape.Names), Names(shape.NewNames), false);
        const RenameRunResult run = JournalledRun(shape.Names, shape.NewNames);
        EXPECT_EQ(run.Outcomes, preview.Rows);
        EXPECT_EQ(run.Succeeded, static_cast<int>(shape.Names.size()));
        EXPECT_EQ(CountSteps(LastPlan()).Exchanges, 0u);
        Result<ReplayReport> undo = UndoRun(Journals(), ListRunJournals(Journals()).back().Id, RunKind::Undo);
        ASSERT_TRUE(undo) << undo.error().Message;
        EXPECT_EQ(undo->Failed, 0u);
    }
}

// ---- Killed at every point ----

// Runs `work` in a child process killed just before (or, with `after`, just after) its rename
// or exchange number `at` (from 1); false when the work ended first.
bool KilledAround(size_t at, bool after, const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        size_t calls = 0;
        if (after)
            SetAfterRenameHookForTesting([&](const std::string&, const std::string&) {
                if (++calls == at) raise(SIGKILL);
            });
        else
            SetBeforeRenameHookForTesting([&](const std::string&, const std::string&) {
                if (++calls == at) raise(SIGKILL);
                return 0;
            });
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

class ExchangeCrashTest : public ExchangeStepsTest {
protected:
    const ShapeCase& Set() {
        // Two swaps, a cycle of three, one of five and a chain: 1 + 1 + 2 + 4 exchanges, 2 moves.
        static const ShapeCase set = {
            "all",
            {"s1", "s2", "t1", "t2", "c1", "c2", "c3", "f1", "f2", "f3", "f4", "f5", "m", "n"},
            {{"s1", "s2"},
             {"s2", "s1"},
             {"t1", "t2"},
             {"t2", "t1"},
             {"c1", "c2"},
             {"c2", "c3"},
             {"c3", "c1"},
             {"f1", "f2"},
             {"f2", "f3"},
             {"f3", "f4"},
             {"f4", "f5"},
             {"f5", "f1"},
             {"m", "free"},
             {"n", "m"}},
            {8, 2}};
        return set;
    }
    void Fresh() {
        NewFolder();
        MakeFiles(Set().Names);
    }
    void StartRun() {
        RunJournal& journal = RunJournalFor(Set().Names.size());
        norvanta::RunRename(Rows(Set().Names), Names(Set().NewNames), false, journal);
    }
    void Recover(bool finish) {
        for (const RunRecord& run : FindInterruptedRuns(Journals())) {
            Result<ReplayReport> report = RecoverRun(Journals(), run.Id, finish);
            ASSERT_TRUE(report) << report.error().Message;
            EXPECT_EQ(report->Failed, 0u);
            for (const std::string& reason : report->Reasons)
                ADD_FAILURE() << reason;
        }
        EXPECT_TRUE(FindInterruptedRuns(Journals()).empty());
    }
    // Every file once, and no other entry.
    void ExpectWhole(const Files& want) {
        Files now = Listing();
        EXPECT_EQ(now, want);
    }
    static constexpr size_t kCalls = 10;
};

TEST_F(ExchangeCrashTest, TheSetIsPlannedAsCounted) {
    Fresh();
    StartRun();
    EXPECT_EQ(CountSteps(LastPlan()), Set().Steps);
    EXPECT_EQ(Listing(), After(Set()));
}

TEST_F(ExchangeCrashTest, ARunKilledBeforeOrAfterAnyCallIsFinishedOrRolledBack) {
    for (bool after : {false, true})
        for (size_t at = 1; at <= kCalls; ++at)
            for (bool finish : {false, true}) {
                SCOPED_TRACE(std::string(after ? "killed after call " : "killed before call ") +
                             std::to_string(at) + (finish ? ", finished" : ", rolled back"));
                Fresh();
                ASSERT_TRUE(KilledAround(at, after, [&] { StartRun(); }));
                ASSERT_EQ(FindInterruptedRuns(Journals()).size(), 1u);
                Recover(finish);
                ExpectWhole(finish ? After(Set()) : Before(Set()));
            }
}

TEST_F(ExchangeCrashTest, AKilledRecoveryIsRecoveredAgain) {
    for (size_t runAt : {size_t(3), size_t(7)})
        for (size_t recoverAt = 1; recoverAt <= 6; ++recoverAt)
            for (bool finish : {false, true}) {
                SCOPED_TRACE("run killed before call " + std::to_string(runAt) + ", recovery before call " +
                             std::to_string(recoverAt) + (finish ? ", finished" : ", rolled back"));
                Fresh();
                ASSERT_TRUE(KilledAround(runAt, false, [&] { StartRun(); }));
                KilledAround(recoverAt, false, [&] {
                    (void)RecoverRun(Journals(), FindInterruptedRuns(Journals()).front().Id, finish);
                });
                Recover(finish);
                ExpectWhole(finish ? After(Set()) : Before(Set()));
            }
}

TEST_F(ExchangeCrashTest, AKilledUndoIsFinishedOrRolledBack) {
    for (bool after : {false, true})
        for (size_t at = 1; at <= kCalls; ++at)
            for (bool finish : {false, true}) {
                SCOPED_TRACE(std::string(after ? "undo killed after call " : "undo killed before call ") +
                             std::to_string(at) + (finish ? ", finished" : ", rolled back"));
                Fresh();
                StartRun();
                const uint64_t runId = ListRunJournals(Journals()).back().Id;
                ASSERT_TRUE(
                    KilledAround(at, after, [&] { (void)UndoRun(Journals(), runId, RunKind::Undo); }));
                Recover(finish);
                ExpectWhole(finish ? Before(Set()) : After(Set()));
            }
}

// ---- Where exchanges are refused ----

TEST_F(ExchangeStepsTest, WithoutExchangesCyclesGoThroughATemporaryName) {
    WithoutExchanges();
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.Label);
        NewFolder();
        MakeFiles(shape.Names);
        m_touched.clear();
        const RenamePlan preview = PlanRename(Rows(shape.Names), Names(shape.NewNames), false);
        const RenameRunResult run = JournalledRun(shape.Names, shape.NewNames);
        EXPECT_EQ(run.Outcomes, preview.Rows);
        EXPECT_EQ(Listing(), After(shape));
        EXPECT_EQ(CountSteps(LastPlan()).Exchanges, 0u);
        EXPECT_TRUE(PassedThroughTemporaryName());
    }
}

// A file system that turns the call down although its kind should take it: the cycle is not
// touched, its rows fail with the system's reason, and the next run on that device goes through
// a temporary name.
TEST_F(ExchangeStepsTest, AnExchangeRefusedInTheRunLeavesTheCycleAndIsNotTriedAgain) {
    const ShapeCase& shape = Shapes()[3];
    MakeFiles(shape.Names);
    SetExchangeRefusedForTesting(false, true);
    const RenameRunResult refused = JournalledRun(shape.Names, shape.NewNames);
    const RowOutcome failed{RowResult::Failed, RowReason::SystemError, false, kNoOtherRow, EINVAL};
    EXPECT_EQ(refused.Outcomes[0], failed);
    EXPECT_EQ(refused.Outcomes[4], failed);
    EXPECT_EQ(refused.Outcomes[2].Result, RowResult::Succeeded);
    Files expected = Before(shape);
    expected.erase("c");
    expected.erase("x");
    expected["z"] = "c";
    expected["c"] = "x";
    EXPECT_EQ(Listing(), expected);
    EXPECT_FALSE(ExchangeWorksIn(Folder()));

    NewFolder();
    MakeFiles(shape.Names);
    const RenameRunResult run = JournalledRun(shape.Names, shape.NewNames);
    EXPECT_EQ(run.Succeeded, static_cast<int>(shape.Names.size()));
    EXPECT_EQ(Listing(), After(shape));
    EXPECT_EQ(CountSteps(LastPlan()).Exchanges, 0u);
}

// ---- The journal ----

// The kind byte of the plan record (after the opening line and the header record).
char PlanRecordType(const std::string& path) {
    const std::string bytes = test::ReadWholeFile(path);
    constexpr size_t kOpening = 15;
    uint64_t headerLength = 0;
    std::memcpy(&headerLength, bytes.data() + kOpening + 1, 8);
    return bytes.at(kOpening + 17 + headerLength);
}

TEST_F(ExchangeStepsTest, ExchangeStepsComeBackAsWrittenInARecordOldProgramsRefuse) {
    const std::vector<MoveStep> plain = {{P("a"), P("b"), 5, 77, 0, 0, false}};
    std::vector<MoveStep> exchanges = plain;
    MoveStep swap{P("c"), P("d"), 5, 78, 1, 3, false};
    swap.Kind = StepKind::Exchange;
    swap.OtherDev = 6;
    swap.OtherIno = 79;
    swap.OtherRow = 2;
    swap.OtherIsDir = true;
    exchanges.push_back(swap);
    for (const auto& steps : {plain, exchanges}) {
        RunJournal& journal = RunJournalFor(3);
        ASSERT_TRUE(journal.WritePlan(steps));
        ASSERT_TRUE(journal.End(RunEnd::Done, {}, {}));
        Result<RunRecord> read = ReadRunJournal(journal.Path());
        ASSERT_TRUE(read) << read.error().Message;
        EXPECT_EQ(read->Steps, steps);
        Result<RunRecord> brief = ReadRunJournal(journal.Path(), false);
        ASSERT_TRUE(brief);
        EXPECT_EQ(brief->StepCount, steps.size());
        // A plan without exchanges stays as earlier versions read it.
        EXPECT_EQ(PlanRecordType(journal.Path()), CountSteps(steps).Exchanges == 0 ? 'P' : 'X');
    }
}

} // namespace
} // namespace norvanta
