// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/run_history.h"

#include "config/language.h"
#include "config/plural_rules.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace norvanta {

namespace {

// Turns finished rename runs back, recovers interrupted ones and describes both, working from the
// journals kept in one folder. An undo reads the run's record, refuses when a later run moved the
// same files, reverses the steps, takes the folder locks, writes the new plan to a journal of its
// own and then carries it out. Recovery goes on with the interrupted run's own journal, forwards
// or backwards. Both count their results by row and end the journal with the steps not done.
// Between calls the state lives in the journals, so each call reads them afresh.
constexpr size_t kShownReasons = 20;

// A file is known by device and inode, so it is recognised again after its name has changed.
struct Identity {
    uint64_t Dev;
    uint64_t Ino;
    bool operator==(const Identity&) const = default;
};
struct IdentityHash {
    // The mix only spreads the keys: device 1 and inode 5 give 2^40 + 5. Two files with the same
    // hash are still told apart by the equality above.
    size_t operator()(const Identity& id) const { return std::hash<uint64_t>()(id.Ino ^ (id.Dev << 40)); }
};
using IdentitySet = std::unordered_set<Identity, IdentityHash>;

// The files a run moved: every step carried out (an interrupted run may have done any of them).
IdentitySet MovedFiles(const RunRecord& record) {
    // One flag per step saves a search in NotDone for each step. The indexes come from the
    // journal, so one beyond the steps is ignored instead of written past the end.
    std::vector<bool> notDone(record.Steps.size(), false);
    for (uint64_t i : record.NotDone)
        if (i < notDone.size()) notDone[i] = true;
    IdentitySet files;
    // A step whose two names are equal changes nothing and must not count as a move, or it would
    // raise a conflict where there is none. Movements are gathered rather than steps, because an
    // exchange moves the files of two rows.
    for (size_t i = 0; i < record.Steps.size(); ++i)
        if (!notDone[i] && record.Steps[i].From != record.Steps[i].To)
            ForEachMovement(record.Steps[i], [&](const StepMovement& move) {
                files.insert(Identity{move.Dev, move.Ino});
            });
    return files;
}

// Copies the steps in their order without those in NotDone: of steps 0, 1 and 2 with NotDone {1},
// steps 0 and 2 remain. The record stays whole, so it can be used on a const record from a list.
std::vector<MoveStep> DoneSteps(const RunRecord& record) {
    std::vector<bool> notDone(record.Steps.size(), false);
    for (uint64_t i : record.NotDone)
        if (i < notDone.size()) notDone[i] = true;
    std::vector<MoveStep> steps;
    steps.reserve(record.Steps.size());
    for (size_t i = 0; i < record.Steps.size(); ++i)
        if (!notDone[i]) steps.push_back(record.Steps[i]);
    return steps;
}

// The same, moved out of the record (which is left without steps).
std::vector<MoveStep> TakeDoneSteps(RunRecord& record) {
    std::vector<bool> notDone(record.Steps.size(), false);
    for (uint64_t i : record.NotDone)
        if (i < notDone.size()) notDone[i] = true;
    std::vector<MoveStep> steps;
    // The smaller of the two sizes is subtracted because the sizes are unsigned: 10 steps with 3
    // not done reserve 7, while a NotDone longer than the plan reserves 0 instead of wrapping to a
    // huge number.
    steps.reserve(record.Steps.size() - std::min(record.Steps.size(), record.NotDone.size()));
    for (size_t i = 0; i < record.Steps.size(); ++i)
        if (!notDone[i]) steps.push_back(std::move(record.Steps[i]));
    // The steps taken above are left with moved-from strings, so the whole list is emptied and
    // nobody can read them by mistake.
    record.Steps = {};
    return steps;
}

// Counts the rows of a replay and collects the pairs it moved.
void Tally(const std::vector<MoveStep>& steps, const PlannedMovesOutcome& outcome, ReplayReport& report) {
    // What the movements of one row add up to. Home and Final point at strings held elsewhere and
    // are read after the loop, so the steps must stay unchanged until the pairs are copied into
    // the report.
    struct Row {
        const std::string* Home = nullptr;  // before its first step
        const std::string* Final = nullptr; // after its last
        bool AllDone = true;
        bool AnyMoved = false;
        std::string Reason;
    };
    std::unordered_map<uint32_t, Row> rows;
    // The map has no useful order. This list keeps the rows as they first appear in the steps, so
    // pairs and reasons come out in plan order.
    std::vector<uint32_t> order;
    for (size_t i = 0; i < steps.size(); ++i) {
        ForEachMovement(steps[i], [&](const StepMovement& move) {
            auto [it, inserted] = rows.try_emplace(move.Row);
            Row& row = it->second;
            if (inserted) {
                row.Home = move.From;
                order.push_back(move.Row);
            }
            // Overwritten by each movement, so the last one stands: a row going a to tmp to b ends
            // as the single pair a, b.
            row.Final = move.To;
            // One step not done makes the whole row a failure. The first reason found is kept;
            // steps that failed only because their group did may have none.
            if (!StepDone(outcome.Steps[i])) {
                row.AllDone = false;
                if (auto reason = outcome.Reasons.find(i);
                    reason != outcome.Reasons.end() && row.Reason.empty())
                    row.Reason = reason->second;
            }
            // Separates a row this replay moved from one whose steps were all found done already.
            if (outcome.Steps[i] == StepState::Moved) row.AnyMoved = true;
        });
    }
    for (uint32_t r : order) {
        const Row& row = rows[r];
        auto stray = outcome.Strays.find(r);
        // A row with a stray has its file at neither end of its path, so it counts as failed even
        // when each of its steps is marked done.
        if (row.AllDone && stray == outcome.Strays.end()) {
            if (row.AnyMoved) {
                ++report.Moved;
                report.Pairs.push_back(RenamedPair{*row.Home, *row.Final});
            } else {
                ++report.AlreadyThere;
            }
            continue;
        }
        ++report.Failed;
        // Every failed row is counted, but only the first ones are explained: 25 failures give
        // Failed 25 and 20 reasons.
        if (report.Reasons.size() < kShownReasons) {
            std::string reason = row.Reason.empty() ? *row.Home + ": not turned back" : row.Reason;
            if (stray != outcome.Strays.end()) reason += " (the file is now at " + stray->second + ")";
            report.Reasons.push_back(std::move(reason));
        }
    }
}

} // namespace

