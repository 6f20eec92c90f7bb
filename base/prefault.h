// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Prefault: touches fresh memory on a thread of its own while the caller fills it, for the
// million-row tables of filelist/ and rename/.

#include <cstddef>
#include <thread>
#include <vector>

namespace norvanta {

// Takes the pages of fresh memory from the system on a thread of its own, ahead of this thread's
// first writes to them: where the system lends memory page by page (a virtual machine whose host
// backs it on first touch) taking a page costs far more than filling it, and here that cost is
// paid on another core. Nothing in the memory changes, so the owner goes on writing it meanwhile;
// it must only not give the memory back before Wait (the destructor waits).
class Prefault {
public:
    struct Range {
        void* Begin;
        size_t Bytes;
    };
    // Less than this in all is left to be taken as it is written.
    static constexpr size_t kWorthAThread = size_t{4} << 20;

    Prefault() = default;
    ~Prefault() { Wait(); }
    Prefault(const Prefault&) = delete;
    Prefault& operator=(const Prefault&) = delete;

    // The whole pages within the ranges; what an earlier Start asked for is waited for first.
    void Start(std::vector<Range> ranges);
    void Wait();

private:
    std::thread m_thread;
};

} // namespace norvanta
