// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/renamed_pairs.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Covers a changed path, an unchanged one, an empty side on either end, both sides empty, and
// multi-byte names of different lengths.
const std::vector<RenamedPair> kPairs = {
    {"/d/a.txt", "/d/b.txt"},
    {"/d/same", "/d/same"},
    {"", "/d/only new"},
    {"/d/only old", ""},
    {"", ""},
    {"/d/中文.txt", "/d/sub/長い名前.txt"},
};

TEST(RenamedPairsTest, GivesBackEveryPairAsAdded) {
    RenamedPairs pairs;
    // Reserves less than the six pairs need, so the container also has to grow while it is filled.
    pairs.reserve(2);
    for (const RenamedPair& pair : kPairs)
        pairs.push_back(pair);
    ASSERT_EQ(pairs.size(), kPairs.size());
    for (size_t i = 0; i < kPairs.size(); ++i) {
        EXPECT_EQ(pairs[i].OldPath, kPairs[i].OldPath) << i;
        EXPECT_EQ(pairs[i].NewPath, kPairs[i].NewPath) << i;
    }
    size_t seen = 0;
    // Iterating gives views, which are turned into a RenamedPair to compare the text. seen then
    // shows that the loop reached the last pair.
    for (const RenamedPairView pair : pairs)
        EXPECT_EQ(RenamedPair(pair), kPairs[seen++]);
    EXPECT_EQ(seen, kPairs.size());
    EXPECT_EQ(pairs, kPairs);
}

TEST(RenamedPairsTest, ACopyAddedToLeavesTheOriginalAsItWas) {
    const RenamedPairs original(kPairs);
    RenamedPairs copy = original;
    EXPECT_EQ(copy, original);
    // If the copy shared its storage with the original, this would show up in the original, which
    // must still equal kPairs.
    copy.push_back("/d/x", "/d/y");
    EXPECT_EQ(original, kPairs);
    ASSERT_EQ(copy.size(), kPairs.size() + 1);
    EXPECT_EQ(copy[kPairs.size()], (RenamedPair{"/d/x", "/d/y"}));
    EXPECT_FALSE(copy == original);
}

TEST(RenamedPairsTest, ReversedTurnsEachPairAround) {
    const RenamedPairs reversed = RenamedPairs(kPairs).Reversed();
    ASSERT_EQ(reversed.size(), kPairs.size());
    for (size_t i = 0; i < kPairs.size(); ++i)
        EXPECT_EQ(reversed[i], (RenamedPair{kPairs[i].NewPath, kPairs[i].OldPath})) << i;
    // Reversing twice gives back the first pairs in their first order, including those with an
    // empty side.
    EXPECT_EQ(reversed.Reversed(), kPairs);
    EXPECT_TRUE(RenamedPairs().Reversed().empty());
}

TEST(RenamedPairsTest, EqualOnlyWithTheSamePairsInTheSameOrder) {
    const RenamedPairs pairs(kPairs);
    std::vector<RenamedPair> swapped = kPairs;
    std::swap(swapped[0], swapped[1]);
    // The same text cut at another place: "/d/a" + "b" against "/d/ab" + "".
    EXPECT_FALSE(RenamedPairs({{"/d/a", "b"}}) == RenamedPairs({{"/d/ab", ""}}));
    EXPECT_FALSE(pairs == RenamedPairs(swapped));
    // Leaves out the last pair: a list that is only the beginning of another is not equal to it.
    EXPECT_FALSE(pairs == std::vector<RenamedPair>(kPairs.begin(), kPairs.end() - 1));
    EXPECT_TRUE(RenamedPairs() == std::vector<RenamedPair>{});
    EXPECT_TRUE(RenamedPairs() == RenamedPairs(std::vector<RenamedPair>{}));
}

} // namespace
} // namespace norvanta
