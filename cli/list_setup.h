#pragma once

#include "cli/cli_state.h"
#include "filelist/file_list.h"
#include "rename/rename_executor.h"
#include "rules/name_context.h"

namespace norvanta {

// Fills the list for a command that works on rows: the paths (folders expanded by the folder
// switches), then the imported name list, then the filter and the sort. Throws UsageError when
// a path does not exist, the name list cannot be read, or there is nothing to list. With `keep`,
// the listings of the folders scanned are left there for the plan.
void FillFileList(FileListModel& list, const CliState& state, FolderListings* keep = nullptr);

// The services the command's names are computed with; its random names drawn once.
const NameContext& CliNameContext();

// The new name of a row: the hand-given one when the name list brought it, else computed.
NewNameFunction NewNamesFor(const FileListModel& list, const RenameOptions& options);
// The same names for rows taken from the list, hand-given names in the rows.
NewNameFunction NewNamesFor(const std::vector<RenameRow>& rows, const RenameOptions& options);

} // namespace norvanta
