#pragma once

// The storage behind FileListModel, shared by its source files only.

#include "filelist/file_list.h"

#include <cstring>
#include <memory>
#include <vector>

namespace norvanta {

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

// Path texts packed in large blocks: no per-path allocation, and texts never move.
struct FileListModel::Arena {
    static constexpr size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> Blocks;
    size_t Used = kBlockSize;
    size_t Reserved = 0;

    const char* Store(std::string_view text) {
        if (text.empty()) return "";
        if (text.size() > kBlockSize / 4) {
            auto block = std::make_unique_for_overwrite<char[]>(text.size());
            std::memcpy(block.get(), text.data(), text.size());
            Reserved += text.size();
            const char* out = block.get();
            // Before the block being filled, which stays last.
            Blocks.insert(Blocks.empty() ? Blocks.end() : Blocks.end() - 1, std::move(block));
            return out;
        }
        if (Used + text.size() > kBlockSize) {
            Blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            Reserved += kBlockSize;
            Used = 0;
        }
        char* out = Blocks.back().get() + Used;
        std::memcpy(out, text.data(), text.size());
        Used += text.size();
        return out;
    }
    size_t BytesReserved() const { return Reserved; }
};

// Open addressing from path text to entry id; every entry stays in it until the store is rebuilt.
struct FileListModel::PathIndex {
    std::vector<uint32_t> Slots;
    size_t Count = 0;

    std::optional<uint32_t> Find(std::string_view path, uint32_t hash,
                                 const std::vector<Entry>& entries) const {
        if (Slots.empty()) return std::nullopt;
        size_t mask = Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            uint32_t id = Slots[i];
            if (id == kNoEntry) return std::nullopt;
            const Entry& entry = entries[id];
            if (entry.Hash == hash && entry.View() == path) return id;
        }
    }

    void Insert(uint32_t id, const std::vector<Entry>& entries) {
        if ((Count + 1) * 4 > Slots.size() * 3) Grow(entries);
        Place(id, entries[id].Hash);
        ++Count;
    }

    size_t Bytes() const { return Slots.capacity() * sizeof(uint32_t); }

private:
    void Place(uint32_t id, uint32_t hash) {
        size_t mask = Slots.size() - 1;
        size_t i = hash & mask;
        while (Slots[i] != kNoEntry)
            i = (i + 1) & mask;
        Slots[i] = id;
    }

    void Grow(const std::vector<Entry>& entries) {
        std::vector<uint32_t> old = std::move(Slots);
        Slots.assign(old.empty() ? 64 : old.size() * 2, kNoEntry);
        for (uint32_t id : old) {
            if (id != kNoEntry) Place(id, entries[id].Hash);
        }
    }
};

} // namespace norvanta
