// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Filling a FileListModel from the CLI's paths and selection, and its new-name function.

#include "cli/cli_state.h"
#include "filelist/file_list.h"
#include "rename/rename_executor.h"
#include "rules/name_context.h"

#include <string>
#include <vector>

namespace norvanta {

// Fills the list for a command that works on rows: the paths (folders expanded by the folder
// switches and the tree limits; "-" and --from0 read more from standard input), then the
// imported name list, then the globs, the filter and the sort. Throws UsageError when a named
// path does not exist, the name list cannot be read, or there is nothing to list. With `keep`,
// the listings of the folders scanned, and of those whose paths standard input gave, are left
// there for the plan. Returns how
// many problems it reported on standard error (name-list lines whose path does not exist): the
// command then ends with status 1.
size_t FillFileList(FileListModel& list, const CliState& state, FolderListings* keep = nullptr);

// Paths one a line (`separator` '\n', a final "\r" kept as part of the name) or NUL-separated,
// empty ones skipped.
std::vector<std::string_view> SplitPathList(std::string_view text, char separator);

// The services the command's names are computed with; its random names drawn once.
const NameContext& CliNameContext();

// The new name of a row: the hand-given one when the name list brought it, else computed.
NewNameFunction NewNamesFor(const FileListModel& list, const RenameOptions& options,
                            bool windowsSafe = false);
// The same names for rows taken from the list, hand-given names in the rows.
NewNameFunction NewNamesFor(const std::vector<RenameRow>& rows, const RenameOptions& options,
                            bool windowsSafe = false);

} // namespace norvanta
