// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_entries.h"

#include <algorithm>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <linux/magic.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace norvanta {

namespace {

// ext4 gives a hash-indexed folder's entries in hash order, and an entry's position is its hash
// (64-bit positions: the major hash less its lowest bit, then the minor hash). Seeking to this
// position starts at the first entry whose major hash has its top bit set: half the entries.
constexpr off_t kSecondHalf = off_t{1} << 62;
constexpr off_t kReadToEnd = std::numeric_limits<off_t>::max();

bool IndexedExt4Folder(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0 || static_cast<unsigned long>(fs.f_type) != EXT4_SUPER_MAGIC) return false;
    int flags = 0;
    return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL) != 0;
}

// Reads from where `fd` stands (position `start`) up to the end, or up to the first entry whose
// position is `end` or beyond. False on a read error or a stop.
bool ReadEntries(int fd, off_t start, off_t end, FolderEntries& out, const std::atomic<bool>* stop) {
    // Big blocks: a folder of a million entries is a few hundred calls. Left unset, so a small
    // folder costs only the pages the kernel writes (zeroing the block faulted in all 32).
    constexpr size_t kBlockSize = size_t{128} << 10;
    const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    off_t position = start; // of the next entry: the previous entry's d_off
    for (;;) {
        const ssize_t got = getdents64(fd, block.get(), kBlockSize);
        if (got <= 0) return got == 0;
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block.get() + at);
            at += entry->d_reclen;
            if (position >= end) return true;
            position = entry->d_off;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            out.Add(name, entry->d_type, entry->d_ino);
        }
    }
}

void Reserve(FolderEntries& out, size_t folderBytes) {
    // A folder's size grows with its entries on most file systems: room for them up front, so
    // that a big folder is not copied while it grows (pages are taken only as they are filled).
    out.Entries.reserve(folderBytes / 16 + 16);
    out.Names.reserve(folderBytes + 256);
}

// The entries of the folder's second half, read by a second thread on a second handle, are
// appended to what this thread read of the first half: together the order of one read. Empty
// when the second handle cannot be had.
std::optional<bool> ReadInTwo(int fd, size_t folderBytes, FolderEntries& out, const std::atomic<bool>* stop) {
    const int second = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (second < 0) return std::nullopt;
    if (lseek(second, kSecondHalf, SEEK_SET) != kSecondHalf) {
        close(second);
        return std::nullopt;
    }
    FolderEntries tail;
    bool tailRead = false;
    std::exception_ptr failure;
    std::thread reader;
    try {
        reader = std::thread([&] {
            try {
                Reserve(tail, folderBytes / 2);
                tailRead = ReadEntries(second, kSecondHalf, kReadToEnd, tail, stop);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        close(second);
        return std::nullopt;
    }
    bool headRead = false;
    try {
        headRead = ReadEntries(fd, 0, kSecondHalf, out, stop);
    } catch (...) {
        reader.join();
        close(second);
        throw;
    }
    reader.join();
    close(second);
    if (failure) std::rethrow_exception(failure);
    const auto base = static_cast<uint32_t>(out.Names.size());
    out.Names += tail.Names;
    for (FolderEntries::Entry entry : tail.Entries) {
        entry.Offset += base;
        out.Entries.push_back(entry);
    }
    return headRead && tailRead;
}

} // namespace

void FolderEntries::Add(std::string_view name, uint8_t type, uint64_t ino) {
    Entries.push_back(
        Entry{static_cast<uint32_t>(Names.size()), static_cast<uint16_t>(name.size()), type, 0, ino});
    Names += name;
}

bool FolderReadsInTwo(int fd, uint64_t twoReadersFrom) {
    struct stat folder {};
    if (fstat(fd, &folder) != 0 || static_cast<uint64_t>(folder.st_size) < twoReadersFrom) return false;
    return std::thread::hardware_concurrency() >= 2 && lseek(fd, 0, SEEK_CUR) == 0 && IndexedExt4Folder(fd);
}

FolderEntries ReadFolderEntries(int fd, const std::atomic<bool>* stop, uint64_t twoReadersFrom) {
    FolderEntries out;
    struct stat folder {};
    if (fstat(fd, &folder) != 0) return out;
    out.Dev = static_cast<uint64_t>(folder.st_dev);
    const auto folderBytes = static_cast<size_t>(std::clamp<off_t>(folder.st_size, 0, off_t{1} << 30));
    Reserve(out, folderBytes);
    if (FolderReadsInTwo(fd, twoReadersFrom)) {
        if (std::optional<bool> complete = ReadInTwo(fd, folderBytes, out, stop)) {
            out.Complete = *complete;
            return out;
        }
    }
    out.Complete = ReadEntries(fd, 0, kReadToEnd, out, stop);
    return out;
}

} // namespace norvanta
