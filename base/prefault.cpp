// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/prefault.h"

#include <cstdint>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace norvanta {

void Prefault::Start(std::vector<Range> ranges) {
    Wait();
    size_t total = 0;
    for (const Range& range : ranges)
        total += range.Bytes;
    if (total < kWorthAThread) return;
    try {
        m_thread = std::thread([ranges = std::move(ranges)] {
            const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            for (const Range& range : ranges) {
                const auto begin = reinterpret_cast<uintptr_t>(range.Begin);
                const uintptr_t first = (begin + page - 1) & ~(page - 1);
                const uintptr_t end = (begin + range.Bytes) & ~(page - 1);
                // Older kernels do not know the advice; then the pages are taken as written.
                if (end > first &&
                    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0)
                    return;
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the pages are taken as they are written.
    }
}

void Prefault::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

} // namespace norvanta
