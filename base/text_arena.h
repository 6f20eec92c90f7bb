// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TextArena: many short texts in a few big blocks, for the new names of a big plan (rename/).

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace norvanta {

// Texts kept in big blocks that never move: a view of one stays valid while the arena lives, and
// a million short texts cost a few allocations instead of a million.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    TextArena(TextArena&&) noexcept = default;
    TextArena& operator=(TextArena&&) noexcept = default;

    // A copy of the two texts one after the other, followed by a NUL that is not part of the
    // view (so the copy can be handed to the system as it is).
    std::string_view Append(std::string_view first, std::string_view second = {});

private:
    static constexpr size_t kBlockSize = size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    size_t m_left = 0;
};

} // namespace norvanta
