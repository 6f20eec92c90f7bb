// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_file_list.h"

#include "base/path_text.h"
#include "base/prefault.h"

#include <string_view>
#include <unistd.h>
#include <unordered_set>

namespace norvanta {

namespace {

// Sends the list's own steps to the list and everything else on to the window's host.
class ListHost : public RenameHost {
public:
    ListHost(FileListModel& list, RenameHost& host) : m_list(list), m_host(host) {}
    void ShowItemCount() override { m_list.UpdateStatusBar(); }
    void ShowStatusText(const std::string& text) override { m_host.ShowStatusText(text); }
    void ShowProgress(size_t done, size_t total) override { m_host.ShowProgress(done, total); }
    void SaveLastOptions() override { m_host.SaveLastOptions(); }
    PostRenameSettings ReadSettings() override { return m_host.ReadSettings(); }
    void SetUndoEnabled(bool enabled) override { m_host.SetUndoEnabled(enabled); }
    void StartTimer(DelayedAction action, int intervalMs) override {
        m_list.RequestDelayedAction(action, intervalMs);
    }
    void ResetRenameOption() override { m_host.ResetRenameOption(); }
    void UpdateListViewCount() override { m_list.UpdateListViewCount(); }
    std::time_t LogTime() override { return m_host.LogTime(); }
    void ShowError(const std::string& message) override { m_host.ShowError(message); }

private:
    FileListModel& m_list;
    RenameHost& m_host;
};

// A run's outcome in the list: statuses, the record and its journal, hand-given names gone.
void WriteBack(FileListModel& list, const RenameRunResult& result) {
    list.ClearStatuses();
    for (size_t i = 0; i < result.Statuses.size(); ++i)
        list.SetStatus(i, result.Statuses[i]);
    // Hand-given names serve one run only.
    list.ClearCustomNames();
    // Each row shows its file where it now is, before any refresh; the list's old paths are let
    // go before it takes its copy of the pairs.
    list.FollowMovedFiles(result.RenamedList);
    list.SetRenamedList(result.RenamedList, result.JournalId);
}

} // namespace

namespace {

std::vector<RenameRow> RowsOf(const FileListModel& list, bool views) {
    const size_t n = list.RowCount();
    std::vector<RenameRow> rows;
    rows.reserve(n);
    // Filled a row at a time: taken from the system on another thread meanwhile.
    Prefault ahead;
    ahead.Start({{rows.data(), n * sizeof(RenameRow)}});
    for (size_t i = 0; i < n; ++i) {
        RenameRow& row = rows.emplace_back();
        const std::string_view path = list.Path(i);
        row.Path = views ? RowPath::View(path) : RowPath(path);
        row.Checked = list.IsChecked(i);
        if (list.CustomNameCount() != 0)
            if (const std::string* custom = list.CustomName(path)) row.CustomName = *custom;
    }
    return rows;
}

} // namespace

std::vector<RenameRow> RenameRowsOf(const FileListModel& list) {
    return RowsOf(list, false);
}

std::vector<RenameRow> RenameRowsViewing(const FileListModel& list) {
    return RowsOf(list, true);
}

Result<PreparedRename> PrepareListRename(const FileListModel& list, const HistoryPlace& place) {
    const size_t n = list.RowCount();
    if (n == 0) return PreparedRename{};
    Result<std::string> folder = JournalFolder(place.Folder, true);
    if (!folder) return std::unexpected(folder.error());
    if (Result<void> free = NoInterruptedRun(*folder); !free) return std::unexpected(free.error());
    // No other run may move files in these folders between the plan and the moves.
    std::vector<std::string> folders;
    {
        std::unordered_set<std::string_view> seen;
        std::string_view last;
        for (size_t i = 0; i < n; ++i) {
            const std::string_view path = list.Path(i);
            const std::string_view rowFolder = FolderWithSlash(path);
            if (!folders.empty() && rowFolder == last) continue;
            last = rowFolder;
            if (seen.insert(rowFolder).second) folders.emplace_back(rowFolder);
        }
    }
    Result<RunLocks> locks = RunLocks::Take(*folder, folders);
    if (!locks) return std::unexpected(locks.error());
    Result<RunJournal> journal =
        StartRunJournal(*folder, RunKind::Rename, 0, n, std::string(FolderWithSlash(list.Path(0))));
    if (!journal) return std::unexpected(journal.error());
    // The rows view the list's texts, which are held for them: the run may go on on another
    // thread while the list is the window's.
    return PreparedRename{std::move(*folder), std::move(*locks), std::move(*journal), list.PathTexts(),
                          RenameRowsViewing(list)};
}

RenameRunResult CarryOutListRename(PreparedRename& run, const NewNameFunction& newName, bool resolveClashes,
                                   const TextLookup& text, const ProgressFunction& progress,
                                   const RunControl& control) {
    RenameRunResult result =
        RunRename(run.Rows, newName, resolveClashes, run.Journal, text, progress, {}, control);
    run.Rows = {};
    return result;
}

Result<RenameRunResult> FinishListRename(FileListModel& list, PreparedRename& run, RenameRunResult result,
                                         RenameHost& host, const std::string& logPath,
                                         const HistoryPlace& place) {
    ListHost listHost(list, host);
    if (result.RenamedNothing) {
        // Nothing moved, so the journal records nothing; left behind it would pass for an
        // interrupted run whose plan a recovery might carry out.
        unlink(run.Journal.Path().c_str());
        run.Journal.Close();
        if (result.JournalError) return std::unexpected(*result.JournalError);
        if (!result.Declined) listHost.ShowStatusText(result.Summary);
        return result;
    }
    run.Journal.Close();
    PruneRunJournals(run.Folder, place.Keep);
    if (host.KeepsListAfterRun()) WriteBack(list, result);
    FinishRename(result, listHost, logPath);
    return result;
}

Result<RenameRunResult> JournalledReName(FileListModel& list, const NewNameFunction& newName,
                                         bool resolveClashes, RenameHost& host, const TextLookup& text,
                                         const std::string& logPath, const HistoryPlace& place) {
    ListHost listHost(list, host);
    listHost.ShowItemCount();
    if (list.RowCount() == 0) return RenameRunResult{};
    Result<PreparedRename> run = PrepareListRename(list, place);
    if (!run) return std::unexpected(run.error());
    RenameRunResult result =
        CarryOutListRename(*run, newName, resolveClashes, text,
                           [&](size_t done, size_t total) { host.ShowProgress(done, total); });
    return FinishListRename(list, *run, std::move(result), host, logPath, place);
}

Result<uint64_t> ListUndoRun(const FileListModel& list, uint64_t id) {
    if (id != 0) return id;
    if (list.RenamedList().empty()) return uint64_t{0};
    if (list.RenamedRunId() == 0) return Fail(ENOENT, "the last run has no journal to turn it back by");
    return list.RenamedRunId();
}

Result<ReplayReport> FinishListUndo(FileListModel& list, uint64_t id, Result<ReplayReport> report,
                                    RenameHost& host, const TextLookup& text) {
    if (!report) return report;
    const bool listRun = id == list.RenamedRunId();
    ListHost listHost(list, host);
    if (listRun && !report->TurnedBack()) {
        // Nothing came back: the run stays the one to undo.
    } else if (listRun) {
        list.SetRenamedList(list.RenamedList().Reversed(), list.RenamedRunId());
        // The next undo turns back this one: a redo.
        list.SetRenamedRunId(report->JournalId);
        // Each row follows its file back.
        list.FollowMovedFiles(list.RenamedList());
        listHost.SetUndoEnabled(false);
    } else {
        // An older run: rows that show its files follow them back.
        list.FollowMovedFiles(RenamedPairs(report->Pairs));
    }
    listHost.ShowStatusText(UndoMessage(report->Failed, text));
    if (report->JournalError) listHost.ShowError(report->JournalError->Message);
    if (listRun) listHost.StartTimer(DelayedAction::Refresh, 2000);
    return report;
}

Result<ReplayReport> JournalledUndo(FileListModel& list, uint64_t id, RenameHost& host,
                                    const TextLookup& text, const HistoryPlace& place) {
    const Result<uint64_t> run = ListUndoRun(list, id);
    if (!run) return std::unexpected(run.error());
    if (*run == 0) return ReplayReport{};
    return FinishListUndo(
        list, *run,
        UndoHistoryRun(place, *run, [&](size_t done, size_t total) { host.ShowProgress(done, total); }), host,
        text);
}

} // namespace norvanta
