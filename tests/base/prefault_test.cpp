// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/prefault.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace norvanta {
namespace {

// Taking the pages ahead never changes what is in them, even while the owner writes them.
TEST(PrefaultTest, MemoryKeepsWhatIsWrittenBeforeAndWhile) {
    constexpr size_t kBytes = size_t{16} << 20;
    auto* memory = static_cast<uint8_t*>(
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    const auto pattern = [](size_t i) { return static_cast<uint8_t>(i * 131 + (i >> 12)); };
    for (size_t i = 0; i < kBytes / 4; ++i)
        memory[i] = pattern(i);
    {
        Prefault ahead;
        // Unaligned ends: only whole pages inside are taken.
        ahead.Start({{memory + 3, kBytes / 2 - 5}, {memory + kBytes / 2, kBytes / 2}});
        for (size_t i = kBytes / 4; i < kBytes; ++i)
            memory[i] = pattern(i);
    }
    size_t wrong = 0;
    for (size_t i = 0; i < kBytes; ++i)
        wrong += memory[i] != pattern(i);
    EXPECT_EQ(wrong, 0u);
    munmap(memory, kBytes);
}

} // namespace
} // namespace norvanta
