// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_lookup.h"

#include <gtest/gtest.h>

#include <map>

namespace norvanta {
namespace {

// Checks that LookupOnce puts a cache in front of a text source: the source counts its calls by
// key, and a thousand rows asking for two keys must leave both counts at 1.
TEST(TextLookupTest, LookupOnceAsksTheSourceOncePerKey) {
    std::map<std::string, int> asked;
    const TextLookup source = [&asked](std::string_view key, std::string_view defaultText) {
        ++asked[std::string(key)];
        return key == "Succeed" ? std::string("Done") : std::string(defaultText);
    };
    const TextLookup once = LookupOnce(source);
    for (int row = 0; row < 1000; ++row) {
        EXPECT_EQ(once("Succeed", "成功"), "Done");
        EXPECT_EQ(once("Failed", "失败"), "失败");
    }
    // An empty text from the source is kept as it came.
    const TextLookup empty = LookupOnce([](std::string_view, std::string_view) { return std::string(); });
    EXPECT_EQ(empty("Succeed", "成功"), "");
    EXPECT_EQ(empty("Succeed", "成功"), "");
    EXPECT_EQ(asked, (std::map<std::string, int>{{"Failed", 1}, {"Succeed", 1}}));
    // Copies share what was asked.
    const TextLookup copy = once;
    EXPECT_EQ(copy("Succeed", "成功"), "Done");
    EXPECT_EQ(asked["Succeed"], 1);
    // Wrapping an empty function gives an empty function again, so a caller can still test the
    // result before calling it.
    EXPECT_FALSE(LookupOnce(TextLookup()));
}

} // namespace
} // namespace norvanta