// With no folder given, the private state folder serves. A given folder is made when `create` is
// set and it does not exist; one that exists must be a real folder, owned by this user, closed to
// others and writable, and is refused rather than altered.
Result<std::string> JournalFolder(const std::string& given, bool create) {
    if (given.empty()) {
        Result<std::string> folder = StateFolder();
        if (!folder)
            return Fail(folder.error().Code,
                        "no private state folder for the rename journal: " + folder.error().Message);
        return folder;
    }
    std::string path = given;
    // A relative path is made absolute, so that it still leads to the same folder if the working
    // directory changes later. If the working directory cannot be read, the path stays relative.
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    // With a trailing slash lstat would follow a link and report the folder behind it, and the
    // link test below would not see the link. The size test keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return Fail(errno, given + ": " + std::strerror(errno));
        // Looking at the history must not leave a new folder behind, so callers that only read
        // pass `create` as false and get ENOENT.
        if (!create) return Fail(ENOENT, "no rename journal in " + given);
        // Made here, so made private.
        return PrivateFolder(path);
    }
    // A folder the user gave is never changed: it may be one that others rely on (/tmp).
    if (S_ISLNK(st.st_mode))
        return Fail(ELOOP, "the journal folder " + given + " is a link; give the folder itself");
    if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR, "the journal folder " + given + " is not a folder");
    if (st.st_uid != geteuid())
        return Fail(EPERM,
                    "the journal folder " + given + " belongs to another user; give a folder of your own");
    // Any permission bit for group or others is refused: 0750 & 077 leaves 050 and fails, 0700
    // leaves 0 and passes.
    if ((st.st_mode & 077) != 0) {
        // The mode is masked to 07777, which prints as four octal digits and a terminator, so
        // eight characters suffice.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return Fail(EPERM, "the journal folder " + given + " is open to other users (mode " + mode +
                               "); give a private folder (chmod 700) or a new one, which is made private");
    }
    // Ownership and privacy do not make a folder usable: one with mode 0500 passes the tests above
    // and is caught here, since making files in it needs both write and search permission.
    if (access(path.c_str(), W_OK | X_OK) != 0) return Fail(errno, given + ": " + std::strerror(errno));
    return path + "/";
}

