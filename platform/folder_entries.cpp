#include "platform/folder_entries.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

void FolderEntries::Add(std::string_view name, uint8_t type, uint64_t ino) {
    Entries.push_back(
        Entry{static_cast<uint32_t>(Names.size()), static_cast<uint16_t>(name.size()), type, 0, ino});
    Names += name;
}

FolderEntries ReadFolderEntries(int fd, const std::atomic<bool>* stop) {
    FolderEntries out;
    struct stat folder {};
    if (fstat(fd, &folder) != 0) return out;
    out.Dev = static_cast<uint64_t>(folder.st_dev);
    // A folder's size grows with its entries on most file systems: room for them up front, so
    // that a big folder is not copied while it grows (pages are taken only as they are filled).
    const auto hint = static_cast<size_t>(std::clamp<off_t>(folder.st_size, 0, off_t{1} << 30));
    out.Entries.reserve(hint / 16 + 16);
    out.Names.reserve(hint + 256);
    // Big blocks: a folder of a million entries is a few hundred calls.
    std::vector<char> block(size_t{128} << 10);
    for (;;) {
        const ssize_t got = getdents64(fd, block.data(), block.size());
        if (got <= 0) {
            out.Complete = got == 0;
            return out;
        }
        if (stop && stop->load(std::memory_order_relaxed)) return out;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block.data() + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            out.Add(name, entry->d_type, entry->d_ino);
        }
    }
}

} // namespace norvanta
