// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// CounterGroups: the numbering of rows by folder or extension that the counter tags use.

#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvanta {

// Where each row stands among the rows whose new names, counters left out, are the same: the
// counter index of a row when counters restart for each new name. The rows are read in list
// order, each once, only as far as a row asked for; one object serves one list in one order
// under one set of options, and is thrown away when any of them changes. Safe from several
// threads.
class CounterGroups {
public:
    // The row's new name with every counter at its first value (the name computed for index 0):
    // equal for two rows exactly when their names differ in the counters alone.
    using GroupKey = std::function<std::string(size_t row)>;

    explicit CounterGroups(GroupKey key) : m_key(std::move(key)) {}

    // The 0-based position of the row within its group. Not known yet while the key of this row
    // or of one before it waits for a file's content (see PendingName): then the name being
    // computed is told so (NoteUnknownContent).
    int64_t CounterIndex(size_t row);
    // How many rows from the top have been read.
    size_t RowsRead() const;

private:
    mutable std::mutex m_mutex;
    GroupKey m_key;
    std::vector<uint32_t> m_positions;
    size_t m_firstPending = static_cast<size_t>(-1);
    // Group sizes by the key's hash: a million rows keep no names, and two different names
    // sharing a 64-bit hash is far less likely than any other failure.
    std::unordered_map<size_t, uint32_t> m_counts;
};

// The context for the new names of a list's rows: when the options restart counters for each
// new name (the extension left out while the rules leave it alone), its CounterIndex places each
// row among the rows before it through a fresh
// CounterGroups (check marks aside: an unchecked row keeps its place in its group); otherwise
// the context as it is. Make a new one whenever the rows, their order or the options change.
NameContext WithCounterGroups(NameContext context, const RenameOptions& options,
                              std::function<std::string(size_t row)> pathOf);

} // namespace norvanta
