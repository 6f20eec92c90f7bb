// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_executor.h"

#include "config/plural_rules.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "journal/planned_moves.h"
#include "rename/plan_view.h"
#include "rename/rename_log.h"
#include "rename/rename_plan.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace norvanta {

namespace {

// Carries out a plan that is on disk, and settles the planned outcomes by what really happened:
// a row whose steps did not all happen failed with the errno of the step that failed (its own,
// else that of its group).
void CarryOutPlan(const std::vector<MoveStep>& steps, RenamePlan& plan, RunJournal& journal,
                  const ProgressFunction& progress, const RunControl& control, RenameRunResult& run) {
    const size_t rows = plan.Rows.size();
    // At least 1, because the progress callback divides by it. A plan may have no steps at all
    // when no row has to move.
    const size_t count = std::max<size_t>(steps.size(), 1);
    StepWatch watch;
    watch.Stop = control.Stop;
    std::vector<size_t> lastStepOfRow;
    if (control.RowMoved) {
        // A row has reached its new name when its last step is done (an exchange moves two rows).
        lastStepOfRow.assign(rows, SIZE_MAX);
        for (size_t i = 0; i < steps.size(); ++i)
            ForEachMovement(steps[i], [&](const StepMovement& move) {
                // Later steps overwrite earlier ones, so the index left is the row's last. A row
                // that moves in step 2 to a temporary name and in step 7 to its new one ends with
                // 7, and step 2 then settles without a call to RowMoved.
                if (move.Row < rows) lastStepOfRow[move.Row] = i;
            });
        watch.Settled = [&](size_t step, StepState state) {
            if (!StepDone(state)) return;
            ForEachMovement(steps[step], [&](const StepMovement& move) {
                if (move.Row < rows && lastStepOfRow[move.Row] == step) control.RowMoved(move.Row);
            });
        };
    }
    PlannedMovesOutcome done = CarryOutPlannedMoves(
        steps, IdentityCheck::Source,
        [&](size_t k) {
            journal.Mark(k);
            // Steps are scaled to rows, since temporary names can make more steps than rows: with
            // 10 rows and 15 steps, k = 6 reports 60 / 15 = 4 rows of 10.
            if (progress) progress(k * rows / count, rows);
        },
        watch);
    // The Settled callback reads this table by reference, so it may be emptied only now that the
    // moves are over.
    lastStepOfRow = {};
    // With no steps, or after a stop, the callback above need not have reached the full count, so
    // the total is reported here to complete the progress.
    if (progress && (steps.empty() || done.Stopped)) progress(rows, rows);
    run.Stopped = done.Stopped;
    std::vector<uint64_t> notDone;
    std::unordered_map<uint32_t, int> rowErrors;
    std::unordered_map<uint32_t, int> groupErrors;
    // Rows whose steps the stop left undone: they keep their names, as asked.
    std::vector<bool> notReached(done.Stopped ? rows : 0, false);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (StepDone(done.Steps[i])) continue;
        // Each step that is not done goes into the journal's list, whether it failed, was undone
        // or was never tried. The indexes are in ascending order.
        notDone.push_back(i);
        if (done.Steps[i] == StepState::Pending) {
            // notReached has room for the rows only after a stop; without one it is empty and must
            // not be indexed.
            if (done.Stopped)
                ForEachMovement(steps[i], [&](const StepMovement& move) {
                    if (move.Row < rows) notReached[move.Row] = true;
                });
            continue;
        }
        const auto error = done.Errors.find(i);
        // 0 means that no error is known for this step itself. The row then falls back on its
        // group's error, and at last on EIO.
        const int errorOfStep = error != done.Errors.end() ? error->second : 0;
        ForEachMovement(steps[i], [&](const StepMovement& move) {
            // The look-up adds the row even when the error is 0, which is what brings it into the
            // failure loop below. The first error that is not 0 stays; errors of later steps do
            // not replace it.
            int& rowError = rowErrors[move.Row];
            if (rowError == 0) rowError = errorOfStep;
        });
        // Group 0 means that the step belongs to no group. try_emplace keeps the first error of a
        // group, so a row whose own step has none reports what went wrong first.
        if (steps[i].Group != 0 && errorOfStep != 0) groupErrors.try_emplace(steps[i].Group, errorOfStep);
    }
    // These point at the strings inside the steps, so the steps must outlive them. For a row that
    // goes a to t to b, the first step sets the home to a and the last one leaves b as the final
    // name.
    std::vector<const std::string*> rowFinal(rows, nullptr);
    std::vector<const std::string*> rowHome(rows, nullptr);
    std::vector<uint32_t> rowGroup(rows, 0);
    for (const MoveStep& step : steps) {
        ForEachMovement(step, [&](const StepMovement& move) {
            rowFinal[move.Row] = move.To;
            if (!rowHome[move.Row]) rowHome[move.Row] = move.From;
            if (step.Group != 0) rowGroup[move.Row] = step.Group;
        });
    }
    const auto fail = [&](size_t row) {
        RowOutcome& outcome = plan.Rows[row];
        // This can add a row while the strays are gone through, which is harmless there. In the
        // loop over rowErrors the key already exists, so nothing is inserted and the iteration
        // stays valid.
        int error = rowErrors[static_cast<uint32_t>(row)];
        if (error == 0 && rowGroup[row] != 0) {
            auto group = groupErrors.find(rowGroup[row]);
            if (group != groupErrors.end()) error = group->second;
        }
        outcome.Result = RowResult::Failed;
        // This value is a marker and not an errno, so it becomes a reason of its own and the
        // outcome's error is cleared.
        if (error == kNotThePlannedFile) {
            outcome.Reason = RowReason::FileChanged;
            outcome.Error = 0;
            return;
        }
        outcome.Reason = RowReason::SystemError;
        outcome.Error = error != 0 ? error : EIO;
    };
    for (const auto& [row, where] : done.Strays) {
        // A file found at its final name counts as renamed. If a to t to b fails at the second
        // step, the file is at t: the row fails, and t is recorded as its place because it is
        // neither b nor a. A file found at a fails too, but needs no such record.
        if (!rowFinal[row] || where != *rowFinal[row]) {
            fail(row);
            if (!rowHome[row] || where != *rowHome[row]) plan.Strays.insert_or_assign(row, where);
        }
    }
    for (const auto& [row, error] : rowErrors) {
        // Strays were settled just above, one at its final name included, and must not be failed
        // here. Rows the planner already gave another result keep it.
        if (done.Strays.contains(row) || plan.Rows[row].Result != RowResult::Succeeded) continue;
        // Not a stray: the file is back under its own name.
        fail(row);
    }
    for (size_t row = 0; row < notReached.size(); ++row) {
        // This comes after both failure loops, so a row that failed before the stop keeps its
        // error and is not shown as merely unchanged.
        if (!notReached[row] || plan.Rows[row].Result != RowResult::Succeeded) continue;
        plan.Rows[row] = RowOutcome{RowResult::Unchanged, RowReason::Stopped, false, kNoOtherRow, 0};
    }
    // The files have moved by now, so a failure to close the journal is only reported beside the
    // results and changes no row's outcome.
    if (auto ended = journal.End(done.Stopped ? RunEnd::Stopped : RunEnd::Done, notDone, done.Strays); !ended)
        run.JournalError = ended.error();
}

} // namespace

