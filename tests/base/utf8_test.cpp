// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Checks that counting and indexing UTF-8 text stay consistent when it holds invalid bytes, each
// of which takes the place of one character.
TEST(Utf8, InvalidBytesCountAsOneCharacterEach) {
    struct Case {
        std::string text;
        size_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文", 2},
        {"a\xff"
         "b",
         3},
        {"\xe4\xb8", 2},          // a cut-off sequence: two stray bytes
        {"\xc0\xaf", 2},          // overlong slash
        {"\xed\xa0\x80", 3},      // encoded surrogate
        {"\xf0\x9f\x98\x80x", 2}, // emoji outside the BMP
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8::Length(c.text), c.length) << c.text;
}

TEST(Utf8, OffsetsRoundTrip) {
    // Characters start at bytes 0, 1, 4 and 5: a, the three bytes of 中, the stray 0xFF, b. Index 9
    // is past the end and gives the size, 6.
    const std::string text = "a中\xff"
                             "b";
    EXPECT_EQ(utf8::ByteOffset(text, 0), 0u);
    EXPECT_EQ(utf8::ByteOffset(text, 2), 4u);
    EXPECT_EQ(utf8::ByteOffset(text, 3), 5u);
    EXPECT_EQ(utf8::ByteOffset(text, 9), text.size());
    EXPECT_EQ(utf8::CharIndex(text, 4), 2u);
    EXPECT_FALSE(utf8::IsValid(text));
    EXPECT_TRUE(utf8::IsValid("中文"));
}

} // namespace
} // namespace norvanta
