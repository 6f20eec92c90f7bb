// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The storage behind FileListModel, shared by its source files only.

#include "filelist/file_list.h"

#include <cstring>
#include <memory>
#include <vector>

namespace norvanta {

using IdVector = std::vector<uint32_t, LargeTableAllocator<uint32_t>>;

inline constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

enum EntryFlags : uint8_t {
    kInList = 1,   // a row of FileList
    kInAll = 2,    // in AllFileList while it differs from FileList
    kChecked = 4,  // the check mark
    kRemoving = 8, // picked by the operation under way
    kPicked = 16,  // scratch mark of one operation
};

inline uint32_t HashPath(std::string_view path) {
    size_t h = std::hash<std::string_view>{}(path);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// One distinct path: its text in the arena, its hash, its status and its marks. 24 bytes.
struct FileListModel::Entry {
    const char* Data = nullptr;
    uint32_t Size = 0;
    uint32_t Hash = 0;
    uint32_t Status = 0;
    uint8_t Flags = 0;
    std::string_view View() const { return {Data, Size}; }
    // Still in FileList or AllFileList.
    bool Live(bool allShared) const { return (Flags & kInList) || (!allShared && (Flags & kInAll)); }
};

// Path texts packed in large blocks: no per-path allocation, and texts never move. The blocks
// grow from 64 KiB to 2 MiB, so that a list of a few files does not pay for zeroing a huge page.
struct FileListModel::Arena {
    static constexpr size_t kBlockSize = size_t{2} << 20;
    static constexpr size_t kFirstBlockSize = size_t{64} << 10;
    struct Block {
        char* Data;
        size_t Size;
    };
    std::vector<Block> Blocks;
    char* Cursor = nullptr; // the free end of the block being filled
    size_t Room = 0;
    size_t LastSize = 0;      // of the block being filled
    std::vector<char*> Spare; // blocks taken ahead (Reserve), used in turn before new ones

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (const Block& block : Blocks)
            FreeLarge(block.Data, block.Size);
        for (char* block : Spare)
            FreeLarge(block, kBlockSize);
    }

    // Blocks enough for about `bytes` more text; `room` is told where that text will go, in the
    // order it is filled.
    void Reserve(size_t bytes, std::vector<Prefault::Range>& room) {
        size_t free = 0;
        if (Room > 0) {
            room.push_back({Cursor, Room});
            free += Room;
        }
        for (free += Spare.size() * kBlockSize; free < bytes; free += kBlockSize)
            Spare.push_back(static_cast<char*>(AllocateLarge(kBlockSize)));
        for (char* block : Spare)
            room.push_back({block, kBlockSize});
    }

    const char* Store(std::string_view text) {
        if (text.empty()) return "";
        if (text.size() > kBlockSize / 4) {
            Block block{static_cast<char*>(AllocateLarge(text.size())), text.size()};
            std::memcpy(block.Data, text.data(), text.size());
            // Before the block being filled, which stays last.
            Blocks.insert(Blocks.empty() || Cursor == nullptr ? Blocks.end() : Blocks.end() - 1, block);
            return block.Data;
        }
        if (text.size() > Room) {
            Block block{nullptr, kBlockSize};
            if (!Spare.empty()) {
                block.Data = Spare.front();
                Spare.erase(Spare.begin());
            } else {
                block.Size = LastSize == 0 ? kFirstBlockSize : std::min(kBlockSize, LastSize * 2);
                while (block.Size < text.size())
                    block.Size *= 2;
                block.Data = static_cast<char*>(AllocateLarge(block.Size));
            }
            Blocks.push_back(block);
            Cursor = block.Data;
            Room = block.Size;
            LastSize = block.Size;
        }
        char* out = Cursor;
        std::memcpy(out, text.data(), text.size());
        Cursor += text.size();
        Room -= text.size();
        return out;
    }
};

// Open addressing from path text to entry id; every entry stays in it until the store is rebuilt.
// A slot holds the hash beside the id, so probing reads no entry until the hashes agree.
struct FileListModel::PathIndex {
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    std::vector<uint64_t, LargeTableAllocator<uint64_t>> Slots;
    size_t Count = 0;

    static uint64_t Pack(uint32_t id, uint32_t hash) { return (uint64_t{hash} << 32) | id; }

    std::optional<uint32_t> Find(std::string_view path, uint32_t hash, const EntryVector& entries) const {
        if (Slots.empty()) return std::nullopt;
        size_t mask = Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            uint64_t slot = Slots[i];
            if (slot == kEmpty) return std::nullopt;
            if (static_cast<uint32_t>(slot >> 32) != hash) continue;
            auto id = static_cast<uint32_t>(slot);
            if (entries[id].View() == path) return id;
        }
    }

    void Prefetch(uint32_t hash) const {
        if (!Slots.empty()) __builtin_prefetch(&Slots[hash & (Slots.size() - 1)]);
    }

    // Room for `count` paths in all without growing on the way.
    void Reserve(size_t count) {
        size_t size = Slots.empty() ? 64 : Slots.size();
        while (count * 4 > size * 3)
            size *= 2;
        if (size != Slots.size()) Rehash(size);
    }

    void Insert(uint32_t id, uint32_t hash) {
        if ((Count + 1) * 4 > Slots.size() * 3) Grow();
        Place(Pack(id, hash));
        ++Count;
    }

private:
    void Place(uint64_t packed) {
        size_t mask = Slots.size() - 1;
        size_t i = static_cast<uint32_t>(packed >> 32) & mask;
        while (Slots[i] != kEmpty)
            i = (i + 1) & mask;
        Slots[i] = packed;
    }

    void Grow() { Rehash(Slots.empty() ? 64 : Slots.size() * 2); }

    void Rehash(size_t size) {
        std::vector<uint64_t, LargeTableAllocator<uint64_t>> old = std::move(Slots);
        Slots.assign(size, kEmpty);
        for (uint64_t packed : old) {
            if (packed != kEmpty) Place(packed);
        }
    }
};

} // namespace norvanta
