// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/hash_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace norvanta {
namespace {

// Ids put in and taken out at random against a plain map, in a table kept full to two thirds so
// that probe runs are long and wrap around its end. Hashes are drawn from few values so that
// many ids share a home slot, and from both halves of the word (the part a slot keeps and the
// rest): an id moved into a gap it may not fill, or left behind one, is no longer found.
TEST(HashSlotsTest, TakingIdsOutKeepsEveryOtherFindable) {
    struct Case {
        const char* Label;
        uint64_t (*HashOf)(uint32_t key);
    };
    const Case cases[] = {
        {"shared homes", [](uint32_t key) -> uint64_t { return (uint64_t{key % 37} << 32) | key; }},
        {"spread", [](uint32_t key) -> uint64_t { return (uint64_t{key} * 0x9E3779B97F4A7C15ull) ^ key; }},
        {"only low bits differ", [](uint32_t key) -> uint64_t { return uint64_t{key}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        HashSlots slots;
        slots.Reserve(200);
        std::map<uint32_t, uint64_t> in; // id -> hash
        const auto find = [&slots](uint32_t id, uint64_t hash) {
            return slots.Find(hash, [id](uint32_t stored) { return stored == id; });
        };
        std::mt19937 random(3);
        for (int step = 0; step < 20000; ++step) {
            const uint32_t key = random() % 600;
            const uint64_t hash = c.HashOf(key);
            if (in.contains(key)) {
                slots.Remove(hash, key);
                in.erase(key);
                ASSERT_EQ(find(key, hash), HashSlots::kNone) << "step " << step;
            } else if (in.size() < 340) { // of 512 slots
                slots.Insert(hash, key);
                in.emplace(key, hash);
            }
            if (step % 97 != 0) continue;
            for (const auto& [id, h] : in)
                ASSERT_EQ(find(id, h), id) << "step " << step << ", id " << id;
        }
        for (const auto& [id, hash] : in)
            EXPECT_EQ(find(id, hash), id);
    }
}

} // namespace
} // namespace norvanta
