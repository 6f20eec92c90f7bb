// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/atomic_file.h"
#include "base/path_text.h"
#include "cli/commands.h"
#include "cli/conflicts.h"
#include "cli/journal_commands.h"
#include "cli/list_setup.h"
#include "cli/row_output.h"
#include "rename/rename_file_list.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace norvanta {
namespace {

// Everything the command line reports goes to standard output; the window's steps have no
// meaning here, except the log when --log asks for it.
class CliHost : public RenameHost {
public:
    explicit CliHost(bool recordLog) : m_recordLog(recordLog) {}
    PostRenameSettings ReadSettings() override {
        PostRenameSettings settings;
        settings.RefreshFileList = false;
        settings.ResetOptionsAfterRename = false;
        settings.ClearFileList = false;
        settings.RecordLog = m_recordLog;
        return settings;
    }
    void ShowError(const std::string& message) override {
        std::cerr << "norvanta-cli: " << message << '\n';
        // The flag is tested before the row results when the exit status is chosen, so an error
        // shown here gives 2 even if every row moved.
        m_recordFailed = true;
    }
    bool RecordFailed() const { return m_recordFailed; }

private:
    bool m_recordLog;
    bool m_recordFailed = false;
};

} // namespace

int RunRename(CliState& state) {
    FileListModel list;
    const size_t problems = FillFileList(list, state);
    if (state.AllOrNothing) {
        const std::vector<RenameRow> rows = RenameRowsViewing(list);
        const RenamePlan plan =
            PlanListedRows(rows, NewNamesFor(list, state.Options, state.WindowsSafeNames), state);
        if (plan.Failing != 0) {
            ReportConflicts(plan, rows, state);
            std::fputs("norvanta-cli: nothing renamed\n", stderr);
            return 1;
        }
    }
    // A log asked for that cannot be written is said before anything moves.
    if (!state.Log.empty()) {
        Result<int> log = OpenForAppend(state.Log);
        if (!log) {
            std::fputs(
                ("norvanta-cli: cannot write the log " + log.error().Message + "; nothing renamed\n").c_str(),
                stderr);
            return 1;
        }
        close(*log);
    }
    // A JSON row names the path a row asked for even when it failed: the rows as they were,
    // hand-given names and all, since the run empties those.
    std::vector<RenameRow> before;
    if (state.Output.Json) before = RenameRowsOf(list);
    CliHost host(!state.Log.empty());
    // Without a journal on disk nothing is renamed.
    Result<RenameRunResult> run =
        JournalledReName(list, NewNamesFor(list, state.Options, state.WindowsSafeNames),
                         state.Options.SameName, host, state.Text, state.Log, CliHistoryPlace(state));
    if (!run) throw UsageError{RefusalText(run.error())};
    const RenameRunResult& result = *run;
    const NewNameFunction asked =
        state.Output.Json ? NewNamesFor(before, state.Options, state.WindowsSafeNames) : NewNameFunction();
    bool anyFailed = false;
    RowWriter writer(state.Output, true);
    std::string wanted;
    std::string reason;
    for (size_t row = 0; row < result.Results.size(); ++row) {
        const RowResult r = result.Results[row];
        if (Fails(r)) anyFailed = true;
        const RenamedPair& pair = result.RenamedList[row];
        wanted = pair.NewPath;
        if (state.Output.Json) {
            if (Fails(r) && row < before.size()) {
                const RenameRow& was = before[row];
                wanted.assign(FolderWithSlash(was.Path));
                wanted += was.CustomName ? *was.CustomName : asked(row, was.Path.String(), was.Checked);
            }
            reason = JsonReason(result.Outcomes[row], state.Text, {});
        }
        writer.Write({.Status = result.Statuses[row],
                      .OldPath = pair.OldPath,
                      .NewText = pair.NewPath,
                      .NewPath = wanted,
                      .Outcome = PlannedOutcomeWord(result.Outcomes[row]),
                      .Reason = reason,
                      .Moved = r == RowResult::Succeeded});
    }
    writer.WriteSummary(result.Summary);
    writer.Flush();
    const int status = host.RecordFailed() ? 2 : (anyFailed || problems > 0 ? 1 : 0);
    state.LeaveAtExit(std::move(run));
    return status;
}

} // namespace norvanta
