// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// FileStampCache: what was read from a file, kept by path and good while the file keeps its size
// and modification time; for the metadata readers (metadata/, rules/) that a repaint asks again
// and again.

#include <cstddef>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace norvanta {

template <typename Value> class FileStampCache {
public:
    // Beyond `limit` entries the cache starts afresh rather than grow without end.
    explicit FileStampCache(size_t limit) : m_limit(limit) {}

    // The value kept for the file as `st` describes it now, if any.
    std::optional<Value> Find(const std::string& path, const struct stat& st) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(path);
        if (it == m_entries.end() || !Same(it->second, st)) return std::nullopt;
        return it->second.Kept;
    }
    void Keep(const std::string& path, const struct stat& st, Value value) {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= m_limit) m_entries.clear();
        m_entries.insert_or_assign(path, Entry{st.st_size, st.st_mtim, std::move(value)});
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    struct Entry {
        off_t Size;
        struct timespec Modified;
        Value Kept;
    };
    static bool Same(const Entry& entry, const struct stat& st) {
        return entry.Size == st.st_size && entry.Modified.tv_sec == st.st_mtim.tv_sec &&
               entry.Modified.tv_nsec == st.st_mtim.tv_nsec;
    }

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    size_t m_limit;
};

} // namespace norvanta
