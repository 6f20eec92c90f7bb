// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a restart of the window carries into the new one: every row of the list in its order,
// the marks, the hand-given new names and whether they are in use. Written to a text file by
// the old window and read by the new one; paths are bytes, kept exactly.

#include "base/result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvanta {

class FileListModel;

struct ListSnapshot {
    // The unfiltered list, in its order, each with its mark.
    std::vector<std::pair<std::string, bool>> Rows;
    // Path to hand-given new name.
    std::vector<std::pair<std::string, std::string>> CustomNames;
    bool CustomNamesInUse = false;
    // The option page shown.
    int Page = 0;

    bool operator==(const ListSnapshot&) const = default;
};

ListSnapshot TakeListSnapshot(const FileListModel& list);
// Adds the rows whose files still exist, with their marks and names.
void RestoreListSnapshot(FileListModel& list, const ListSnapshot& snapshot);

std::string WriteListSnapshot(const ListSnapshot& snapshot);
Result<ListSnapshot> ReadListSnapshot(std::string_view text);

} // namespace norvanta