std::string RowStatusText(RowResult result, const TextLookup& text) {
    switch (result) {
    case RowResult::Succeeded:
        return "\u221A " + Text(text, texts::kSucceed);
    case RowResult::Failed:
        return "x " + Text(text, texts::kFailed);
    case RowResult::Same:
        return "x " + Text(text, texts::kSame);
    case RowResult::Unchanged:
        return "- " + Text(text, texts::kUnchanged);
    case RowResult::NoExist:
        return "x " + Text(text, texts::kNoExist);
    }
    // Reached only by a value outside the enumeration; the status is then empty.
    return {};
}

std::string RenameSummary(int succeeded, int failed, int unchanged, const TextLookup& text, int missing,
                          bool stopped) {
    // Each count with the word in the form the language gives that count.
    const auto count = [&text](int n) {
        return std::to_string(n) + " " +
               PluralText(text ? text : BuiltInText, texts::kItem, static_cast<uint64_t>(n));
    };
    std::string summary = Text(text, stopped ? texts::kRenameStopped : texts::kCompleted) + ": " +
                          Text(text, texts::kSucceed) + " " + count(succeeded) + ", " +
                          Text(text, texts::kFailed) + " " + count(failed) + ", " +
                          Text(text, texts::kNoChange) + " " + count(unchanged);
    // Missing rows are named only when there are some: with 0 the summary ends after the unchanged
    // count.
    if (missing > 0) summary += ", " + Text(text, texts::kNoExist) + " " + count(missing);
    return summary;
}

