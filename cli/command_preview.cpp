// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/path_text.h"
#include "cli/commands.h"
#include "cli/conflicts.h"
#include "cli/list_setup.h"
#include "cli/row_output.h"
#include "rename/rename_file_list.h"
#include "rules/new_name.h"

namespace norvanta {

// The planned outcome of every row: the name the rename would give it (cut to the limits,
// numbered on a clash), and the rows that would fail listed on standard error.
int RunPreview(CliState& state) {
    // The plan sees the folders as the scan just read them: a preview reads each folder once,
    // and their listings are indexed while the rows are made.
    PlanView view;
    std::vector<RenameRow> rows;
    std::shared_ptr<const void> paths;
    size_t problems = 0;
    {
        // The rows carry all the plan needs of the list (hand-given names included), so a big
        // list is let go before the plan takes its room; only its paths stay, which the rows view.
        FileListModel list;
        FolderListings listings;
        problems = FillFileList(list, state, &listings);
        view.Adopt(std::move(listings));
        rows = RenameRowsViewing(list);
        paths = list.PathTexts();
    }
    RenamePlan plan =
        PlanListedRows(rows, NewNamesFor(rows, state.Options, state.WindowsSafeNames), state, &view);
    RowWriter writer(state.Output, false);
    std::string newPath;
    std::string reason;
    std::string statusText;
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string_view path = rows[row].Path;
        const std::string_view name = PlannedName(plan, row);
        const RowOutcome& outcome = plan.Rows[row];
        const bool fails = Fails(outcome.Result);
        if (state.Output.OnlyChanged && !fails && name == FileNameOf(path)) continue;
        if (state.Output.Json) {
            newPath.assign(FolderWithSlash(path));
            newPath += name;
            reason = JsonReason(outcome, state.Text, plan.ReasonDetail(row));
            statusText = fails ? RowStatusText(outcome, state.Text, plan.ReasonDetail(row)) : std::string();
        }
        writer.Write({.Status = statusText,
                      .OldPath = path,
                      .NewText = name,
                      .NewPath = newPath,
                      .Outcome = PlannedOutcomeWord(outcome),
                      .Reason = reason});
    }
    writer.Flush();
    ReportConflicts(plan, rows, state);
    const int status = plan.Failing == 0 && problems == 0 ? 0 : 1;
    state.LeaveAtExit(std::move(rows));
    state.LeaveAtExit(std::move(paths));
    state.LeaveAtExit(std::move(plan));
    return status;
}

} // namespace norvanta
