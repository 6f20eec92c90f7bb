// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_naming.h"

#include <gtest/gtest.h>
#include <string>

namespace norvanta {
namespace {

struct FoldCase {
    const char* A;
    const char* B;
    bool Same;
};

// Two names are one entry in a case-blind folder exactly when their folded names are equal.
TEST(FoldedNameTest, NamesAreOneWhereExFatTakesThemAsOne) {
    const FoldCase cases[] = {
        {"Readme.TXT", "README.txt", true},
        {"é.txt", "É.txt", true},     // Latin-1
        {"Ärger", "äRGER", true},     // mixed with ASCII
        {"Σίσυφος", "ΣΊΣΥΦΟΣ", true}, // Greek, with final sigma
        {"привет", "ПРИВЕТ", true},   // Cyrillic
        {"ı", "I", true},             // dotless i takes the ASCII capital
        {"ﬀ", "FF", false},           // upper case of more than one character
        {"straße", "STRASSE", false}, // likewise
        {"中文", "中文", true},
        {"a", "b", false},
        {"é", "e", false},
        {"\xff\xfe.txt", "\xff\xfe.TXT", true}, // bytes that are not UTF-8 stay as they are
        {"\xff", "\xfe", false},
        {"\U0001D41A", "\U0001D400", false}, // outside the Basic Multilingual Plane
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(FoldedName(c.A) == FoldedName(c.B), c.Same) << c.A << " / " << c.B;
}

struct FitCase {
    const char* Name;
    FolderNaming Naming;
    bool Fits;
};

TEST(NameFitsFolderTest, SaysWhichNamesTheFolderTakes) {
    const FolderNaming linux{};
    const FolderNaming windows{true, true, false};
    const FolderNaming fusefat{true, true, true};
    const FitCase cases[] = {
        {"a?b.txt", linux, true},
        {"a?b.txt", windows, false},
        {"a:b", windows, false},
        {"a\x01.txt", windows, false},
        {"end.", windows, false},
        {"end ", windows, false},
        {".hidden", windows, true},
        {"é.txt", windows, true},
        {"é.txt", fusefat, false},
        {"a\x7f"
         "b",
         windows, true},
        {"a\x7f"
         "b",
         fusefat, false},
        {"a~b.txt", fusefat, true},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(NameFitsFolder(c.Name, c.Naming), c.Fits) << c.Name;
}

} // namespace
} // namespace norvanta
