// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/counter_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvanta {
namespace {

TEST(CounterGroups, EachRowCountsTheEarlierRowsOfItsGroup) {
    const std::vector<std::string> keys = {"2024-07-01", "2024-07-01", "2024-07-02", "2024-07-01",
                                           "2024-07-02"};
    std::vector<size_t> reads;
    CounterGroups groups([&](size_t row) {
        reads.push_back(row);
        return keys[row];
    });
    // Starting at row 3 shows that a count needs the rows before it, which are then fetched on
    // demand.
    EXPECT_EQ(groups.CounterIndex(3), 2); // rows 0 to 3 are read, in order
    EXPECT_EQ(reads, (std::vector<size_t>{0, 1, 2, 3}));
    // Rows 0, 1 and 3 share a date and count 0, 1, 2, while rows 2 and 4 count 0, 1. Asking again
    // for rows 0 to 3 must not call the reader a second time.
    const int64_t expected[] = {0, 1, 0, 2, 1};
    for (size_t row = 0; row < keys.size(); ++row)
        EXPECT_EQ(groups.CounterIndex(row), expected[row]) << row;
    EXPECT_EQ(reads.size(), keys.size()) << "each row is read once";
    EXPECT_EQ(groups.RowsRead(), keys.size());
}

} // namespace
} // namespace norvanta