RenameRunResult RunRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                          bool resolveClashes, RunJournal& journal, const TextLookup& lookup,
                          const ProgressFunction& progress, const std::string& invalidRegex,
                          const RunControl& control) {
    const size_t n = rows.size();
    const TextLookup text = LookupOnce(lookup);
    // The planner works over a view of the folders and records every step; the files move only
    // once that record is on disk.
    std::vector<MoveStep> steps;
    steps.reserve(n);
    RenamePlan plan;
    {
        // The view and the batch go once the steps are recorded: a million rows' tables.
        PlanView view(FolderWritableCheck(), true);
        MoveBatch batch(n, view);
        // This has to come before DecideRenames, so that the batch records its renames in steps.
        batch.PlanOnly(&steps);
        plan = DecideRenames(rows, newName, resolveClashes, batch, invalidRegex, control.Stop);
    }

    RenameRunResult run;
    run.JournalId = journal.Id();
    if (plan.Cancelled) {
        // Stopped while planning: nothing moved, and the rows were not all decided.
        run.Stopped = true;
        // FinishListRename relies on this flag to delete the journal, which holds no plan at this
        // point. Results, Statuses and RenamedList stay empty on this return and the next, so
        // callers must not index them by row.
        run.RenamedNothing = true;
        run.Summary = RenameSummary(0, 0, 0, text, 0, true);
        return run;
    }
    if (control.Confirm && !control.Confirm(plan)) {
        run.Declined = true;
        run.RenamedNothing = true;
        return run;
    }
    run.Results.reserve(n);
    if (auto written = journal.WritePlan(steps); !written) {
        // Only a positive code is taken as an errno; for others the rows report EIO.
        const int error = written.error().Code > 0 ? written.error().Code : EIO;
        for (size_t i = 0; i < n; ++i) {
            // Only rows that were going to be renamed turn into failures. The others keep the
            // reason the planner gave them.
            if (plan.Rows[i].Result != RowResult::Succeeded) continue;
            plan.Rows[i] = RowOutcome{RowResult::Failed, RowReason::SystemError, false, kNoOtherRow, error};
        }
        run.JournalError = written.error();
        run.RenamedNothing = true;
    } else {
        CarryOutPlan(steps, plan, journal, progress, control, run);
    }
    // Carried out and on disk: the rows' results take their room.
    decltype(steps)().swap(steps);
    {
        // Each new path is about as long as its old one: the pairs' block is taken once, after
        // the steps have gone.
        size_t pathBytes = 0;
        for (const RenameRow& row : rows)
            pathBytes += row.Path.View().size() + 1;
        // Room for old and new paths plus an eighth for names that grow. Paths of 40 and 59 bytes
        // give 41 + 60 = 101, so 202 + 12 = 214 bytes are reserved.
        run.RenamedList.reserve(n, pathBytes * 2 + pathBytes / 8);
    }
    run.Statuses.reserve(n);
    // Most rows share a handful of statuses: each is put together once.
    std::array<std::optional<std::string>, 5> plainStatus;
    const auto statusOf = [&](const RowOutcome& outcome, size_t row) {
        const auto kind = static_cast<size_t>(outcome.Result);
        // A row with a reason or a cut name needs a text of its own and goes round the shared
        // ones. The last test keeps an unexpected result from indexing past the array.
        if (outcome.Reason != RowReason::None || outcome.Cut || kind >= plainStatus.size())
            return RowStatusText(outcome, text, plan.ReasonDetail(row));
        if (!plainStatus[kind]) plainStatus[kind] = RowStatusText(outcome, text, plan.InvalidRegex);
        return *plainStatus[kind];
    };
    for (size_t i = 0; i < n; ++i) {
        const RowOutcome& outcome = plan.Rows[i];
        run.RenamedList.push_back(rows[i].Path.View(), plan.FinalPath(rows, i));
        run.Results.push_back(outcome.Result);
        switch (outcome.Result) {
        case RowResult::Succeeded:
            ++run.Succeeded;
            break;
        case RowResult::Failed:
        // A row with the result Same has its own status text but is counted among the failures.
        case RowResult::Same:
            ++run.Failed;
            break;
        case RowResult::Unchanged:
            ++run.Unchanged;
            break;
        case RowResult::NoExist:
            ++run.Missing;
            break;
        }
        run.Statuses.push_back(statusOf(outcome, i));
    }
    // Moved out only after the loop, because the outcomes and FinalPath are read from the plan
    // until then.
    run.Outcomes = std::move(plan.Rows);
    // The early returns are behind us, so RenamedNothing can only come from a failed WritePlan,
    // which also set JournalError; that makes the dereference valid.
    run.Summary = run.RenamedNothing ? run.JournalError->Message
                                     : RenameSummary(run.Succeeded, run.Failed, run.Unchanged, text,
                                                     run.Missing, run.Stopped);
    return run;
}

