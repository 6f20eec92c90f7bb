// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/conflicts.h"

#include "config/language.h"
#include "config/plural_rules.h"
#include "config/text_registry.h"

#include <cstdio>

namespace norvanta {

// Plans the listed rows, gives each outcome its word and its reason, and prints the rows that
// would fail. PlanRename turns rows and name function into a RenamePlan, which the report then
// reads through CountConflicts and IsConflict. Plan and rows are matched by index, so
// ReportConflicts needs the same rows, in the same order, that the plan was made from.
RenamePlan PlanListedRows(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                          const CliState& state, PlanView* view) {
    if (view) return PlanRename(rows, newName, state.Options.SameName, *view);
    return PlanRename(rows, newName, state.Options.SameName);
}

std::string_view PlannedOutcomeWord(const RowOutcome& outcome) {
    switch (outcome.Result) {
    case RowResult::Succeeded:
        return outcome.Numbered ? "numbered" : "rename";
    case RowResult::Failed:
        return "failed";
    case RowResult::Same:
        return "target-exists";
    case RowResult::Unchanged:
        return "unchanged";
    case RowResult::NoExist:
        return "missing";
    }
    return "failed";
}

std::string JsonReason(const RowOutcome& outcome, const TextLookup& text, const std::string& invalidRegex) {
    // A row that succeeds still gets a reason when it was numbered or cut.
    if (!Fails(outcome.Result) && !outcome.Numbered && !outcome.Cut) return {};
    if (outcome.Reason == RowReason::None)
        return Fails(outcome.Result) ? RowStatusText(outcome.Result, text) : "";
    return RowReasonText(outcome, text, invalidRegex);
}

void ReportConflicts(const RenamePlan& plan, const std::vector<RenameRow>& rows, const CliState& state) {
    const size_t conflicts = CountConflicts(plan);
    if (conflicts == 0) return;
    std::string out;
    for (size_t row = 0; row < plan.Rows.size(); ++row) {
        const RowOutcome& outcome = plan.Rows[row];
        if (!IsConflict(plan, row)) continue;
        // Rows are counted from 1 for the reader: index 0 prints as "row 1".
        out += "norvanta-cli: row " + std::to_string(row + 1) + ": " + rows[row].Path + ": ";
        out += outcome.Reason == RowReason::None ? RowStatusText(outcome.Result, state.Text)
                                                 : RowReasonText(outcome, state.Text, plan.ReasonDetail(row));
        out += '\n';
        // Past 1 MiB (1 << 20 = 1,048,576 bytes) the text is written out and the buffer starts
        // again, so a long report is not held in memory whole. What is left goes out with the
        // count.
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stderr);
            out.clear();
        }
    }
    const std::string count =
        FormatText(PluralText(state.Text, texts::kConflicts, conflicts), {std::to_string(conflicts)});
    out += "norvanta-cli: " + count + '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

} // namespace norvanta
