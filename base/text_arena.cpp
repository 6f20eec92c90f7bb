// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_arena.h"

#include <algorithm>
#include <cstring>

namespace norvanta {

// Texts are packed end to end in the newest block. One that doesn't fit with its NUL opens another
// block, and the old tail stays unused.
std::string_view TextArena::Append(std::string_view first, std::string_view second) {
    const size_t size = first.size() + second.size();
    if (size + 1 > m_left) {
        // A text longer than kBlockSize gets a block exactly its size.
        const size_t block = std::max(kBlockSize, size + 1);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_free = m_blocks.back().get();
        m_left = block;
    }
    char* out = m_free;
    // An empty view may hold a null pointer, which memcpy must not get.
    if (!first.empty()) std::memcpy(out, first.data(), first.size());
    if (!second.empty()) std::memcpy(out + first.size(), second.data(), second.size());
    out[size] = '\0';
    m_free += size + 1;
    m_left -= size + 1;
    return {out, size};
}

} // namespace norvanta
