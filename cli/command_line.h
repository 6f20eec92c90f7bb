// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Parsing norvanta-cli's command line into a command and its CliState.

#include "cli/cli_state.h"
#include "cli/commands.h"

namespace norvanta {

// Parses the command line with the option table and applies its options to `state`: the
// setup options first, then every other option in the order given. Returns the command to run,
// or null when the request was answered here (--help, --version, --list-options). Throws
// UsageError on anything it cannot take.
const CliCommand* ParseCommandLine(int argc, char** argv, CliState& state);

} // namespace norvanta
