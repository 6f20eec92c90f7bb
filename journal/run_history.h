// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The history of runs in the journal folder: undo, redo, recovery of interrupted runs and their
// texts; used by both front ends.

#include "base/progress.h"
#include "base/result.h"
#include "base/text_lookup.h"
#include "filelist/file_list.h"
#include "journal/planned_moves.h"
#include "journal/run_journal.h"
#include "journal/run_lock.h"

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
// when it is empty. With `create` a missing folder is made (private); otherwise a missing folder is
// an error, as there is no run to look at. A given folder that exists is never changed: one that
// others may enter, or that is not the user's own, is refused.
Result<std::string> JournalFolder(const std::string& given, bool create);

// The number of runs the history keeps: "HistorySize" of that settings file, at least one.
size_t HistorySize(const std::string& settingsFile);

// The error code of a refusal because an interrupted run waits to be finished or rolled back.
inline constexpr int kInterruptedRunCode = EAGAIN;
// Nothing may move in a folder of journals while a run there was interrupted: its files may stand
// anywhere between their old and new names. Refused with kInterruptedRunCode. Runs interrupted
// before their plan was whole on disk moved nothing: they are closed here, and do not stand in
// the way.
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
    bool NeverStarted = false;         // a recovered run whose plan never reached the disk: closed
    bool FinishedInterrupted = false;  // an undo or redo that finished one interrupted before
    // Whether any file came back (or already was back): an undo that moved none leaves its run
    // as it was, to be undone again.
    bool TurnedBack() const { return Moved + AlreadyThere > 0 || Failed == 0; }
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
// newest runs. An undo or redo of that run (or `id` itself being one) that was interrupted is
// finished instead: repeating an interrupted undo finishes it. Refused as UndoRun refuses, while
// another interrupted run waits, and while another run moves files in the same folders.
Result<ReplayReport> UndoHistoryRun(const HistoryPlace& place, uint64_t id,
                                    const ProgressFunction& progress = {});

// Why run `id` cannot be undone because a later run renamed some of the same files; empty when
// nothing later touched them.
std::string LaterRunConflict(const std::string& folder, uint64_t id);

// Interrupted runs (no end record, no process carrying them out), oldest first, with their steps;
// also those interrupted before their plan was on disk (no steps), which moved nothing.
// Journals too damaged to prove anything are not among them (the history shows them).
std::vector<RunRecord> FindInterruptedRuns(const std::string& folder);
// Journals of the folder that are damaged where nothing of their run can be proved.
std::vector<RunRecord> FindUnusableRuns(const std::string& folder);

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
// name it had before, each moved only when it is the very file the plan recorded. Safe to repeat
// after any interruption of its own. A run whose plan never reached the disk moved nothing: it is
// closed (NeverStarted) and nothing moves.
Result<ReplayReport> RecoverRun(const std::string& folder, uint64_t id, bool finish);

// Every interrupted run of the folder brought to an end (RecoverRun), each in the order the runs
// happened: finished oldest first, rolled back newest first.
struct RecoveryOutcome {
    uint64_t Id = 0;
    Result<ReplayReport> Report;
};
std::vector<RecoveryOutcome> RecoverInterruptedRuns(const std::string& folder, bool finish);

enum class RunState : uint8_t {
    UnderWay,
    Interrupted,
    Done,
    Finished,
    RolledBack,
    NeverStarted,
    Damaged,
    Stopped
};

// One line of the history.
struct HistoryEntry {
    RunRecord Record; // without steps
    RunState Status = RunState::Done;
    uint64_t TurnedBackBy = 0; // the last undo or redo that turned this run back
    std::string State;         // in English: "done", "interrupted", "done, turned back by #12" ...
};
std::vector<HistoryEntry> RunHistory(const std::string& folder);

// Whether an undo or redo turned its run back: it came to an end and moved at least one file back
// (or had none to move). One that moved nothing, or was rolled back, leaves its run as it was.
bool TurnsBack(const RunRecord& replay);
// The run a plain undo turns back: the newest one, passing over undos and redos that turned
// nothing back; 0 for none. A damaged or interrupted newest run is that run (and is refused or
// finished), never one before it.
uint64_t LatestRunToTurnBack(const std::vector<HistoryEntry>& entries);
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
