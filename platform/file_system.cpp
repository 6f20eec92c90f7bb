// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/folder_naming.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace norvanta {

namespace {

BeforeRenameHook g_beforeRename;
AfterRenameHook g_afterRename;
LastLookHook g_lastLook;
bool g_noReplaceUnsupported = false;
std::atomic<uint64_t> g_tempCounter{0};
EntryLookupHook g_entryLookup;
bool g_exchangeUntried = false;
bool g_exchangeRefused = false;

// What is known of exchanges by device; the planner of the window and a run may ask at once.
struct ExchangeDevices {
    std::mutex Lock;
    std::unordered_map<uint64_t, bool> Works;
};
ExchangeDevices& Exchanges() {
    static ExchangeDevices devices;
    return devices;
}

bool FlagRefused(int error) {
    // EINVAL: the file system does not know the flag; ENOSYS: the kernel has no renameat2.
    return error == EINVAL || error == ENOSYS;
}

std::unexpected<Error> Refused(const std::string& from, const std::string& to, int error) {
    return Fail(error, "cannot rename " + from + " to " + to + ": " + std::strerror(error));
}

FolderHandles::At Whole(const std::string& path) {
    return FolderHandles::At{AT_FDCWD, path.c_str()};
}

// The errno value of a failure, 0 on success.
int LinkThenUnlink(FolderHandles::At from, FolderHandles::At to) {
    // link() fails with EEXIST atomically, so this never replaces; it works for files and
    // symbolic links only, on file systems with hard links.
    if (linkat(from.Fd, from.Name, to.Fd, to.Name, 0) != 0) return errno;
    if (unlinkat(from.Fd, from.Name, 0) != 0) {
        const int error = errno;
        unlinkat(to.Fd, to.Name, 0);
        return error;
    }
    return 0;
}

// The errno value of a failure, 0 on success.
int LookThenRename(FolderHandles::At from, FolderHandles::At to, const std::string& toPath) {
    // The file system refuses both the flag and hard links (folders, or vfat and exFAT through
    // FUSE), and a plain rename replaces whatever it finds. The kernel still checks the flag
    // against the name before it asks the file system, looking the name up afresh under its
    // lock on the folder: a refusal then means the name was free at that moment. The plain
    // rename follows at once. What another program puts there in between (a program that was
    // waiting for the folder while the kernel looked) is replaced; nothing on these file
    // systems renames only onto a free name, so that moment cannot be closed. A claim made at
    // the name earlier would not narrow it (it has to go before the rename) and would let a
    // program open it and write into it meanwhile.
    if (g_lastLook) g_lastLook(toPath);
    int error = ENOSYS;
    if (!g_noReplaceUnsupported) {
        if (renameat2(from.Fd, from.Name, to.Fd, to.Name, RENAME_NOREPLACE) == 0) return 0;
        error = errno;
        if (error != EINVAL && error != ENOSYS) return error;
    }
    // Without renameat2 at all, a look-up of our own comes nearest.
    struct stat st {};
    if (error == ENOSYS && (fstatat(to.Fd, to.Name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT))
        return EEXIST;
    // A folder can only ever replace an empty folder, never a file (and fusefat refuses even that).
    if (renameat(from.Fd, from.Name, to.Fd, to.Name) != 0) return errno;
    return 0;
}

PathStat StatAt(const std::string& path, FolderHandles::At at) {
    struct stat st;
    PathStat result;
    if (fstatat(at.Fd, at.Name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (!g_entryLookup) return result;
        const std::optional<std::string> found = g_entryLookup(path);
        if (!found || lstat(found->c_str(), &st) != 0) return result;
    }
    result.Exists = true;
    result.IsDir = S_ISDIR(st.st_mode);
    result.Dev = static_cast<uint64_t>(st.st_dev);
    result.Ino = static_cast<uint64_t>(st.st_ino);
    result.Links = static_cast<uint64_t>(st.st_nlink);
    return result;
}

Result<RenameMethod> RenameAt(const std::string& fromPath, const std::string& toPath, FolderHandles::At from,
                              FolderHandles::At to) {
    int error = g_beforeRename ? g_beforeRename(fromPath, toPath) : 0;
    if (error != 0) return Refused(fromPath, toPath, error);
    if (!g_noReplaceUnsupported) {
        if (renameat2(from.Fd, from.Name, to.Fd, to.Name, RENAME_NOREPLACE) == 0)
            return RenameMethod::NoReplace;
        error = errno;
        if (!FlagRefused(error)) return Refused(fromPath, toPath, error);
    }
    struct stat st;
    if (fstatat(from.Fd, from.Name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Refused(fromPath, toPath, errno);
    if (!S_ISDIR(st.st_mode)) {
        error = LinkThenUnlink(from, to);
        if (error == 0) return RenameMethod::LinkUnlink;
        if (error == EEXIST || error == ENOENT) return Refused(fromPath, toPath, error);
    }
    error = LookThenRename(from, to, toPath);
    if (error != 0) return Refused(fromPath, toPath, error);
    return RenameMethod::LookThenRename;
}

} // namespace

FolderHandles::At FolderHandles::Resolve(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return Whole(path);
    const size_t folderLength = slash + 1;
    const char* name = path.c_str() + folderLength;
    if (m_lastFd >= 0 && m_lastFolder.size() == folderLength &&
        path.compare(0, folderLength, m_lastFolder) == 0)
        return At{m_lastFd, name};
    std::string_view folder(path.data(), folderLength);
    int fd = -1;
    for (const auto& [openFolder, openFd] : m_open) {
        if (openFolder == folder) {
            fd = openFd;
            break;
        }
    }
    if (fd < 0) {
        if (m_open.size() >= 64) {
            // Close one that is not the last one handed out (a rename holds two at a time).
            auto victim = m_open.begin()->second == m_lastFd ? m_open.begin() + 1 : m_open.begin();
            close(victim->second);
            m_open.erase(victim);
        }
        fd = open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return Whole(path);
        m_open.emplace_back(folder, fd);
    }
    m_lastFolder = folder;
    m_lastFd = fd;
    return At{fd, name};
}

void FolderHandles::Forget() {
    for (const auto& entry : m_open)
        close(entry.second);
    m_open.clear();
    m_lastFolder.clear();
    m_lastFd = -1;
}

void FolderHandles::ForgetUnder(const std::string& path) {
    for (const auto& entry : m_open) {
        const std::string& folder = entry.first;
        if (folder.size() > path.size() && folder.compare(0, path.size(), path) == 0 &&
            folder[path.size()] == '/') {
            Forget();
            return;
        }
    }
}

PathStat StatPath(const std::string& path) {
    return StatAt(path, Whole(path));
}

PathStat StatPath(const std::string& path, FolderHandles& folders) {
    return StatAt(path, folders.Resolve(path));
}

bool PathExists(const std::string& path) {
    return StatPath(path).Exists;
}

Result<RenameMethod> RenameNoReplace(const std::string& from, const std::string& to) {
    Result<RenameMethod> renamed = RenameAt(from, to, Whole(from), Whole(to));
    if (renamed && g_afterRename) g_afterRename(from, to);
    return renamed;
}

Result<RenameMethod> RenameNoReplace(const std::string& from, const std::string& to, FolderHandles& folders) {
    FolderHandles::At fromAt = folders.Resolve(from);
    FolderHandles::At toAt = folders.Resolve(to);
    Result<RenameMethod> renamed = RenameAt(from, to, fromAt, toAt);
    if (renamed && g_afterRename) g_afterRename(from, to);
    return renamed;
}

bool ExchangeRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool ExchangeWorksIn(std::string_view folderText) {
    if (g_exchangeUntried) return false;
    const std::string folder = folderText.empty() ? std::string(".") : std::string(folderText);
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool works = false;
    if (fstat(fd, &st) == 0) {
        ExchangeDevices& devices = Exchanges();
        std::lock_guard lock(devices.Lock);
        auto [known, inserted] = devices.Works.try_emplace(static_cast<uint64_t>(st.st_dev), false);
        // Only file systems that have exchanged names since long before any kernel we run on are
        // asked: FUSE hands the flag to a server that may ignore it and replace the target, and
        // vfat and exFAT ignore letter case anyway.
        if (inserted) known->second = OnNativeFileSystem(fd);
        works = known->second;
    }
    close(fd);
    return works;
}

Result<void> ExchangePaths(const std::string& a, const std::string& b, FolderHandles& folders) {
    int error = g_beforeRename ? g_beforeRename(a, b) : 0;
    if (error == 0 && g_exchangeRefused) error = EINVAL;
    const FolderHandles::At at = folders.Resolve(a);
    const FolderHandles::At bt = folders.Resolve(b);
    if (error == 0 && renameat2(at.Fd, at.Name, bt.Fd, bt.Name, RENAME_EXCHANGE) == 0) {
        folders.ForgetUnder(a);
        folders.ForgetUnder(b);
        if (g_afterRename) g_afterRename(a, b);
        return {};
    }
    if (error == 0) error = errno;
    if (ExchangeRefused(error)) {
        // Not to be planned again on this device by this process.
        struct stat st {};
        const std::string folder = a.substr(0, a.rfind('/') + 1);
        if (stat(folder.empty() ? "." : folder.c_str(), &st) == 0) {
            ExchangeDevices& devices = Exchanges();
            std::lock_guard lock(devices.Lock);
            devices.Works.insert_or_assign(static_cast<uint64_t>(st.st_dev), false);
        }
    }
    return Fail(error, "cannot exchange " + a + " and " + b + ": " + std::strerror(error));
}

std::string TemporaryName(const std::string& folder) {
    return folder + ".norvanta-" + std::to_string(getpid()) + "-" + std::to_string(++g_tempCounter) + ".tmp";
}

Result<std::string> RenameToTemporary(const std::string& from, const std::string& folder) {
    Result<RenameMethod> moved;
    // Only a name taken in between is worth another try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(folder);
        moved = RenameNoReplace(from, temp);
        if (moved) return temp;
        if (moved.error().Code != EEXIST) break;
    }
    return std::unexpected(std::move(moved.error()));
}

void SetBeforeRenameHookForTesting(BeforeRenameHook hook) {
    g_beforeRename = std::move(hook);
}

void SetLastLookHookForTesting(LastLookHook hook) {
    g_lastLook = std::move(hook);
}

void SetNoReplaceUnsupportedForTesting(bool unsupported) {
    g_noReplaceUnsupported = unsupported;
}

void SetAfterRenameHookForTesting(AfterRenameHook hook) {
    g_afterRename = std::move(hook);
}

void SetExchangeRefusedForTesting(bool untried, bool refused) {
    g_exchangeUntried = untried;
    g_exchangeRefused = refused;
    ExchangeDevices& devices = Exchanges();
    std::lock_guard lock(devices.Lock);
    devices.Works.clear();
}

void SetEntryLookupForTesting(EntryLookupHook hook) {
    g_entryLookup = std::move(hook);
}

} // namespace norvanta
