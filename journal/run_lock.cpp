// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/run_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace norvanta {

namespace {

// Keeps two runs from moving files in the same folder at once, using flock on files in a lock
// folder beside the journals. Take identifies each folder by device and inode, then holds a shared
// lock on all.lock plus an exclusive lock per folder, or all.lock alone, exclusively, when the
// folders are many. The descriptors are the locks: they last as long as the RunLocks object that
// owns them. FoldersOf reduces file paths to their distinct folders.
std::string LockFolder(const std::string& journalFolder) {
    return journalFolder + "locks/";
}

// Opens (making it when missing) and locks a lock file without blocking: -1 and errno on failure.
int LockFile(const std::string& path, int how) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // A lock held elsewhere gives EWOULDBLOCK at once, which Take reports as busy. The code is
    // saved because close may overwrite errno.
    if (flock(fd, how | LOCK_NB) != 0) {
        const int code = errno;
        close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

} // namespace

RunLocks::~RunLocks() {
    for (int fd : m_fds)
        close(fd);
}

// The source is left with no descriptors, so its destructor cannot close the locks that moved
// here.
RunLocks::RunLocks(RunLocks&& other) noexcept : m_fds(std::exchange(other.m_fds, {})) {}

RunLocks& RunLocks::operator=(RunLocks&& other) noexcept {
    if (this != &other) {
        for (int fd : m_fds)
            close(fd);
        m_fds = std::exchange(other.m_fds, {});
    }
    return *this;
}

Result<RunLocks> RunLocks::Take(const std::string& journalFolder, const std::vector<std::string>& folders) {
    const std::string lockFolder = LockFolder(journalFolder);
    if (mkdir(lockFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(errno, "cannot make the lock folder " + lockFolder + ": " + std::strerror(errno));
    struct Key {
        dev_t Dev;
        ino_t Ino;
        std::string Folder;
    };
    std::vector<Key> keys;
    for (const std::string& folder : folders) {
        struct stat st {};
        // Followed: a link to a folder is that folder.
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        keys.push_back(Key{st.st_dev, st.st_ino, folder});
    }
    // One order for every run, so that two runs never wait on each other in turn.
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return std::tie(a.Dev, a.Ino) < std::tie(b.Dev, b.Ino); });
    // Needs the sort, as unique drops only neighbours. Two paths to one folder must give one key:
    // a second open of the same lock file would conflict with the run's own flock.
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const Key& a, const Key& b) { return a.Dev == b.Dev && a.Ino == b.Ino; }),
               keys.end());
    const auto busy = [](const std::string& where) {
        return Fail(EBUSY, "another run is moving files in " + where + "; try again when it has ended");
    };
    RunLocks locks;
    // The exclusive lock shuts out every other run, since even a small one needs all.lock shared.
    const bool all = keys.size() >= kMostFolders;
    const int every = LockFile(lockFolder + "all.lock", all ? LOCK_EX : LOCK_SH);
    if (every < 0) {
        if (errno == EWOULDBLOCK)
            return busy(keys.size() == 1 ? keys.front().Folder : "some of these folders");
        return Fail(errno, "cannot lock " + lockFolder + "all.lock: " + std::strerror(errno));
    }
    locks.m_fds.push_back(every);
    if (all) return locks;
    for (const Key& key : keys) {
        const std::string path =
            lockFolder + std::to_string(key.Dev) + "-" + std::to_string(key.Ino) + ".lock";
        const int fd = LockFile(path, LOCK_EX);
        if (fd < 0) {
            // Returning here destroys `locks`, which releases what was taken so far.
            if (errno == EWOULDBLOCK) return busy(key.Folder);
            return Fail(errno, "cannot lock " + path + ": " + std::strerror(errno));
        }
        locks.m_fds.push_back(fd);
    }
    return locks;
}

std::vector<std::string> FoldersOf(const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    std::unordered_set<std::string_view> seen;
    std::string_view last;
    for (const std::string& path : paths) {
        const size_t slash = path.rfind('/');
        // The slash is kept: "/a/b.txt" gives "/a/", and "b.txt" gives an empty folder.
        const std::string_view folder =
            std::string_view(path).substr(0, slash == std::string::npos ? 0 : slash + 1);
        // Skips the set lookup for runs of paths in one folder. The emptiness test lets a first
        // folder that is "" through, as it equals the initial `last`.
        if (!folders.empty() && folder == last) continue;
        last = folder;
        // The views point into `paths`, which outlives the set; the result gets copies, in order
        // of first appearance.
        if (seen.insert(folder).second) folders.emplace_back(folder);
    }
    return folders;
}

} // namespace norvanta
