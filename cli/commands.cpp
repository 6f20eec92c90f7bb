// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "cli/option_table.h"

namespace norvanta {

// Holds the table of commands that drives parsing and dispatch: the parser makes a subcommand of
// each row, checks options against the row's bit and returns a pointer to the row, whose Run
// function carries the command out. Lookup by name goes through the same table.
const std::vector<CliCommand>& CliCommands() {
    // Built on the first call and constant afterwards, so row addresses kept by the parser stay
    // valid until exit. Undo and redo set TakesPaths because their ID arrives as a positional
    // argument, in state.Paths.
    static const std::vector<CliCommand> commands = {
        {"preview", kPreviewBit, "[OPTIONS] PATH... (- reads them from standard input)",
         "Print one line per row: the old full path, a tab, the new name. Changes nothing.", true,
         RunPreview},
        {"rename", kRenameBit, "[OPTIONS] PATH... (- reads them from standard input)",
         "Rename every row and print one line per row (status, tab, old path, tab, new path), "
         "then the summary. The whole plan is written to a journal before the first file moves; if "
         "it cannot be, nothing is renamed and the exit status is 2. Exit status 0 when no row "
         "failed or was missing, 1 otherwise. Never replaces an existing file.",
         true, RunRename},
        {"undo", kUndoBit, "[--journal DIR] [ID]",
         "Turn back run ID (default: the last run). A file is moved back only if it is the very "
         "file the run renamed; repeating an interrupted undo finishes it. When the last run was "
         "an undo, a plain undo redoes the run it turned back, and says so.",
         true, RunUndo},
        {"redo", kRedoBit, "[--journal DIR] [ID]",
         "Rename again run ID that was undone (default: the run the last undo turned back).", true, RunRedo},
        {"history", kHistoryBit, "[--journal DIR]",
         "List the kept runs (the setting \"HistorySize\", 20 by default): number, time, kind, rows, "
         "folder, state.",
         false, RunHistory},
        {"recover", kRecoverBit, "[--journal DIR] [--finish|--rollback]",
         "Report runs cut short by a crash or a kill; --finish completes them, --rollback brings "
         "every file back to its old name. Safe to repeat.",
         false, RunRecover},
    };
    return commands;
}

// The match is exact and case-sensitive: "preview" finds its row, "Preview" gives null.
// ParseCommandLine turns "rename -n" into a preview through this lookup, so the "preview" row must
// keep its name.
const CliCommand* FindCliCommand(std::string_view name) {
    // Iterating by reference matters: the address returned must be that of the table's row, not of
    // a loop copy.
    for (const CliCommand& command : CliCommands())
        if (command.Name == name) return &command;
    return nullptr;
}

} // namespace norvanta
