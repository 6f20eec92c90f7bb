#include "journal/run_history.h"

#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace norvanta {

namespace {

constexpr size_t kShownReasons = 20;

std::string Text(const TextLookup& text, const TextKey& key) {
    return text ? text(key.Key, key.Default) : std::string(key.Default);
}

struct Identity {
    uint64_t Dev;
    uint64_t Ino;
    bool operator==(const Identity&) const = default;
};
struct IdentityHash {
    size_t operator()(const Identity& id) const { return std::hash<uint64_t>()(id.Ino ^ (id.Dev << 40)); }
};
using IdentitySet = std::unordered_set<Identity, IdentityHash>;

// The files a run moved: every step carried out (an interrupted run may have done any of them).
IdentitySet MovedFiles(const RunRecord& record) {
    std::vector<bool> notDone(record.Steps.size(), false);
    for (uint64_t i : record.NotDone)
        if (i < notDone.size()) notDone[i] = true;
    IdentitySet files;
    for (size_t i = 0; i < record.Steps.size(); ++i)
        if (!notDone[i] && record.Steps[i].From != record.Steps[i].To)
            files.insert(Identity{record.Steps[i].Dev, record.Steps[i].Ino});
    return files;
}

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

// Counts the rows of a replay and collects the pairs it moved.
void Tally(const std::vector<MoveStep>& steps, const PlannedMovesOutcome& outcome, ReplayReport& report) {
    struct Row {
        const MoveStep* First = nullptr;
        const MoveStep* Last = nullptr;
        bool AllDone = true;
        bool AnyMoved = false;
        std::string Reason;
    };
    std::unordered_map<uint32_t, Row> rows;
    std::vector<uint32_t> order;
    for (size_t i = 0; i < steps.size(); ++i) {
        auto [it, inserted] = rows.try_emplace(steps[i].Row);
        Row& row = it->second;
        if (inserted) {
            row.First = &steps[i];
            order.push_back(steps[i].Row);
        }
        row.Last = &steps[i];
        if (!StepDone(outcome.Steps[i])) {
            row.AllDone = false;
            if (auto reason = outcome.Reasons.find(i); reason != outcome.Reasons.end() && row.Reason.empty())
                row.Reason = reason->second;
        }
        if (outcome.Steps[i] == StepState::Moved) row.AnyMoved = true;
    }
    for (uint32_t r : order) {
        const Row& row = rows[r];
        auto stray = outcome.Strays.find(r);
        if (row.AllDone && stray == outcome.Strays.end()) {
            if (row.AnyMoved) {
                ++report.Moved;
                report.Pairs.push_back(RenamedPair{row.First->From, row.Last->To});
            } else {
                ++report.AlreadyThere;
            }
            continue;
        }
        ++report.Failed;
        if (report.Reasons.size() < kShownReasons) {
            std::string reason = row.Reason.empty() ? row.First->From + ": not turned back" : row.Reason;
            if (stray != outcome.Strays.end()) reason += " (the file is now at " + stray->second + ")";
            report.Reasons.push_back(std::move(reason));
        }
    }
}

} // namespace

Result<std::string> JournalFolder(const std::string& given, bool create) {
    if (given.empty()) {
        Result<std::string> folder = StateFolder();
        if (!folder)
            return Fail(folder.error().Code,
                        "no private state folder for the rename journal: " + folder.error().Message);
        return folder;
    }
    std::string path = given;
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    if (!create) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Fail(ENOENT, "no rename journal in " + given);
    }
    return PrivateFolder(path);
}

size_t HistorySize(const std::string& settingsFile) {
    const SettingsFile settings(settingsFile);
    const int size = settings.Read(settings::kHistorySize);
    return size < 1 ? 1 : static_cast<size_t>(size);
}

Result<void> NoInterruptedRun(const std::string& folder) {
    std::vector<RunRecord> runs = FindInterruptedRuns(folder);
    if (runs.empty()) return {};
    return Fail(kInterruptedRunCode, "run #" + std::to_string(runs.back().Id) +
                                         " was interrupted; finish it or roll it back first");
}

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