// A setting below 1 counts as 1. Without that a negative value would turn into a huge unsigned
// number, and with 0 no run would be kept to undo.
size_t HistorySize(const std::string& settingsFile) {
    const SettingsFile settings(settingsFile);
    const int size = settings.Read(settings::kHistorySize);
    return size < 1 ? 1 : static_cast<size_t>(size);
}

Result<void> NoInterruptedRun(const std::string& folder) {
    std::vector<RunRecord> runs = FindInterruptedRuns(folder);
    // The predicate acts as well as tests: a run without a plan is closed by RecoverRun and
    // dropped from the list. If closing fails the run stays listed and blocks like one that was
    // interrupted midway.
    std::erase_if(runs, [&](const RunRecord& run) {
        // Moved nothing: closed, so that it stands in nobody's way.
        return !run.Planned && RecoverRun(folder, run.Id, false).has_value();
    });
    if (runs.empty()) return {};
    return Fail(kInterruptedRunCode, "run #" + std::to_string(runs.back().Id) +
                                         " was interrupted; finish it or roll it back first");
}

// Writes the header but no plan. Until WritePlan has succeeded the journal stands for a run that
// moved nothing, and recovery treats it so.
Result<RunJournal> StartRunJournal(const std::string& folder, RunKind kind, uint64_t of, uint64_t rows,
                                   const std::string& shownFolder) {
    RunHeader header;
    header.Kind = kind;
    header.Time = std::time(nullptr);
    header.Of = of;
    header.Rows = rows;
    header.Folder = shownFolder;
    return RunJournal::Create(folder, header);
}

// Answers an empty string when nothing stands in the way. Files are compared by identity, not by
// name: if run 3 renamed a to b and run 5 renamed b to c, asking about run 3 reports that run 5
// renamed b. A journal that cannot be read is also reported as an obstacle, since its files are
// unknown.
std::string LaterRunConflict(const std::string& folder, uint64_t id) {
    Result<RunRecord> run = ReadRunJournal(RunJournalPath(folder, id));
    if (!run) return run.error().Message;
    const IdentitySet files = MovedFiles(*run);
    for (const RunRecord& later : ListRunJournals(folder, true)) {
        if (later.Id <= id) continue;
        // An undo or redo that turned nothing back renamed nothing afterwards.
        if (later.Header.Kind != RunKind::Rename && !TurnsBack(later)) continue;
        for (const MoveStep& step : DoneSteps(later)) {
            if (step.From == step.To) continue;
            // Holds the first movement that touches one of the files; later movements of the same
            // step do not replace it. The message is built inside the loop, while the step it
            // points into still exists.
            const std::string* renamed = nullptr;
            ForEachMovement(step, [&](const StepMovement& move) {
                if (!renamed && files.contains(Identity{move.Dev, move.Ino})) renamed = move.From;
            });
            if (!renamed) continue;
            return "run #" + std::to_string(later.Id) + " (" + RunKindText(later) + ", " +
                   RunTimeText(later.Header.Time) + ") renamed " + *renamed + " afterwards";
        }
    }
    return {};
}

