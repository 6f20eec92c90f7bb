#pragma once

#include "base/progress.h"
#include "base/result.h"
#include "base/text_lookup.h"
#include "filelist/file_list.h"
#include "journal/planned_moves.h"
#include "journal/run_journal.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace norvanta {

inline constexpr size_t kDefaultHistorySize = 20;

// Where a front end keeps the journals of its runs.
struct HistoryPlace {
    std::string Folder; // a folder given by the user; empty: the user's private state folder
    size_t Keep = kDefaultHistorySize;
};

// The folder of the run journals (ending with "/"): `given`, or the user's private state folder
// when it is empty. With `create` it is made (private) when missing; otherwise a missing folder is
// an error, as there is no run to look at.
Result<std::string> JournalFolder(const std::string& given, bool create);

// The number of runs the history keeps: "HistorySize" of that settings file, at least one.
size_t HistorySize(const std::string& settingsFile);

// The error code of a refusal because an interrupted run waits to be finished or rolled back.
inline constexpr int kInterruptedRunCode = EAGAIN;
// Nothing may move in a folder of journals while a run there was interrupted: its files may stand
// anywhere between their old and new names. Refused with kInterruptedRunCode.
Result<void> NoInterruptedRun(const std::string& folder);

// The journal of a new run in the history folder (which ends with "/"); `shownFolder` is what the
// history shows as the run's folder.
Result<RunJournal> StartRunJournal(const std::string& folder, RunKind kind, uint64_t of, uint64_t rows,
                                   const std::string& shownFolder);

// What a replay of journalled steps (undo, redo, recovery) did, counted by row.
struct ReplayReport {
    uint64_t JournalId = 0; // the journal of the replay (undo and redo), or the one recovered
    uint64_t Of = 0;        // the run turned back or recovered
    RunKind Kind = RunKind::Undo;
    size_t Moved = 0;        // rows whose file was moved now
    size_t AlreadyThere = 0; // rows whose file was already where the replay puts it
    size_t Failed = 0;
    std::vector<std::string> Reasons;  // why rows failed (the first few)
    std::vector<RenamedPair> Pairs;    // (where the file was, where it is now) of each row moved
    std::optional<Error> JournalError; // the end record could not be written
};

// Turns run `id` back as a journalled run of its own, safe to repeat: a file is moved only if it
// is the very file (device and inode) the run moved, and a file already back is left alone.
// `kind` is Undo, or Redo when `id` is itself an undo. Refused: an unfinished run, and (unless it
// is the latest) a run whose files a later run renamed again.
Result<ReplayReport> UndoRun(const std::string& folder, uint64_t id, RunKind kind,
                             const ProgressFunction& progress = {});

// What turning back a run is: a redo when the run was itself an undo, else an undo.
RunKind ReplayKindOf(const RunRecord& record);

// Turns back run `id` of the history (UndoRun, of the kind ReplayKindOf gives) and keeps only the
// newest runs. Refused as UndoRun refuses, and while an interrupted run waits.
Result<ReplayReport> UndoHistoryRun(const HistoryPlace& place, uint64_t id,
                                    const ProgressFunction& progress = {});

// Why run `id` cannot be undone because a later run renamed some of the same files; empty when
// nothing later touched them.
std::string LaterRunConflict(const std::string& folder, uint64_t id);

// Interrupted runs (no end record, no process carrying them out), oldest first, with their steps.
std::vector<RunRecord> FindInterruptedRuns(const std::string& folder);

// Where the files of an interrupted run are now, by row.
struct RecoveryState {
    size_t Rows = 0;
    size_t AtStart = 0; // under the name they had before the run
    size_t AtEnd = 0;   // under their planned name
    size_t Between = 0; // under a temporary name, or halfway through a chain
    size_t Missing = 0;
};
RecoveryState InspectInterruptedRun(const RunRecord& record);

// Brings an interrupted run to an end: every file to its planned name (`finish`) or back to the
// name it had before. Safe to repeat after any interruption of its own.
Result<ReplayReport> RecoverRun(const std::string& folder, uint64_t id, bool finish);

// Every interrupted run of the folder brought to an end (RecoverRun), each in the order the runs
// happened: finished oldest first, rolled back newest first.
struct RecoveryOutcome {
    uint64_t Id = 0;
    Result<ReplayReport> Report;
};
std::vector<RecoveryOutcome> RecoverInterruptedRuns(const std::string& folder, bool finish);

enum class RunState : uint8_t { UnderWay, Interrupted, Done, Finished, RolledBack };

// One line of the history.
struct HistoryEntry {
    RunRecord Record; // without steps
    RunState Status = RunState::Done;
    uint64_t TurnedBackBy = 0; // the last undo or redo that turned this run back
    std::string State;         // in English: "done", "interrupted", "done, turned back by #12" ...
};
std::vector<HistoryEntry> RunHistory(const std::string& folder);
// In English: "rename", "undo of #3", "redo (undo of #4)".
std::string RunKindText(const RunRecord& record);

// The status-bar text after an undo: "CancelSucceed", or "UndoFailed" with the count of failed
// rows.
std::string UndoMessage(size_t failed, const TextLookup& text = BuiltInText);

// A run's time, local: "2026-12-15 18:47:36".
std::string RunTimeText(std::time_t when);

// The same two in the user's language, for the window.
std::string RunKindText(const RunRecord& record, const TextLookup& text);
std::string RunStateText(const HistoryEntry& entry, const TextLookup& text);

} // namespace norvanta
