// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_arena.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace norvanta {
namespace {

// Views handed out earlier stay whole while later texts fill new blocks, a text bigger than a
// block included, and each is followed by a NUL for the system calls.
TEST(TextArenaTest, EarlierViewsSurviveLaterBlocks) {
    TextArena arena;
    std::vector<std::pair<std::string_view, std::string>> kept;
    for (int i = 0; i < 200000; ++i) {
        const std::string folder = "/folder" + std::to_string(i % 7) + "/";
        const std::string name = "name" + std::to_string(i);
        kept.emplace_back(arena.Append(folder, name), folder + name);
    }
    const std::string huge(3 << 20, 'h');
    kept.emplace_back(arena.Append(huge), huge);
    kept.emplace_back(arena.Append("", ""), "");
    kept.emplace_back(arena.Append("tail"), "tail");
    for (const auto& [view, expected] : kept) {
        ASSERT_EQ(view, expected);
        ASSERT_EQ(view.data()[view.size()], '\0');
    }
}

} // namespace
} // namespace norvanta