// The refusals come first, then the locks, then the journal with its plan; no file moves before
// WritePlan has succeeded. A failure up to that point is returned as an error, while files that
// cannot be moved afterwards are counted in the report.
Result<ReplayReport> UndoRun(const std::string& folder, uint64_t id, RunKind kind,
                             const ProgressFunction& progress) {
    const std::string path = RunJournalPath(folder, id);
    Result<RunRecord> run = ReadRunJournal(path, true, true);
    if (!run)
        return Fail(run.error().Code,
                    "run #" + std::to_string(id) + " cannot be turned back: " + run.error().Message);
    if (!run->Damage.empty())
        return Fail(EINVAL, "run #" + std::to_string(id) +
                                " cannot be turned back: its journal is damaged (" + run->Damage + ")");
    // An unfinished journal has two meanings: another process still holds it, and waiting helps,
    // or its process is gone, and the run must be recovered. The error codes keep them apart.
    if (!run->Complete) {
        if (RunJournalInUse(path))
            return Fail(EBUSY, "run #" + std::to_string(id) + " is under way in another process");
        return Fail(EAGAIN, "run #" + std::to_string(id) + " was interrupted; recover it first");
    }
    if (std::string conflict = LaterRunConflict(folder, id); !conflict.empty())
        return Fail(EBUSY, "cannot turn back run #" + std::to_string(id) + ": " + conflict);

    // A million steps are a few hundred megabytes: the record's own go as soon as they are taken.
    std::vector<MoveStep> steps;
    {
        // ReversedSteps makes a second copy, so `done` sits in a block of its own and is freed
        // before the locks and the journal are dealt with.
        std::vector<MoveStep> done = TakeDoneSteps(*run);
        steps = ReversedSteps(done);
    }
    std::vector<std::string> folders;
    {
        // The views point into the strings of `steps`, so the set lives in a block that ends
        // before anything else uses them. A folder keeps its final slash: "/a/b/x" gives "/a/b/",
        // and many files of one folder give one entry.
        std::unordered_set<std::string_view> seen;
        for (const MoveStep& step : steps) {
            const std::string_view from = step.From;
            const std::string_view stepFolder = from.substr(0, from.rfind('/') + 1);
            if (seen.insert(stepFolder).second) folders.emplace_back(stepFolder);
        }
    }
    // Held in a local until the function returns, so the locks outlast the moves and the journal's
    // End.
    Result<RunLocks> locks = RunLocks::Take(folder, folders);
    if (!locks) return std::unexpected(locks.error());
    Result<RunJournal> journal = StartRunJournal(folder, kind, id, run->Header.Rows, run->Header.Folder);
    if (!journal) return std::unexpected(journal.error());
    if (auto written = journal->WritePlan(steps); !written) {
        // Nothing moved: the journal is of no use.
        unlink(journal->Path().c_str());
        return std::unexpected(written.error());
    }
    // Replay counts a file already at its target as done instead of failing it. The journal is
    // marked before the caller hears of the progress.
    PlannedMovesOutcome outcome = CarryOutPlannedMoves(steps, IdentityCheck::Replay, [&](size_t done) {
        journal->Mark(done);
        if (progress) progress(done, steps.size());
    });
    ReplayReport report;
    report.JournalId = journal->Id();
    report.Of = id;
    report.Kind = kind;
    Tally(steps, outcome, report);
    // These indexes refer to the reversed plan written to the new journal, not to the steps of the
    // run being turned back.
    std::vector<uint64_t> notDone;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!StepDone(outcome.Steps[i])) notDone.push_back(i);
    // The files have moved by now, so a journal that cannot be ended does not turn the result into
    // an error; the report carries the error beside the counts.
    if (auto ended = journal->End(RunEnd::Done, notDone, outcome.Strays); !ended)
        report.JournalError = ended.error();
    return report;
}