PostRenameSettings ReadPostRenameSettings(const std::string& settingsFile) {
    SettingsFile file(settingsFile);
    PostRenameSettings settings;
    // All four fields are assigned, so the defaults in the struct do not survive: a value of 2
    // turns the refresh off although its default is on.
    settings.RefreshFileList = file.Read(settings::kRefreshFileList) == 1;
    settings.ResetOptionsAfterRename = file.Read(settings::kResetOptionsAfterRename) == 1;
    settings.ClearFileList = file.Read(settings::kClearFileList) == 1;
    settings.RecordLog = file.Read(settings::kRecordLog) == 1;
    return settings;
}

PostRenameSettings RenameHost::ReadSettings() {
    return ReadPostRenameSettings(SettingsFilePath());
}

void FinishRename(const RenameRunResult& result, RenameHost& host, const std::string& logPath) {
    host.ShowStatusText(result.Summary);
    // Shown for both kinds of journal failure. When the plan was written and only the end of the
    // record failed, the steps below still run.
    if (result.JournalError) host.ShowError(result.JournalError->Message);
    // Nothing moved: nothing to record or refresh.
    if (result.RenamedNothing) return;
    host.SaveLastOptions();
    PostRenameSettings settings = host.ReadSettings();
    // The list has a pair for each row, renamed or not, so only a run without rows skips undo and
    // the log.
    if (!result.RenamedList.empty()) {
        host.SetUndoEnabled(true);
        // A log that cannot be written is passed over without a message; only a failed append
        // shows an error, and the steps after it go on.
        if (settings.RecordLog && LogFileWritable(logPath)) {
            if (auto logged = AppendRenameLog(result.RenamedList, logPath, host.LogTime()); !logged)
                host.ShowError(logged.error().Message);
        }
    }
    if (settings.RefreshFileList) host.StartTimer(DelayedAction::Refresh, 3000);
    if (settings.ResetOptionsAfterRename)
        host.ResetRenameOption();
    else
        host.UpdateListViewCount();
    // One timer: with both settings on, the clear replaces the refresh.
    if (settings.ClearFileList) host.StartTimer(DelayedAction::Clear, 3000);
}

} // namespace norvanta
