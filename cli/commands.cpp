#include "cli/commands.h"

#include "cli/option_table.h"

namespace norvanta {

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"preview", kPreviewBit, "[OPTIONS] PATH...",
         "Print one line per row: the old full path, a tab, the new name. Changes nothing.", true,
         RunPreview},
        {"rename", kRenameBit, "[OPTIONS] PATH...",
         "Rename every row and print one line per row (status, tab, old path, tab, new path), "
         "then the summary. Writes the journal so that the run can be undone. Exit status 0 when "
         "no row failed or was missing, 1 otherwise. Never replaces an existing file.",
         true, RunRename},
        {"undo", kUndoBit, "[--journal FILE]",
         "Rename the journal's run back and turn the journal around (a second undo redoes).", false, RunUndo},
    };
    return commands;
}

const CliCommand* FindCliCommand(std::string_view name) {
    for (const CliCommand& command : CliCommands())
        if (command.Name == name) return &command;
    return nullptr;
}

} // namespace norvanta