// Turning back an undo is a redo; turning back a rename or a redo is an undo. If run 4 undid run
// 3, turning back run 4 is recorded as a redo of kind with Of set to 4.
RunKind ReplayKindOf(const RunRecord& record) {
    return record.Header.Kind == RunKind::Undo ? RunKind::Redo : RunKind::Undo;
}

// An interrupted undo or redo that concerns this run is finished first and is then the whole
// answer. Otherwise any interrupted run left with a plan blocks the call, because its files may
// stand between two names.
Result<ReplayReport> UndoHistoryRun(const HistoryPlace& place, uint64_t id,
                                    const ProgressFunction& progress) {
    Result<std::string> folder = JournalFolder(place.Folder, false);
    if (!folder) return std::unexpected(folder.error());
    // Repeating an interrupted undo (or redo) finishes it.
    for (const RunRecord& interrupted : FindInterruptedRuns(*folder)) {
        // An interrupted rename is left alone here, since the user must choose between finishing
        // it and rolling it back. A replay without a plan moved nothing and is closed by
        // NoInterruptedRun below.
        if (interrupted.Header.Kind == RunKind::Rename || !interrupted.Planned) continue;
        // The id may name either side: when run 7, an undo of run 5, was interrupted, asking for 5
        // or for 7 finishes run 7.
        if (interrupted.Id != id && interrupted.Header.Of != id) continue;
        Result<ReplayReport> report = RecoverRun(*folder, interrupted.Id, true);
        if (!report) return report;
        // RecoverRun reports the recovered run itself in Of. Here Of must name the run that was
        // turned back, as it does after UndoRun: 5 in the example above, not 7.
        report->JournalId = interrupted.Id;
        report->Of = interrupted.Header.Of;
        report->Kind = interrupted.Header.Kind;
        report->FinishedInterrupted = true;
        // RecoverRun tells no progress, so the caller hears once that all is done.
        if (progress) progress(interrupted.Steps.size(), interrupted.Steps.size());
        PruneRunJournals(*folder, place.Keep);
        return report;
    }
    if (Result<void> free = NoInterruptedRun(*folder); !free) return std::unexpected(free.error());
    // This reading serves to learn the kind; UndoRun reads the journal again and makes its own
    // checks.
    Result<RunRecord> run = ReadRunJournal(RunJournalPath(*folder, id), false, true);
    if (!run)
        return Fail(run.error().Code,
                    "run #" + std::to_string(id) + " cannot be turned back: " + run.error().Message);
    Result<ReplayReport> report = UndoRun(*folder, id, ReplayKindOf(*run), progress);
    // Old journals are dropped only after success, once the run's own journal has been read and is
    // no longer needed.
    if (report) PruneRunJournals(*folder, place.Keep);
    return report;
}

std::vector<RunRecord> FindInterruptedRuns(const std::string& folder) {
    std::vector<RunRecord> runs;
    // Most runs are complete: only the others' plans are read.
    for (RunRecord& record : ListRunJournals(folder, false)) {
        // A run in use is under way, not interrupted, and an unusable one has no plan to go by.
        if (record.Complete || record.Unusable() || RunJournalInUse(record.Path)) continue;
        if (!record.Planned) {
            runs.push_back(std::move(record));
            continue;
        }
        Result<RunRecord> whole = ReadRunJournal(record.Path, true, true);
        // The second reading is judged anew: the run may have ended since it was listed, or its
        // plan may prove unusable once it is read in full.
        if (whole && !whole->Complete && !whole->Unusable()) runs.push_back(std::move(*whole));
    }
    return runs;
}

std::vector<RunRecord> FindUnusableRuns(const std::string& folder) {
    std::vector<RunRecord> runs = ListRunJournals(folder, false);
    std::erase_if(runs, [](const RunRecord& run) { return !run.Unusable(); });
    return runs;
}