std::string LaterRunConflict(const std::string& folder, uint64_t id) {
    Result<RunRecord> run = ReadRunJournal(RunJournalPath(folder, id));
    if (!run) return run.error().Message;
    const IdentitySet files = MovedFiles(*run);
    for (const RunRecord& later : ListRunJournals(folder, true)) {
        if (later.Id <= id) continue;
        for (const MoveStep& step : DoneSteps(later)) {
            if (step.From == step.To || !files.contains(Identity{step.Dev, step.Ino})) continue;
            return "run #" + std::to_string(later.Id) + " (" + RunKindText(later) + ", " +
                   RunTimeText(later.Header.Time) + ") renamed " + step.From + " afterwards";
        }
    }
    return {};
}

Result<ReplayReport> UndoRun(const std::string& folder, uint64_t id, RunKind kind,
                             const ProgressFunction& progress) {
    const std::string path = RunJournalPath(folder, id);
    Result<RunRecord> run = ReadRunJournal(path);
    if (!run) return std::unexpected(run.error());
    if (!run->Complete) {
        if (RunJournalInUse(path))
            return Fail(EBUSY, "run #" + std::to_string(id) + " is under way in another process");
        return Fail(EAGAIN, "run #" + std::to_string(id) + " was interrupted; recover it first");
    }
    if (std::string conflict = LaterRunConflict(folder, id); !conflict.empty())
        return Fail(EBUSY, "cannot turn back run #" + std::to_string(id) + ": " + conflict);

    const std::vector<MoveStep> steps = ReversedSteps(DoneSteps(*run));
    Result<RunJournal> journal = StartRunJournal(folder, kind, id, run->Header.Rows, run->Header.Folder);
    if (!journal) return std::unexpected(journal.error());
    if (auto written = journal->WritePlan(steps); !written) {
        // Nothing moved: the journal is of no use.
        unlink(journal->Path().c_str());
        return std::unexpected(written.error());
    }
    PlannedMovesOutcome outcome = CarryOutPlannedMoves(steps, true, [&](size_t done) {
        journal->Mark(done);
        if (progress) progress(done, steps.size());
    });
    ReplayReport report;
    report.JournalId = journal->Id();
    report.Of = id;
    report.Kind = kind;
    Tally(steps, outcome, report);
    std::vector<uint64_t> notDone;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!StepDone(outcome.Steps[i])) notDone.push_back(i);
    if (auto ended = journal->End(RunEnd::Done, notDone, outcome.Strays); !ended)
        report.JournalError = ended.error();
    return report;
}

RunKind ReplayKindOf(const RunRecord& record) {
    return record.Header.Kind == RunKind::Undo ? RunKind::Redo : RunKind::Undo;
}

Result<ReplayReport> UndoHistoryRun(const HistoryPlace& place, uint64_t id,
                                    const ProgressFunction& progress) {
    Result<std::string> folder = JournalFolder(place.Folder, false);
    if (!folder) return std::unexpected(folder.error());
    if (Result<void> free = NoInterruptedRun(*folder); !free) return std::unexpected(free.error());
    Result<RunRecord> run = ReadRunJournal(RunJournalPath(*folder, id), false);
    if (!run) return std::unexpected(run.error());
    Result<ReplayReport> report = UndoRun(*folder, id, ReplayKindOf(*run), progress);
    if (report) PruneRunJournals(*folder, place.Keep);
    return report;
}

std::vector<RunRecord> FindInterruptedRuns(const std::string& folder) {
    std::vector<RunRecord> runs;
    // Most runs are complete: only the others' plans are read.
    for (RunRecord& record : ListRunJournals(folder, false)) {
        if (record.Complete || RunJournalInUse(record.Path)) continue;
        Result<RunRecord> whole = ReadRunJournal(record.Path, true);
        if (whole && !whole->Complete) runs.push_back(std::move(*whole));
    }
    return runs;
}

