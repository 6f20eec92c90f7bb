// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/large_table.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace norvanta {
namespace {

// Big tables start on a huge-page boundary (else the first and last 2 MiB are never huge pages)
// and go back to the system when freed; small ones are ordinary blocks.
TEST(LargeTable, BigTablesAreWholeAlignedHugePagesGivenBack) {
    constexpr size_t kHugePage = size_t{2} << 20;
    const size_t before = LargeBytesInUse();
    {
        std::vector<char, LargeTableAllocator<char>> table(3 * (size_t{1} << 20), 'x');
        EXPECT_EQ(reinterpret_cast<uintptr_t>(table.data()) % kHugePage, 0u);
        EXPECT_EQ(LargeBytesInUse() - before, 2 * kHugePage);
        EXPECT_EQ(table.back(), 'x');
        std::vector<int, LargeTableAllocator<int>> small(100, 7);
        EXPECT_EQ(LargeBytesInUse() - before, 2 * kHugePage);
        EXPECT_EQ(small[99], 7);
    }
    EXPECT_EQ(LargeBytesInUse(), before);
}

} // namespace
} // namespace norvanta