// Looks at the disk and moves nothing. The movements are collected by row, because a row may take
// several steps and only its first source and last target are its two ends.
RecoveryState InspectInterruptedRun(const RunRecord& record) {
    RecoveryState state;
    std::unordered_map<uint32_t, std::vector<StepMovement>> rows;
    std::vector<uint32_t> order;
    for (const MoveStep& step : record.Steps) {
        ForEachMovement(step, [&](const StepMovement& move) {
            auto [it, inserted] = rows.try_emplace(move.Row);
            if (inserted) order.push_back(move.Row);
            it->second.push_back(move);
        });
    }
    // The name alone is not enough: another file may have taken it since, so device and inode must
    // match too.
    auto holds = [](const std::string* path, const StepMovement& move) {
        PathStat stat = StatPath(*path);
        return stat.Exists && stat.Dev == move.Dev && stat.Ino == move.Ino;
    };
    for (uint32_t r : order) {
        const std::vector<StepMovement>& moves = rows[r];
        // Each row falls into exactly one count, tested from the end backwards. For a row going a
        // to tmp to b, the file at b is AtEnd, at a AtStart, at tmp Between, and anywhere else
        // Missing.
        ++state.Rows;
        if (holds(moves.back().To, moves.back()))
            ++state.AtEnd;
        else if (holds(moves.front().From, moves.front()))
            ++state.AtStart;
        else if (std::any_of(moves.begin(), moves.end(),
                             [&](const StepMovement& m) { return holds(m.To, m); }))
            ++state.Between;
        else
            ++state.Missing;
    }
    return state;
}

// Carries out the whole plan, forwards to finish or reversed to roll back, without knowing how far
// the run came: the Replay check finds the steps already done. Unlike an undo it starts no new
// journal but ends the interrupted one.
Result<ReplayReport> RecoverRun(const std::string& folder, uint64_t id, bool finish) {
    const std::string path = RunJournalPath(folder, id);
    RunRecord read;
    Result<RunJournal> journal = RunJournal::Resume(path, &read);
    if (!journal) return std::unexpected(journal.error());
    ReplayReport report;
    report.JournalId = id;
    report.Of = id;
    report.Kind = read.Header.Kind;
    // Another process may have completed the run in the meantime; the empty report says nothing
    // was left to do.
    if (read.Complete) return report;
    if (!read.Planned) {
        // Nothing moves before the whole plan is on disk: without one, nothing moved. A journal
        // cut short before its header records nothing at all.
        report.NeverStarted = true;
        if (!read.HasHeader) {
            unlink(path.c_str());
            return report;
        }
        // Ended as rolled back with no steps listed. RunHistory looks at the missing plan before
        // the kind of end, so the run still shows as never started.
        if (auto ended = journal->End(RunEnd::RolledBack, {}, {}); !ended)
            report.JournalError = ended.error();
        return report;
    }
    Result<RunRecord> run = ReadRunJournal(path, true, true);
    if (!run) return std::unexpected(run.error());
    std::vector<std::string> froms;
    froms.reserve(run->Steps.size());
    for (const MoveStep& step : run->Steps)
        froms.push_back(step.From);
    Result<RunLocks> locks = RunLocks::Take(folder, FoldersOf(froms));
    if (!locks) return std::unexpected(locks.error());
    const size_t n = run->Steps.size();
    const std::vector<MoveStep> steps = finish ? run->Steps : ReversedSteps(run->Steps);
    PlannedMovesOutcome outcome = CarryOutPlannedMoves(steps, IdentityCheck::Replay);
    Tally(steps, outcome, report);
    std::vector<uint64_t> notDone;
    // Whatever the direction, the journal needs indexes of the run's own steps. Reversed step n -
    // 1 - i belongs to step i: with 3 steps, if only reversed step 0 failed, step 2 still stands
    // and NotDone becomes {0, 1}.
    for (size_t i = 0; i < n; ++i) {
        // In a roll-back, a step of the run stands where its reversed step could not be done.
        bool stands = finish ? StepDone(outcome.Steps[i]) : !StepDone(outcome.Steps[n - 1 - i]);
        if (!stands) notDone.push_back(i);
    }
    if (auto ended = journal->End(finish ? RunEnd::Finished : RunEnd::RolledBack, notDone, outcome.Strays);
        !ended)
        report.JournalError = ended.error();
    return report;
}

