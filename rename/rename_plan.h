// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RenamePlan and DecideRenames: every row's outcome and final name, the one place where targets are
// decided, for the preview and the run.

#include "base/text_arena.h"
#include "rename/move_batch.h"
#include "rename/plan_view.h"
#include "rename/rename_executor.h"
#include "rename/row_outcome.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvanta {

// Every row's outcome, decided in row order.
struct RenamePlan {
    std::vector<RowOutcome> Rows;
    // The name each row ends with (the numbered one when it is numbered), or for a row that
    // keeps its name, the name it asked for (its own when the script failed it); no folder. Each is kept in
    // Texts right after the row's folder, so that the row's target path is one text.
    std::vector<std::string_view> Names;
    std::shared_ptr<const std::vector<TextArena>> Texts;
    // Rows whose file ended neither under its own name nor under its new one (only a racing
    // process can cause that), with where it is.
    std::unordered_map<size_t, std::string> Strays;
    // Rows the script failed, with their failed names (see FailedName); their Names are their own.
    std::unordered_map<size_t, std::string> ScriptFailures;
    size_t Failing = 0; // rows that fail (Failed, Same, NoExist)
    size_t FirstFailing = kNoOtherRow;
    std::string InvalidRegex; // the regular expression error all failing rows share
    bool Cancelled = false;
    // The rows as planned, when some folder had to be resolved (see DecideRenames).
    std::shared_ptr<const std::vector<RenameRow>> ResolvedRows;

    // What RowReasonText needs besides the outcome to say why the row fails.
    std::string ReasonDetail(size_t row) const;

    // Where the row's file is after the run: its new path when renamed, else its own path.
    std::string FinalPath(const std::vector<RenameRow>& rows, size_t row) const;
};

// The one place where the rows' targets are decided: new names cut to the limits, clashes
// numbered, moves handed to the batch in row order. With a real batch the files move as they
// are decided; with a dry batch (one built over a PlanView) nothing is touched and the result is
// what a run would do. `invalidRegex` (the compile error of the options' regular expression)
// fails every checked row whose name the rules compute.
// Rows are planned with their folders resolved (links and ".." followed), so that one entry has
// one path: a file listed twice, once through a link, is one file, and the second row is marked
// as the same file as the first (SameFileAsRow) when the first moves it. Names are computed from
// the rows as given.
RenamePlan DecideRenames(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                         bool resolveClashes, MoveBatch& batch, const std::string& invalidRegex = {},
                         const std::atomic<bool>* cancel = nullptr);

struct PlanSettings {
    std::string InvalidRegex;
    FolderWritableCheck FolderWritable; // {}: access(2)
    const std::atomic<bool>* Cancel = nullptr;
};

// What a run of these rows would do, without touching anything.
RenamePlan PlanRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
                      const PlanSettings& settings = {});
// The same over a view the caller made, one that may have taken the listings of a scan
// (PlanView::Adopt); its own writable check stands, the settings' is not used. The view is spent:
// a plan decided at once leaves it as it was, one decided row by row as the renames left it.
RenamePlan PlanRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
                      PlanView& view, const PlanSettings& settings = {});

// Why a file gave no data for its tags (MediaMetadata::Unread), in the language: "no data: ...".
std::string UnreadText(std::string_view unread, const TextLookup& text);
// Why a script failed, from the row's failed name: "script stopped: took too long" ...
std::string ScriptFailureText(std::string_view failedName, const TextLookup& text);
// The name a row asks for: its hand-given name where it has one, else the computed one, cut to
// the limits. The plan starts from it.
std::string AskedName(size_t row, const std::string& path, bool checked, const std::string* customName,
                      const NewNameFunction& newName);
// The new name of a row, shown in the window's list and the command line's preview and given by
// the run: the plan's (numbered on a clash) once a plan of the rows is in, else the asked one.
std::string ShownNewName(const RenamePlan* plan, size_t row, const std::function<std::string()>& asked);
// The plan's part of it: the name the run gives the row.
std::string_view PlannedName(const RenamePlan& plan, size_t row);
// The conflicts the window and the command line report: the rows a run started now would fail
// on, whatever an earlier run wrote in their statuses.
// A row whose name waits for its file's content is none: it is not run until the name is known.
size_t CountConflicts(const RenamePlan& plan);
bool IsConflict(const RenamePlan& plan, size_t row);
// The rows whose names wait for their files' content (ContentPending).
size_t CountPending(const RenamePlan& plan);

// "x 失败" with the reason after it; other statuses as RowStatusText.
std::string RowStatusText(const RowOutcome& outcome, const TextLookup& text, const std::string& detail = {});

} // namespace norvanta
