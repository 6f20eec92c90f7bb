#pragma once

#include "cli/cli_state.h"
#include "rename/rename_plan.h"

#include <string_view>
#include <vector>

namespace norvanta {

// The plan of the listed rows, as the rename command would carry it out; `view`, when given,
// holds the folders the command scanned moments ago.
RenamePlan PlanListedRows(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                          const CliState& state, PlanView* view = nullptr);

// A fixed English word for a planned or finished row: rename, numbered, unchanged, failed ...
std::string_view PlannedOutcomeWord(const RowOutcome& outcome);
// The same word for a row's result, `succeeded` standing for a row that moves.
std::string_view OutcomeWord(RowResult result, std::string_view succeeded);

// One line per row that would fail, on standard error: "row N: PATH: reason", then the count.
void ReportConflicts(const RenamePlan& plan, const std::vector<RenameRow>& rows, const CliState& state);

} // namespace norvanta
