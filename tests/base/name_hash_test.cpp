// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/name_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace norvanta {
namespace {

// Every byte of a name counts, at every length the tail handling treats differently: a byte left
// out would put whole families of names ("a1", "a2", ...) in one slot.
TEST(NameHashTest, EveryByteOfEveryLengthChangesTheHash) {
    for (size_t length = 1; length <= 24; ++length) {
        const std::string base(length, 'a');
        std::set<uint64_t> hashes{HashName(base)};
        for (size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] = 'b';
            EXPECT_TRUE(hashes.insert(HashName(changed)).second) << "length " << length << ", byte " << at;
        }
    }
}

TEST(NameHashTest, LengthAndSeedCount) {
    std::set<uint64_t> hashes;
    for (size_t length = 0; length <= 24; ++length)
        EXPECT_TRUE(hashes.insert(HashName(std::string(length, '\0'))).second) << length;
    EXPECT_NE(HashName("track 01.txt", 1), HashName("track 01.txt", 2));
    EXPECT_EQ(HashName("track 01.txt"), HashName(std::string("track 01.txt")));
}

} // namespace
} // namespace norvanta
