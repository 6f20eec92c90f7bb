// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rename and undo of a whole FileListModel with its journal, as both front ends start them.

#include "base/text_lookup.h"
#include "filelist/file_list.h"
#include "journal/run_history.h"
#include "rename/rename_executor.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <memory>
#include <string>

namespace norvanta {

// The rename command as a journalled run, the one way the window and the command line rename:
// the journal started in the history's folder before anything moves, the run, the statuses and
// RenamedList (with the run's journal) written back and the hand-given names emptied (unless the
// host never uses the list again: KeepsListAfterRun), the history
// kept to its size, then the finishing steps. Refused with the
// cause, nothing renamed and the list untouched: no folder for the journal, an interrupted run
// waiting there (kInterruptedRunCode), a journal or a plan that cannot be written. An empty list
// only shows the row count.
Result<RenameRunResult> JournalledReName(FileListModel& list, const NewNameFunction& newName,
                                         bool resolveClashes, RenameHost& host, const TextLookup& text,
                                         const std::string& logPath, const HistoryPlace& place);

// JournalledReName in three parts, for a front end that moves the files on a thread of its own:
// the first and last on the list's thread, the middle one anywhere, reading nothing of the list
// (which must not change meanwhile).
struct PreparedRename {
    std::string Folder; // of the journals
    RunLocks Locks;
    RunJournal Journal;
    std::shared_ptr<const void> Texts; // the list's texts the rows view
    std::vector<RenameRow> Rows;
};
// Refused as JournalledReName is refused; an empty list has nothing to prepare (an empty Rows).
Result<PreparedRename> PrepareListRename(const FileListModel& list, const HistoryPlace& place);
// The run itself. `newName` must not read the list: names computed over the prepared rows. The
// rows are released when it returns.
RenameRunResult CarryOutListRename(PreparedRename& run, const NewNameFunction& newName, bool resolveClashes,
                                   const TextLookup& text, const ProgressFunction& progress = {},
                                   const RunControl& control = {});
// The outcome written back to the list, the journal closed, the finishing steps. Refused (and the
// list untouched) when nothing was renamed because the journal could not be written; a run stopped
// before its first move leaves the list as it was and only shows the summary, a declined one shows
// nothing.
Result<RenameRunResult> FinishListRename(FileListModel& list, PreparedRename& run, RenameRunResult result,
                                         RenameHost& host, const std::string& logPath,
                                         const HistoryPlace& place);

// Turns back run `id` of the history through UndoHistoryRun; 0 is the run the list's RenamedList
// records, and nothing happens when there is none. For that run the list's record is turned
// around (a second undo redoes), the undo button disabled and the list refreshed 2000 ms later. The outcome
// goes on the status bar, an end record that could not be written to ShowError. Refused with UndoHistoryRun's
// reason; then nothing moved.
Result<ReplayReport> JournalledUndo(FileListModel& list, uint64_t id, RenameHost& host,
                                    const TextLookup& text, const HistoryPlace& place);

// JournalledUndo in parts, for a front end that moves the files on a thread of its own: the run
// to turn back (0: there is nothing to do), UndoHistoryRun anywhere, then the list following the
// files on the list's thread (which must not change meanwhile).
Result<uint64_t> ListUndoRun(const FileListModel& list, uint64_t id);
Result<ReplayReport> FinishListUndo(FileListModel& list, uint64_t id, Result<ReplayReport> report,
                                    RenameHost& host, const TextLookup& text);

// The rows of a run over the list: paths, check marks and hand-given names.
std::vector<RenameRow> RenameRowsOf(const FileListModel& list);
// The same with each path a view of the list's own text, not a copy: valid while the list keeps
// its texts (until its next RemoveFile, ClearList or Refresh), or while the caller holds the
// list's PathTexts.
std::vector<RenameRow> RenameRowsViewing(const FileListModel& list);

} // namespace norvanta
