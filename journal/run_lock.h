// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RunLocks: one run per folder at a time (a lock file per folder in the journal folder),
// taken by rename, undo, redo and recovery in both front ends.

#include "base/result.h"

#include <string>
#include <vector>

namespace norvanta {

// The locks that keep two runs (of the window, the command line, undo or recovery) from moving
// files in one folder at the same time. A folder's lock is a file in the journals' folder named
// after the folder's device and inode, so that every path to it (a link, "..") finds the same
// lock; it is held with flock, which the system lets go of when the process ends however it
// ends, so a killed run never leaves a folder locked.
class RunLocks {
public:
    RunLocks() = default;
    ~RunLocks();
    RunLocks(RunLocks&& other) noexcept;
    RunLocks& operator=(RunLocks&& other) noexcept;
    RunLocks(const RunLocks&) = delete;
    RunLocks& operator=(const RunLocks&) = delete;

    // Locks the folders (each ending with "/" or not; repeats are fine). Refused with EBUSY,
    // naming the folder, while another run holds one of them; nothing is then held. A folder
    // that cannot be looked at is left out: no run can move anything in it.
    static Result<RunLocks> Take(const std::string& journalFolder, const std::vector<std::string>& folders);

    // From this many folders on, a run takes the lock of every folder at once.
    static constexpr size_t kMostFolders = 64;

private:
    std::vector<int> m_fds;
};

// The folders of these paths (each once, in order of first appearance).
std::vector<std::string> FoldersOf(const std::vector<std::string>& paths);

} // namespace norvanta