RecoveryState InspectInterruptedRun(const RunRecord& record) {
    RecoveryState state;
    std::unordered_map<uint32_t, std::vector<const MoveStep*>> rows;
    std::vector<uint32_t> order;
    for (const MoveStep& step : record.Steps) {
        auto [it, inserted] = rows.try_emplace(step.Row);
        if (inserted) order.push_back(step.Row);
        it->second.push_back(&step);
    }
    auto holds = [](const std::string& path, const MoveStep& step) {
        PathStat stat = StatPath(path);
        return stat.Exists && stat.Dev == step.Dev && stat.Ino == step.Ino;
    };
    for (uint32_t r : order) {
        const std::vector<const MoveStep*>& steps = rows[r];
        ++state.Rows;
        if (holds(steps.back()->To, *steps.back()))
            ++state.AtEnd;
        else if (holds(steps.front()->From, *steps.front()))
            ++state.AtStart;
        else if (std::any_of(steps.begin(), steps.end(), [&](const MoveStep* s) { return holds(s->To, *s); }))
            ++state.Between;
        else
            ++state.Missing;
    }
    return state;
}

Result<ReplayReport> RecoverRun(const std::string& folder, uint64_t id, bool finish) {
    const std::string path = RunJournalPath(folder, id);
    Result<RunJournal> journal = RunJournal::Resume(path);
    if (!journal) return std::unexpected(journal.error());
    Result<RunRecord> run = ReadRunJournal(path);
    if (!run) return std::unexpected(run.error());
    ReplayReport report;
    report.JournalId = id;
    report.Of = id;
    report.Kind = run->Header.Kind;
    if (run->Complete) return report;
    const size_t n = run->Steps.size();
    // Nothing moves before the whole plan is on disk: without one, nothing moved.
    const std::vector<MoveStep> steps = finish ? run->Steps : ReversedSteps(run->Steps);
    PlannedMovesOutcome outcome = CarryOutPlannedMoves(steps, true);
    Tally(steps, outcome, report);
    std::vector<uint64_t> notDone;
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
    if (!finish) std::reverse(runs.begin(), runs.end());
    std::vector<RecoveryOutcome> outcomes;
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
    return {};
}

std::string RunTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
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
        state = entry.Record.NotDone.empty() ? Text(text, texts::kRunDone)
                                             : FormatText(Text(text, texts::kRunDoneWithFailures),
                                                          {std::to_string(entry.Record.NotDone.size())});
        break;
    case RunState::Finished:
        state = Text(text, texts::kRunFinished);
        break;
    case RunState::RolledBack:
        state = Text(text, texts::kRunRolledBack);
        break;
    }
    if (entry.TurnedBackBy != 0)
        state += FormatText(Text(text, texts::kRunTurnedBack), {std::to_string(entry.TurnedBackBy)});
    return state;
}

std::vector<HistoryEntry> RunHistory(const std::string& folder) {
    std::vector<HistoryEntry> entries;
    for (RunRecord& record : ListRunJournals(folder)) {
        HistoryEntry entry;
        if (!record.Complete) {
            const bool underWay = RunJournalInUse(record.Path);
            entry.Status = underWay ? RunState::UnderWay : RunState::Interrupted;
            entry.State = underWay         ? "under way"
                          : record.Planned ? "interrupted"
                                           : "interrupted before any file moved";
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
            }
        }
        entry.Record = std::move(record);
        entries.push_back(std::move(entry));
    }
    for (const HistoryEntry& later : entries) {
        if (later.Record.Header.Kind == RunKind::Rename || !later.Record.Complete) continue;
        for (HistoryEntry& entry : entries)
            if (entry.Record.Id == later.Record.Header.Of) {
                entry.State += ", turned back by #" + std::to_string(later.Record.Id);
                entry.TurnedBackBy = later.Record.Id;
            }
    }
    return entries;
}

std::string UndoMessage(size_t failed, const TextLookup& text) {
    const TextKey& key = failed == 0 ? texts::kCancelSucceed : texts::kUndoFailed;
    std::string message = text ? text(key.Key, key.Default) : std::string(key.Default);
    // The count goes where the translated text has "%d"; the text is never used as a format.
    if (size_t at = message.find("%d"); failed > 0 && at != std::string::npos)
        message.replace(at, 2, std::to_string(failed));
    return message;
}

} // namespace norvanta
