// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {

// Replaces files whole, opens them for writing in place, and reads them into strings.
// WriteFileAtomically finds the real file behind symbolic links, fills a temporary file beside it,
// syncs that and renames it over the target, so a failure before the rename leaves the old content
// in place. OpenForWriting follows links by the same rules but hands back a descriptor to the file
// itself. System failures travel as errno values in the returned error, and g_fault can force one
// at a single chosen stage of the atomic write.
std::atomic<AtomicWriteFault> g_fault{AtomicWriteFault::None};

bool Faulty(AtomicWriteFault stage) {
    return g_fault.load() == stage;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened or
// joined to a name.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool TrustedLinkOwner(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

// Stays in the target's folder because rename cannot cross file systems: "/x/a.ini" becomes
// something like "/x/.a.ini.tmp4711". The name may already be taken; the caller finds out through
// O_EXCL and tries another.
std::string TempNameBeside(const std::string& path) {
    static thread_local std::mt19937 random{std::random_device{}()};
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".tmp" + std::to_string(random() % 1000000);
}

// write may accept only part of the data, so the loop carries on from where it stopped; an
// interrupted call is repeated.
bool WriteAll(int fd, const std::string& content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Applies to the whole process and stays in force until set back to None.
void SetAtomicWriteFaultForTesting(AtomicWriteFault fault) {
    g_fault.store(fault);
}

Result<std::string> WriteTarget(const std::string& path) {
    std::string target = path;
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        // A path that does not exist is returned as it stands, which lets callers create the file,
        // also at the end of a dangling link.
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        if (!TrustedLinkOwner(st.st_uid))
            return Fail(EPERM, target + ": a symbolic link of another user; not written through it");
        std::string next(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), next.data(), next.size());
        if (n <= 0) return Fail(errno, target + ": " + std::strerror(errno));
        // readlink adds no terminator, so its count sets the length.
        next.resize(static_cast<size_t>(n));
        // A relative link counts from the folder that holds it: "/a/b" pointing to "../c" becomes
        // "/a/../c".
        target = next[0] == '/' ? next : FolderOf(target) + "/" + next;
    }
    return Fail(ELOOP, path + ": " + std::strerror(ELOOP));
}

// The caller owns the returned descriptor and must close it. Links are already resolved, so with
// O_NOFOLLOW a link that appears at the target afterwards makes the open fail.
Result<int> OpenForWriting(const std::string& path, int flags, mode_t mode) {
    Result<std::string> target = WriteTarget(path);
    if (!target) return std::unexpected(target.error());
    // Not blocking on a FIFO someone put there; only a regular file is written to.
    const int fd =
        open(target->c_str(), O_WRONLY | O_CREAT | flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return Fail(errno, path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(EINVAL, path + ": not a regular file");
    }
    // O_NONBLOCK was needed only for the open; the caller gets ordinary blocking writes.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Result<int> OpenForAppend(const std::string& path, mode_t mode) {
    return OpenForWriting(path, O_APPEND, mode);
}

Result<> WriteFileAtomically(const std::string& path, const std::string& content, mode_t newFileMode) {
    Result<std::string> resolved = WriteTarget(path);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    const std::string& target = *resolved;

    struct stat old;
    const bool hadFile = lstat(target.c_str(), &old) == 0;
    if (hadFile && S_ISDIR(old.st_mode)) return FailOn(path, EISDIR);

    std::string temp;
    int fd = -1;
    // Only a name collision is worth another try; other errors end the loop at once. The forced
    // fault sets errno itself so that it takes the same way out.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TempNameBeside(target);
        fd = Faulty(AtomicWriteFault::Create)
                 ? (errno = EACCES, -1)
                 : open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return FailOn(path, errno);

    // Takes the error as a value, since close and unlink may change errno. A negative fd means it
    // is already closed.
    auto fail = [&](int error) {
        if (fd >= 0) close(fd);
        unlink(temp.c_str());
        return FailOn(path, error);
    };

    // Owner first, then mode, because changing the owner can clear the set-user-ID bits. A refusal
    // is ignored and the write goes on.
    if (hadFile) {
        // Keep the old file's permissions, and its owner where we may set it.
        (void)!fchown(fd, old.st_uid, old.st_gid);
        (void)!fchmod(fd, old.st_mode & 07777);
    }
    if (Faulty(AtomicWriteFault::Write)) return fail(ENOSPC);
    if (!WriteAll(fd, content)) return fail(errno);
    if (Faulty(AtomicWriteFault::Sync)) return fail(EIO);
    // Synced before the rename; otherwise a crash could leave the name pointing to a file whose
    // data never reached the disk.
    if (fsync(fd) != 0) return fail(errno);
    int closing = close(fd);
    // Reset even when close failed, so that fail does not close the same number twice.
    fd = -1;
    if (closing != 0) return fail(errno);
    if (Faulty(AtomicWriteFault::Rename)) return fail(EXDEV);
    if (rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

    // Make the rename itself durable; a failure here no longer endangers the content.
    int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

namespace {

std::unexpected<Error> TooLarge(const std::string& path, uint64_t maxBytes) {
    return Fail(EFBIG, path + " is larger than " + std::to_string(maxBytes >> 20) + " MiB and is not read");
}

// The rest of an open file, closing it; fails with EFBIG past `maxBytes` (the file may grow while
// it is read).
Result<std::string> ReadAllAndClose(int fd, const std::string& path, uint64_t maxBytes, size_t expected) {
    std::string content;
    content.reserve(expected);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            return FailOn(path, error);
        }
        if (n == 0) break;
        // Checked before appending, so a file of exactly maxBytes passes and one byte more fails.
        if (content.size() + static_cast<size_t>(n) > maxBytes) {
            close(fd);
            return TooLarge(path, maxBytes);
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return content;
}

} // namespace

// Sets no size limit and accepts whatever the path opens, unlike ReadTextFile.
Result<std::string> ReadFileContent(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FailOn(path, errno);
    return ReadAllAndClose(fd, path, UINT64_MAX, 0);
}

Result<std::string> ReadTextFile(const std::string& path, uint64_t maxBytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FailOn(path, errno);
    // Zeroed so that a failed fstat falls through to EINVAL and does not test an unset mode.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FailOn(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // Refuses a large file before reading it; growth after this point is caught in
    // ReadAllAndClose.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return TooLarge(path, maxBytes);
    }
    return ReadAllAndClose(fd, path, maxBytes, static_cast<size_t>(st.st_size));
}

// Follows links, so a link to a regular file counts, while a dangling one or an unreachable path
// gives false.
bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace norvanta
