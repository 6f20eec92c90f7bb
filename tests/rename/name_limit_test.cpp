// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/name_limit.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Checks how a file name is parted from its extension, cut to the character and byte limits, and
// shortened to make room for a suffix; tables of inputs with expected names drive the first two,
// and Repeat builds the long names.
std::string Repeat(std::string_view unit, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += unit;
    return s;
}

TEST(NameLimit, Extension) {
    struct Case {
        std::string_view name;
        std::string_view ext;
    };
    // The last dot starts the extension unless it opens the name, so .profile has none while ..x
    // gives .x; a dot before a slash does not count.
    const Case cases[] = {
        {"a.txt", ".txt"}, {"a.tar.gz", ".gz"}, {".profile", ""}, {"noext", ""}, {"a.", "."},
        {"", ""},          {"dir.d/x", ""},     {"..x", ".x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameExtension(c.name), c.ext) << c.name;
}

TEST(NameLimit, CutKeepsExtensionAndFitsCharactersAndBytes) {
    const std::string han = "\xE4\xB8\xAD"; // 中, three bytes
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case {
        std::string label;
        std::string name;
        std::string expected;
    };
    // A name may take 255 bytes: with four for .txt, 251 remain, which hold 83 three-byte
    // characters (249 bytes) and no 84th.
    const Case cases[] = {
        {"short names stay", "a.txt", "a.txt"},
        {"exactly 255 stays", Repeat("a", 251) + ".txt", Repeat("a", 251) + ".txt"},
        {"300 characters", Repeat("a", 296) + ".txt", Repeat("a", 251) + ".txt"},
        // 150 characters fit the character limit but are 450 bytes.
        {"150 Chinese characters", Repeat(han, 150) + ".txt", Repeat(han, 83) + ".txt"},
        {"no cut inside a character", Repeat(emoji, 70), Repeat(emoji, 63)},
        {"invalid bytes are characters", Repeat("\xFF", 300) + ".jpg", Repeat("\xFF", 251) + ".jpg"},
        {"no extension", Repeat("b", 300), Repeat("b", 255)},
        {"dot file has no extension", "." + Repeat("c", 300), "." + Repeat("c", 254)},
        {"an extension too long to keep", "a." + Repeat("e", 300), "a." + Repeat("e", 253)},
    };
    for (const Case& c : cases) {
        std::string cut = CutLongName(c.name);
        EXPECT_EQ(cut, c.expected) << c.label;
        EXPECT_LE(cut.size(), kMaxNameBytes) << c.label;
        EXPECT_LE(utf8::Length(cut), kMaxNameChars) << c.label;
    }
}

TEST(NameLimit, FitNameMakesRoomForASuffix) {
    std::string base = Repeat("a", 251);
    // The suffix takes 7 bytes, so 248 of the 251 letters stay; the 8 bytes of (12).txt leave 247,
    // room for 82 whole three-byte characters.
    EXPECT_EQ(FitName(base, "(2).txt"), Repeat("a", 248) + "(2).txt");
    EXPECT_EQ(FitName("a", "(2).txt"), "a(2).txt");
    const std::string han = "\xE4\xB8\xAD";
    std::string fitted = FitName(Repeat(han, 83), "(12).txt");
    EXPECT_EQ(fitted, Repeat(han, 82) + "(12).txt");
}

} // namespace
} // namespace norvanta
