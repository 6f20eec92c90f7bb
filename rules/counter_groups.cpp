// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/counter_groups.h"

#include "rules/new_name.h"

#include <memory>

namespace norvanta {

// Numbers each row by how many earlier rows share its key, so that counters can restart for every
// distinct new name. WithCounterGroups makes the key from a copy of the options with the restart
// switched off and a context whose CounterIndex is cleared, so computing a key never asks for a
// group position again. Copies of the returned context share one CounterGroups, whose mutex stays
// held while keys are computed.
int64_t CounterGroups::CounterIndex(size_t row) {
    std::lock_guard lock(m_mutex);
    if (row >= m_positions.size()) {
        m_positions.reserve(row + 1);
        for (size_t next = m_positions.size(); next <= row; ++next) {
            const std::string key = m_key(next);
            if (IsPendingName(key) && next < m_firstPending) m_firstPending = next;
            // The count before the increment is the position: keys A, B, A give 0, 0, 1.
            m_positions.push_back(m_counts[std::hash<std::string>{}(key)]++);
        }
    }
    // Checked for cached rows too, since a pending key at or before this row may still change its
    // position.
    if (row >= m_firstPending) NoteUnknownContent();
    return m_positions[row];
}

size_t CounterGroups::RowsRead() const {
    std::lock_guard lock(m_mutex);
    return m_positions.size();
}

NameContext WithCounterGroups(NameContext context, const RenameOptions& options,
                              std::function<std::string(size_t row)> pathOf) {
    context.CounterIndex = {};
    if (!options.RestartCounterPerName) return context;
    RenameOptions keyOptions = options;
    keyOptions.RestartCounterPerName = false;
    // While the rules leave the extension alone it is no part of the name: "a_001.jpg" and
    // "a_002.jpeg" count together.
    if (keyOptions.IgnoreExt) {
        keyOptions.ExtCase = ExtCaseMode::DeleteExt;
        keyOptions.NewExt.clear();
    }
    auto groups = std::make_shared<CounterGroups>(
        [keyOptions = std::move(keyOptions), keyContext = context, pathOf = std::move(pathOf)](size_t row) {
            return GetNewFileName(keyOptions, pathOf(row), 0, true, keyContext);
        });
    context.CounterIndex = [groups](int64_t row) {
        // A negative row is passed back as it is; cast to size_t it would become a huge row to
        // read up to.
        return row < 0 ? row : groups->CounterIndex(static_cast<size_t>(row));
    };
    return context;
}

} // namespace norvanta
