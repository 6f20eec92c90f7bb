// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the CLI keeps its journals, and how it words a refusal.

#include "base/result.h"
#include "cli/cli_state.h"
#include "journal/run_history.h"

#include <string>

namespace norvanta {

// Where the command line keeps its runs: the folder of --journal, else the user's private state
// folder, as many runs as "HistorySize" of the settings file.
HistoryPlace CliHistoryPlace(const CliState& state);

// A refusal of a journalled run as the command line words it: an interrupted run comes with the
// command that ends it; anything else says that nothing was renamed.
std::string RefusalText(const Error& error);

} // namespace norvanta
