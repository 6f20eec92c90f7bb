// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The new-name function of a list's rows, as the window and the CLI compute them.

#include "filelist/file_list.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <functional>
#include <string>

namespace norvanta {

// The new name of one row (name and extension, no folder).
using RowNameFunction = std::function<std::string(size_t row, const std::string& path, bool checked)>;

// The new names of a list's rows, as the window shows them and a run renames to: a row's
// hand-given name where it has one and `customNames` is set, else GetNewFileName under the
// options, with counters placed per group when the options restart them. The function keeps the
// options and reads the list; make a new one whenever the rows, their order or the options change.
RowNameFunction ListNewNames(const FileListModel& list, RenameOptions options, NameContext context,
                             bool customNames = true);

// The computed names alone (no hand-given ones) of rows whose paths `pathOf` gives: for a copy
// of the rows used away from the list, e.g. on another thread. The context's RowCount is the
// caller's to set.
RowNameFunction ComputedNewNames(RenameOptions options, NameContext context,
                                 std::function<std::string(size_t row)> pathOf);

} // namespace norvanta
