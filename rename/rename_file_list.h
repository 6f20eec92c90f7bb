#pragma once

#include "base/text_lookup.h"
#include "filelist/file_list.h"
#include "rename/rename_executor.h"
#include "rename/undo.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <string>

namespace norvanta {

// The rename command over the file list: the row count on the status bar, the run, statuses
// and RenamedList written back, hand-given names emptied, then the finishing steps. The delayed
// refresh or clear and the redraw go through the list (its listener's DelayedActionRequested
// and ListViewCountChanged), the rest through the host. An empty list only shows the row count.
RenameRunResult ReName(FileListModel& list, const NewNameFunction& newName, bool resolveClashes,
                       RenameHost& host, const TextLookup& text, const std::string& logPath,
                       RunJournal* journal = nullptr);
// The same with the names ListNewNames gives under these options and that context,
// logging to "log.txt" in the program folder.
RenameRunResult ReName(FileListModel& list, const RenameOptions& options, const NameContext& context,
                       bool resolveClashes, RenameHost& host, const TextLookup& text);

// The rows of a run over the list: paths, check marks and hand-given names.
std::vector<RenameRow> RenameRowsOf(const FileListModel& list);

// The undo command over the file list's RenamedList; the refresh 2000 ms later is requested
// from the list.
UndoResult CancelRenameThread(FileListModel& list, RenameHost& host, const TextLookup& text);

} // namespace norvanta
