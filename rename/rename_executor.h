// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RunRename and its results: a run planned, journalled and carried out; status and summary texts
// and what happens after a run (RenameHost).

#include "base/result.h"
#include "base/text_lookup.h"
#include "filelist/file_list.h"
#include "rename/move_batch.h"
#include "rename/rename_row.h"
#include "rename/row_outcome.h"

#include <atomic>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvanta {

// The computed new name (name and extension, no folder) of a row: GetNewFileName for the row's
// path, index and check mark. A failed name (a script's failure, see FailedName) fails the row.
using NewNameFunction = std::function<std::string(size_t row, const std::string& path, bool checked)>;

struct RenameRunResult {
    std::vector<RowResult> Results;    // per row
    std::vector<RowOutcome> Outcomes;  // per row, with the reason of a failure
    std::vector<std::string> Statuses; // per row, the status column's text (with the reason)
    RenamedPairs RenamedList;          // per row: (old, new), or (old, old) when not renamed
    int Succeeded = 0;
    int Failed = 0; // Same counts here too
    int Unchanged = 0;
    int Missing = 0;     // NoExist rows
    std::string Summary; // the status-bar text after the run
    // The journal could not be written: before the plan was on disk nothing was renamed (the
    // summary is then this message); at the end, the renames stand but their record is incomplete.
    std::optional<Error> JournalError;
    bool RenamedNothing = false; // the journal failure (or a stop) came before the first move
    bool Stopped = false;        // stopped on request: the rows not reached keep their names
    bool Declined = false;       // the plan was not confirmed: nothing was renamed
    uint64_t JournalId = 0;      // the run's journal, when it has one
};

struct RenamePlan;

// What a front end that runs the rename on a thread of its own may ask of it.
struct RunControl {
    // Set from any thread: the run stops between two moves (while planning: before any move). The
    // journal ends as stopped and lists the moves not made, so an undo takes back exactly the rest.
    const std::atomic<bool>* Stop = nullptr;
    // Told on the run's thread each row whose file has reached its new name, as the moves go.
    std::function<void(size_t row)> RowMoved;
    // Asked on the run's thread once every row is decided, before anything is written or moved:
    // false ends the run there (Declined), with nothing renamed. The question a front end asks
    // about the rows that would fail is asked of the run's own plan.
    std::function<bool(const RenamePlan& plan)> Confirm;
};

// Renames the rows on disk (all checks first, then the moves, in an order where each target is
// free when its move happens) and reports every row's outcome in row order. Never replaces an
// existing file or folder.
//
// The whole run is planned first (every move in order, temporary names included, each file's
// device and inode), the plan is flushed to the journal, and only then do files move; if the plan
// cannot be written, nothing is renamed. `invalidRegex`: see DecideRenames.
RenameRunResult RunRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                          bool resolveClashes, RunJournal& journal, const TextLookup& text = BuiltInText,
                          const ProgressFunction& progress = {}, const std::string& invalidRegex = {},
                          const RunControl& control = {});

std::string RowStatusText(RowResult result, const TextLookup& text);
// The three counts, and the rows whose file was missing when there are any; a stopped run says so
// first.
std::string RenameSummary(int succeeded, int failed, int unchanged, const TextLookup& text, int missing = 0,
                          bool stopped = false);

// The settings read after a run; each counts as on only when its value is exactly 1.
struct PostRenameSettings {
    bool RefreshFileList = true;
    bool ResetOptionsAfterRename = true;
    bool ClearFileList = false;
    bool RecordLog = false;
};
// Reads them from section "Setting" of the settings file.
PostRenameSettings ReadPostRenameSettings(const std::string& settingsFile);

// What the window (or the command-line program) does around a run.
class RenameHost {
public:
    virtual ~RenameHost() = default;
    // The status bar's default text (the row count), shown before the run starts.
    virtual void ShowItemCount() {}
    virtual void ShowStatusText(const std::string& /*text*/) {}
    // Rows settled so far, out of all rows; for a progress bar on large runs.
    virtual void ShowProgress(size_t /*done*/, size_t /*total*/) {}
    // Saves the current options as the last-used profile (ExportOption).
    virtual void SaveLastOptions() {}
    // The post-rename settings, read after the options were saved: by default from the
    // settings file beside the program.
    virtual PostRenameSettings ReadSettings();
    virtual void SetUndoEnabled(bool /*enabled*/) {}
    // Arms the one timer; a later call replaces a pending one.
    virtual void StartTimer(DelayedAction /*action*/, int /*intervalMs*/) {}
    virtual void ResetRenameOption() {}
    virtual void UpdateListViewCount() {}
    // Whether the list is shown or used again once the run is over; when not, it is left as it
    // was rather than rebuilt around the files' new paths (a command that ends with the run).
    virtual bool KeepsListAfterRun() const { return true; }
    // The moment the run's log entry is stamped with.
    virtual std::time_t LogTime() { return std::time(nullptr); }
    // The run could not be recorded (journal or log): the message names the cause. The window
    // shows it in a message box, the command line on standard error.
    virtual void ShowError(const std::string& /*message*/) {}
};

// The steps after the moves: summary, options saved, settings read, undo enabled, log written,
// refresh / reset / clear. `logPath` is the rename log's path.
void FinishRename(const RenameRunResult& result, RenameHost& host, const std::string& logPath);

} // namespace norvanta
