#include "rename/rename_file_list.h"

#include "config/settings_file.h"
#include "filelist/row_names.h"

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

} // namespace

std::vector<RenameRow> RenameRowsOf(const FileListModel& list) {
    const size_t n = list.RowCount();
    std::vector<RenameRow> rows(n);
    for (size_t i = 0; i < n; ++i) {
        rows[i].Path = std::string(list.Path(i));
        rows[i].Checked = list.IsChecked(i);
        if (const std::string* custom = list.CustomName(rows[i].Path)) rows[i].CustomName = *custom;
    }
    return rows;
}

RenameRunResult ReName(FileListModel& list, const NewNameFunction& newName, bool resolveClashes,
                       RenameHost& host, const TextLookup& text, const std::string& logPath,
                       RunJournal* journal) {
    ListHost listHost(list, host);
    listHost.ShowItemCount();
    const size_t n = list.RowCount();
    if (n == 0) return {};

    const std::vector<RenameRow> rows = RenameRowsOf(list);
    RenameRunResult result = RunRename(
        rows, newName, resolveClashes, text,
        [&](size_t done, size_t total) { host.ShowProgress(done, total); }, journal);
    if (result.RenamedNothing) {
        // The record and the list stay as they were: the run did not happen.
        FinishRename(result, listHost, logPath);
        return result;
    }

    list.ClearStatuses();
    for (size_t i = 0; i < n; ++i)
        list.SetStatus(i, result.Statuses[i]);
    list.SetRenamedList(result.RenamedList);
    // Hand-given names serve one run only.
    list.ClearCustomNames();

    FinishRename(result, listHost, logPath);
    return result;
}

RenameRunResult ReName(FileListModel& list, const RenameOptions& options, const NameContext& context,
                       bool resolveClashes, RenameHost& host, const TextLookup& text) {
    return ReName(list, ListNewNames(list, options, context), resolveClashes, host, text, RenameLogPath());
}

UndoResult CancelRenameThread(FileListModel& list, RenameHost& host, const TextLookup& text) {
    ListHost listHost(list, host);
    return CancelRenameThread(list.MutableRenamedList(), listHost, text);
}

} // namespace norvanta
