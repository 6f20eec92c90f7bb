// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// FolderEntries: a folder read whole with getdents (names, types, inode numbers), for the folder
// scan and the plan view.

#include "base/large_table.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvanta {

// The entries of one folder as a single read of it found them, names packed in one text: a
// folder of a million entries costs two allocations, not a million.
struct FolderEntries {
    struct Entry {
        uint32_t Offset; // into Names
        uint16_t Length;
        uint8_t Type;  // DT_* as the folder gave it (DT_UNKNOWN on some file systems)
        uint8_t Flags; // free for the owner of the entries
        uint64_t Ino;
    };
    uint64_t Dev = 0;      // the folder's device
    bool Complete = false; // read to its end without an error
    // Both are read at random (names are looked up, and ordered): in huge pages where big.
    std::basic_string<char, std::char_traits<char>, LargeTableAllocator<char>> Names;
    std::vector<Entry, LargeTableAllocator<Entry>> Entries;

    std::string_view NameOf(const Entry& entry) const { return {Names.data() + entry.Offset, entry.Length}; }
    void Add(std::string_view name, uint8_t type, uint64_t ino);
};

// Where a big folder may be read by two threads, each taking half of it (folders of this many
// bytes and more, which is some 40,000 entries).
inline constexpr uint64_t kFolderReadsInTwoFrom = uint64_t{1} << 20;
// Whether ReadFolderEntries reads the folder in two halves: an ext4 folder indexed by name hash,
// of at least `twoReadersFrom` bytes, read from its start, where two threads can run.
bool FolderReadsInTwo(int fd, uint64_t twoReadersFrom = kFolderReadsInTwoFrom);
// Reads the open folder `fd` from where it stands ("." and ".." left out), in the folder's own
// order. `stop` is looked at between blocks; a read it cuts short is not Complete.
FolderEntries ReadFolderEntries(int fd, const std::atomic<bool>* stop = nullptr,
                                uint64_t twoReadersFrom = kFolderReadsInTwoFrom);

// Folders read moments ago, by their path with a final "/", for a later step of the same
// command to use instead of reading them again.
using FolderListings = std::unordered_map<std::string, FolderEntries>;

} // namespace norvanta
