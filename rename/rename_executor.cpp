#include "rename/rename_executor.h"

#include "config/settings_file.h"
#include "config/text_registry.h"
#include "rename/name_limit.h"
#include "rename/planned_moves.h"
#include "rename/rename_log.h"

#include <algorithm>
#include <unordered_map>

namespace norvanta {

namespace {

std::string Text(const TextLookup& text, const TextKey& key) {
    return text ? text(key.Key, key.Default) : std::string(key.Default);
}

// A name the file system could take as one entry of the row's own folder.
bool UsableName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Carries out a plan that is on disk, and settles the planned outcomes by what really happened.
void CarryOutPlan(const std::vector<MoveStep>& plan, std::vector<MoveBatch::Outcome>& outcomes,
                  RunJournal& journal, size_t rows, const ProgressFunction& progress, RenameRunResult& run) {
    const size_t steps = std::max<size_t>(plan.size(), 1);
    PlannedMovesOutcome done = CarryOutPlannedMoves(plan, false, [&](size_t k) {
        journal.Mark(k);
        if (progress) progress(k * rows / steps, rows);
    });
    if (progress && plan.empty()) progress(rows, rows);
    std::vector<uint64_t> notDone;
    std::vector<bool> rowDone(rows, true);
    std::vector<const std::string*> rowFinal(rows, nullptr);
    for (size_t i = 0; i < plan.size(); ++i) {
        if (!StepDone(done.Steps[i])) {
            notDone.push_back(i);
            rowDone[plan[i].Row] = false;
        }
        rowFinal[plan[i].Row] = &plan[i].To;
    }
    for (MoveBatch::Outcome& outcome : outcomes) {
        auto stray = done.Strays.find(static_cast<uint32_t>(outcome.Row));
        if (stray != done.Strays.end()) {
            outcome.Moved = rowFinal[outcome.Row] && stray->second == *rowFinal[outcome.Row];
            outcome.FinalPath = stray->second;
        } else if (outcome.Moved && !rowDone[outcome.Row]) {
            outcome.Moved = false;
            outcome.FinalPath.clear();
        }
    }
    if (auto ended = journal.End(RunEnd::Done, notDone, done.Strays); !ended)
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
        return "- 无改变";
    case RowResult::NoExist:
        return "x " + Text(text, texts::kNoExist);
    }
    return {};
}

std::string RenameSummary(int succeeded, int failed, int unchanged, const TextLookup& text, int missing) {
    const std::string item = Text(text, texts::kItem);
    std::string summary = Text(text, texts::kCompleted) + ": " + Text(text, texts::kSucceed) + " " +
                          std::to_string(succeeded) + " " + item + ", " + Text(text, texts::kFailed) + " " +
                          std::to_string(failed) + " " + item + ", " + Text(text, texts::kNoChange) + " " +
                          std::to_string(unchanged) + " " + item;
    if (missing > 0)
        summary += ", " + Text(text, texts::kNoExist) + " " + std::to_string(missing) + " " + item;
    return summary;
}

RenameRunResult RunRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                          bool resolveClashes, const TextLookup& text, const ProgressFunction& progress,
                          RunJournal* journal) {
    const size_t n = rows.size();
    RenameRunResult run;
    run.Results.assign(n, RowResult::Unchanged);

    // First every row's wanted name, so that a row can tell whether the file holding its target
    // is one that moves away in this run.
    std::vector<std::string> targets(n);
    std::vector<MoveStep> plan;
    MoveBatch batch(n, journal ? ProgressFunction() : progress);
    if (journal) batch.PlanOnly(&plan);
    for (size_t i = 0; i < n; ++i) {
        const RenameRow& row = rows[i];
        std::string cut = CutLongName(row.CustomName ? *row.CustomName : newName(i, row.Path, row.Checked));
        bool mayMove = row.Checked && UsableName(cut);
        targets[i] = std::string(MoveBatch::Folder(row.Path)) + cut;
        batch.AddSource(i, row.Path, mayMove && targets[i] != row.Path);
    }

    // Then each row's final target, in row order: a target claimed by an earlier row or held by
    // a file that stays is a clash. The batch moves a file as soon as its target is free.
    std::unordered_map<std::string, int> clashCounter;
    auto settle = [&](size_t i, RowResult result) {
        run.Results[i] = result;
        batch.Stay(i);
    };
    for (size_t i = 0; i < n; ++i) {
        const RenameRow& row = rows[i];
        std::string& target = targets[i];
        const size_t folderLength = MoveBatch::Folder(row.Path).size();
        std::string_view name = std::string_view(target).substr(folderLength);
        const bool wantsMove = row.Checked && target != row.Path && UsableName(name);
        if (wantsMove && !batch.IsClaimed(target)) {
            // Most targets are free: try the move at once, and look closer only if it fails.
            if (batch.SourceReplaced(i)) {
                settle(i, RowResult::NoExist);
                continue;
            }
            MoveBatch::Attempt attempt = batch.TryMove(i, target);
            if (attempt == MoveBatch::Attempt::Moved) continue;
            if (attempt != MoveBatch::Attempt::TargetTaken) {
                settle(i,
                       attempt == MoveBatch::Attempt::SourceMissing ? RowResult::NoExist : RowResult::Failed);
                continue;
            }
        }
        PathStat source = batch.StatSource(i);
        if (!source.Exists) {
            settle(i, RowResult::NoExist);
            continue;
        }
        if (target == row.Path || !row.Checked) {
            settle(i, RowResult::Unchanged);
            continue;
        }
        if (!UsableName(name)) {
            settle(i, RowResult::Failed);
            continue;
        }
        MoveBatch::TargetCheck check = batch.CheckTarget(i, target);
        bool clash =
            check.Kind == MoveBatch::TargetKind::Claimed || check.Kind == MoveBatch::TargetKind::Held;
        if (clash) {
            // Only a file is given a numbered name; a folder in the way fails the row.
            if (!resolveClashes || check.IsDir) {
                settle(i, RowResult::Failed);
                continue;
            }
            auto [entry, inserted] = clashCounter.try_emplace(target, 1);
            int k = ++entry->second;
            std::string_view ext = NameExtension(name);
            std::string suffixed =
                target.substr(0, folderLength) + FitName(name.substr(0, name.size() - ext.size()),
                                                         "(" + std::to_string(k) + ")" + std::string(ext));
            if (suffixed == row.Path) {
                settle(i, RowResult::Same);
                continue;
            }
            // The numbered name is not numbered again: if it is taken too, the row fails.
            check = batch.CheckTarget(i, suffixed);
            if (check.Kind == MoveBatch::TargetKind::Claimed || check.Kind == MoveBatch::TargetKind::Held) {
                settle(i, RowResult::Failed);
                continue;
            }
            target = std::move(suffixed);
        }
        batch.AddMove(i, row.Path, std::move(target), check, source.IsDir);
    }

    run.RenamedList.reserve(n);
    for (size_t i = 0; i < n; ++i)
        run.RenamedList.push_back(RenamedPair{rows[i].Path, {}});
    std::vector<MoveBatch::Outcome> outcomes = batch.Finish();
    if (journal) {
        run.JournalId = journal->Id();
        if (auto written = journal->WritePlan(plan); !written) {
            for (const MoveBatch::Outcome& outcome : outcomes)
                run.Results[outcome.Row] = RowResult::Failed;
            run.JournalError = written.error();
            run.RenamedNothing = true;
            outcomes.clear();
        } else {
            CarryOutPlan(plan, outcomes, *journal, n, progress, run);
        }
    }
    for (MoveBatch::Outcome& outcome : outcomes) {
        run.Results[outcome.Row] = outcome.Moved ? RowResult::Succeeded : RowResult::Failed;
        run.RenamedList[outcome.Row].NewPath = std::move(outcome.FinalPath);
    }
    for (RenamedPair& pair : run.RenamedList)
        if (pair.NewPath.empty()) pair.NewPath = pair.OldPath;

    run.Statuses.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        switch (run.Results[i]) {
        case RowResult::Succeeded:
            ++run.Succeeded;
            break;
        case RowResult::Failed:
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
        run.Statuses.push_back(RowStatusText(run.Results[i], text));
    }
    run.Summary = run.RenamedNothing
                      ? run.JournalError->Message
                      : RenameSummary(run.Succeeded, run.Failed, run.Unchanged, text, run.Missing);
    return run;
}

PostRenameSettings ReadPostRenameSettings(const std::string& settingsFile) {
    SettingsFile file(settingsFile);
    PostRenameSettings settings;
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
    if (result.JournalError) host.ShowError(result.JournalError->Message);
    // Nothing moved: nothing to record or refresh.
    if (result.RenamedNothing) return;
    host.SaveLastOptions();
    PostRenameSettings settings = host.ReadSettings();
    if (!result.RenamedList.empty()) {
        host.SetUndoEnabled(true);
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

RenameRunResult ReName(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                       bool resolveClashes, RenameHost& host, const TextLookup& text,
                       const std::string& logPath, RunJournal* journal) {
    host.ShowItemCount();
    if (rows.empty()) return {};
    RenameRunResult result = RunRename(
        rows, newName, resolveClashes, text,
        [&](size_t done, size_t total) { host.ShowProgress(done, total); }, journal);
    FinishRename(result, host, logPath);
    return result;
}

} // namespace norvanta