std::vector<RecoveryOutcome> RecoverInterruptedRuns(const std::string& folder, bool finish) {
    std::vector<RunRecord> runs = FindInterruptedRuns(folder);
    // A later run may have moved files on from where an earlier one left them, so rolling back
    // goes through the list from its end, while finishing keeps its order.
    if (!finish) std::reverse(runs.begin(), runs.end());
    std::vector<RecoveryOutcome> outcomes;
    // A run that cannot be recovered does not stop the others; its error is kept in its own
    // outcome.
    for (const RunRecord& run : runs)
        outcomes.push_back(RecoveryOutcome{run.Id, RecoverRun(folder, run.Id, finish)});
    return outcomes;
}

std::string RunKindText(const RunRecord& record) {
    switch (record.Header.Kind) {
    case RunKind::Rename:
        return "rename";
    case RunKind::Undo:
        return "undo of #" + std::to_string(record.Header.Of);
    case RunKind::Redo:
        return "redo (undo of #" + std::to_string(record.Header.Of) + ")";
    }
    // Reached only by a value outside the enumeration, which gives an empty text.
    return {};
}

std::string RunTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // The format needs 19 characters for a four-digit year. Should a time not fit, strftime
    // returns 0 and the text is empty.
    char buffer[32];
    size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

std::string RunKindText(const RunRecord& record, const TextLookup& text) {
    const std::string of = std::to_string(record.Header.Of);
    switch (record.Header.Kind) {
    case RunKind::Rename:
        return Text(text, texts::kRunKindRename);
    case RunKind::Undo:
        return FormatText(Text(text, texts::kRunKindUndo), {of});
    case RunKind::Redo:
        return FormatText(Text(text, texts::kRunKindRedo), {of});
    }
    return {};
}

// Words the state from Status through the language lookup, beside the English State that
// RunHistory fills in. A new RunState value needs its text in both places.
std::string RunStateText(const HistoryEntry& entry, const TextLookup& text) {
    std::string state;
    switch (entry.Status) {
    case RunState::UnderWay:
        state = Text(text, texts::kRunUnderWay);
        break;
    case RunState::Interrupted:
        state = Text(text, texts::kRunInterrupted);
        break;
    case RunState::Done:
        // The number of failures both picks the plural form and is put into it. An empty lookup is
        // replaced by BuiltInText for that choice.
        state = entry.Record.NotDone.empty()
                    ? Text(text, texts::kRunDone)
                    : FormatText(PluralText(text ? text : BuiltInText, texts::kRunDoneWithFailures,
                                            entry.Record.NotDone.size()),
                                 {std::to_string(entry.Record.NotDone.size())});
        break;
    case RunState::Finished:
        state = Text(text, texts::kRunFinished);
        break;
    case RunState::RolledBack:
        state = Text(text, texts::kRunRolledBack);
        break;
    case RunState::Stopped:
        state = Text(text, texts::kRunStopped);
        break;
    case RunState::NeverStarted:
        state = Text(text, texts::kRunNeverStarted);
        break;
    case RunState::Damaged:
        // The reason is the program's own words, as on the command line.
        state = FormatText(Text(text, texts::kRunDamaged), {entry.Record.Damage});
        break;
    }
    // Zero means that no later run turned this one back.
    if (entry.TurnedBackBy != 0)
        state += FormatText(Text(text, texts::kRunTurnedBack), {std::to_string(entry.TurnedBackBy)});
    return state;
}

