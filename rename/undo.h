#pragma once

#include "base/text_lookup.h"
#include "filelist/file_list.h"
#include "rename/move_batch.h"
#include "rename/rename_executor.h"

#include <string>
#include <vector>

namespace norvanta {

struct UndoResult {
    int Failed = 0;      // pairs that needed a rename and did not get it
    std::string Message; // the status-bar text
};

// The status-bar text after an undo: "CancelSucceed", or "UndoFailed" with the count of failed
// pairs.
std::string UndoMessage(size_t failed, const TextLookup& text = BuiltInText);

// Renames every new path of the record back to its old path, planned as one batch so that the
// chains and swaps of a run come back too, then turns the record around (so a second undo
// redoes). A pair whose paths are equal needs nothing. Never replaces an existing file.
UndoResult UndoRenamedList(std::vector<RenamedPair>& renamedList, const TextLookup& text = BuiltInText,
                           const ProgressFunction& progress = {});

// The undo command: nothing when the record is empty; otherwise the undo, the undo button
// disabled, the outcome on the status bar and a refresh of the list 2000 ms later.
UndoResult CancelRenameThread(std::vector<RenamedPair>& renamedList, RenameHost& host,
                              const TextLookup& text = BuiltInText);

} // namespace norvanta
