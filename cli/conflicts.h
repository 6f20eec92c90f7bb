// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The CLI's outcome words and its report of the rows that would fail.

#include "cli/cli_state.h"
#include "rename/rename_plan.h"

#include <string_view>
#include <vector>

namespace norvanta {

// The plan of the listed rows, as the rename command would carry it out; `view`, when given,
// holds the folders the command scanned moments ago.
RenamePlan PlanListedRows(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                          const CliState& state, PlanView* view = nullptr);

// The word for a planned or finished row, one of OutcomeWords(): a preview's word for a row is
// the word its run then gives it.
std::string_view PlannedOutcomeWord(const RowOutcome& outcome);

// The "reason" of a JSON row: why the row fails or is numbered, "" otherwise; the same for the
// preview and the run.
std::string JsonReason(const RowOutcome& outcome, const TextLookup& text, const std::string& invalidRegex);

// One line per row that would fail, on standard error: "row N: PATH: reason", then the count.
void ReportConflicts(const RenamePlan& plan, const std::vector<RenameRow>& rows, const CliState& state);

} // namespace norvanta