// Tells whether a replay had an effect: it must have ended without being rolled back, and at least
// one step must be done. Of 5 steps, 4 not done counts and 5 not done does not; a plan of no steps
// counts. The kind is not looked at here, so callers test it themselves.
bool TurnsBack(const RunRecord& replay) {
    if (!replay.Complete || !replay.Planned || replay.End == RunEnd::RolledBack || !replay.Damage.empty())
        return false;
    return replay.StepCount == 0 || replay.NotDone.size() < replay.StepCount;
}

// Expects the latest run last and answers 0 when there is none. After rename 3 and its undo 4 the
// answer is 4, which makes the next step a redo; had 4 turned nothing back, it would be 3. A
// damaged or interrupted run is not skipped, so an older run is not undone behind its back.
uint64_t LatestRunToTurnBack(const std::vector<HistoryEntry>& entries) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const RunRecord& record = entry->Record;
        const bool replay = record.HasHeader && record.Header.Kind != RunKind::Rename;
        // An undo that turned nothing back leaves its run to be undone again; a run closed before
        // it moved anything has nothing to turn back.
        if (entry->Status == RunState::NeverStarted) continue;
        if (replay && record.Complete && record.Damage.empty() && !TurnsBack(record)) continue;
        return record.Id;
    }
    return 0;
}

// Works in two passes: the first gives each run its own state, the second needs the full list to
// link each replay to the run it turned back.
std::vector<HistoryEntry> RunHistory(const std::string& folder) {
    std::vector<HistoryEntry> entries;
    for (RunRecord& record : ListRunJournals(folder)) {
        HistoryEntry entry;
        // The order of the tests matters: a record's end means something only when the record is
        // usable, complete and has a plan.
        if (record.Unusable()) {
            entry.Status = RunState::Damaged;
            entry.State = "damaged: " + record.Damage;
        } else if (!record.Complete) {
            const bool underWay = RunJournalInUse(record.Path);
            entry.Status = underWay         ? RunState::UnderWay
                           : record.Planned ? RunState::Interrupted
                                            : RunState::NeverStarted;
            entry.State = underWay         ? "under way"
                          : record.Planned ? "interrupted"
                                           : "interrupted before any file moved";
            if (!underWay && !record.Damage.empty())
                entry.State += " (its journal is damaged after the plan: " + record.Damage + ")";
        } else if (!record.Planned) {
            entry.Status = RunState::NeverStarted;
            entry.State = "interrupted before any file moved";
        } else {
            switch (record.End) {
            case RunEnd::Done:
                entry.Status = RunState::Done;
                entry.State = record.NotDone.empty()
                                  ? "done"
                                  : "done, " + std::to_string(record.NotDone.size()) + " moves failed";
                break;
            case RunEnd::Finished:
                entry.Status = RunState::Finished;
                entry.State = "finished after an interruption";
                break;
            case RunEnd::RolledBack:
                entry.Status = RunState::RolledBack;
                entry.State = "rolled back after an interruption";
                break;
            case RunEnd::Stopped:
                entry.Status = RunState::Stopped;
                entry.State = "stopped by the user";
                break;
            }
        }
        // Moved last, because the state above is read from the record.
        entry.Record = std::move(record);
        entries.push_back(std::move(entry));
    }
    for (const HistoryEntry& later : entries) {
        if (later.Record.Header.Kind == RunKind::Rename || !TurnsBack(later.Record)) continue;
        // If several replays name the same run, State lists each of them and TurnedBackBy keeps
        // the last.
        for (HistoryEntry& entry : entries)
            if (entry.Record.Id == later.Record.Header.Of) {
                entry.State += ", turned back by #" + std::to_string(later.Record.Id);
                entry.TurnedBackBy = later.Record.Id;
            }
    }
    return entries;
}

std::string UndoMessage(size_t failed, const TextLookup& text) {
    if (failed == 0) return Text(text, texts::kCancelSucceed);
    return FormatText(PluralText(text ? text : BuiltInText, texts::kUndoFailed, failed),
                      {std::to_string(failed)});
}

} // namespace norvanta
