#pragma once

#include "base/result.h"
#include "cli/cli_state.h"

#include <string>
#include <vector>

namespace norvanta {

// The folder of the run journals: the one given on the command line, or the user's private
// state folder. With `create` it is made (private) when missing; otherwise a missing folder is
// an error, as there is no run to look at.
Result<std::string> HistoryFolder(const std::string& given, bool create);

// The number of runs the history keeps: "HistorySize" of the settings file.
size_t HistorySize();

// `history`: one line per kept run, oldest first.
int HistoryCommand(const std::string& folder);
// `undo [ID]` and `redo [ID]`. Without an id, undo turns back the last run; when that was an
// undo, it redoes the run that undo turned back, and says so.
int UndoCommand(const std::string& folder, const std::vector<std::string>& ids, bool redo,
                const TextLookup& text);
// `recover`: reports interrupted runs; with a choice, finishes them or rolls them back.
enum class RecoverChoice { Report, Finish, Rollback };
int RecoverCommand(const std::string& folder, RecoverChoice choice);

// Before a rename: an interrupted run must be dealt with first. Empty when there is none.
std::string InterruptedRunWarning(const std::string& folder);

} // namespace norvanta
