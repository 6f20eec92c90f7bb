// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands of norvanta-cli (preview, rename, undo, redo, history, recover).

#include "cli/cli_state.h"

#include <string_view>
#include <vector>

namespace norvanta {

// One command of norvanta-cli. Adding a command is one row in Commands() and its Run function.
struct CliCommand {
    std::string_view Name;
    unsigned Bit;               // the CommandBits value its options are marked with
    std::string_view Arguments; // the usage after the name, e.g. "[OPTIONS] PATH..."
    std::string_view Summary;   // what it does, for --help and the man page
    bool TakesPaths;            // positional PATH arguments
    int (*Run)(CliState& state);
};

const std::vector<CliCommand>& CliCommands();
const CliCommand* FindCliCommand(std::string_view name);

int RunPreview(CliState& state);
int RunRename(CliState& state);
int RunUndo(CliState& state);
int RunRedo(CliState& state);
int RunHistory(CliState& state);
int RunRecover(CliState& state);

} // namespace norvanta
