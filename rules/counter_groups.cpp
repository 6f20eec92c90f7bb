#include "rules/counter_groups.h"

namespace norvanta {

int64_t CounterGroups::CounterIndex(size_t row) {
    std::lock_guard lock(m_mutex);
    if (row >= m_positions.size()) {
        m_positions.reserve(row + 1);
        for (size_t next = m_positions.size(); next <= row; ++next)
            m_positions.push_back(m_counts[std::hash<std::string>{}(m_key(next))]++);
    }
    return m_positions[row];
}

size_t CounterGroups::RowsRead() const {
    std::lock_guard lock(m_mutex);
    return m_positions.size();
}

} // namespace norvanta
