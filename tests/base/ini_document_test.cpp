// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ini_document.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Pins IniDocument down from text to text: a test parses a literal, reads it by section and key or
// writes to it, then compares the values or the serialized bytes. Reading folds letter case and
// joins sections of the same name, while serializing keeps the lines as they stood, so both views
// of one document are checked.
TEST(IniDocument, NamesMatchWithoutLetterCaseAndBlanksAreTrimmed) {
    IniDocument doc = IniDocument::Parse("[ Setting ]\r\n  IconSize =  3 \r\nTheme=\t2\t\r\n");
    EXPECT_EQ(doc.Value("setting", "iconsize"), "3");
    EXPECT_EQ(doc.Value("SETTING", "Theme"), "2");
    EXPECT_EQ(doc.Value("Setting", "Missing"), std::nullopt);
    EXPECT_EQ(doc.Value("Other", "IconSize"), std::nullopt);
}

// The first equals sign splits the line, so eq=x=y reads as x=y. An entry with nothing after the
// sign gives an empty text, not the nullopt of a missing key.
TEST(IniDocument, ValuesAreNeitherQuotedNorEscaped) {
    IniDocument doc = IniDocument::Parse("[S]\nq=\"a b\"\nslash=a\\nb\neq=x=y\nempty=\n");
    EXPECT_EQ(doc.Value("S", "q"), "\"a b\"");
    EXPECT_EQ(doc.Value("S", "slash"), "a\\nb");
    EXPECT_EQ(doc.Value("S", "eq"), "x=y");
    EXPECT_EQ(doc.Value("S", "empty"), "");
}

// [a] folds into [A], so k=4 loses to k=1 while the new key is still found. Entries keeps the
// losers too, which puts that key at index 3.
TEST(IniDocument, FirstEntryInFileOrderWinsAcrossRepeatedSections) {
    IniDocument doc = IniDocument::Parse("[A]\nk=1\nk=2\n[B]\nk=3\n[a]\nk=4\nonly=5\n");
    EXPECT_EQ(doc.Value("A", "k"), "1");
    EXPECT_EQ(doc.Value("A", "only"), "5");
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"A", "B"}));
    auto entries = doc.Entries("a");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string>{"only", "5"}));
}

TEST(IniDocument, SectionsJoinRepeatedNamesAtTheirFirstPlace) {
    IniDocument doc = IniDocument::Parse("k=0\n[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n[C]\n[b]\nw=4\n");
    const std::vector<IniDocument::Section> sections = doc.Sections();
    ASSERT_EQ(sections.size(), 3u);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sections[0].Name, "A");
    EXPECT_EQ(sections[0].Entries, (Entries{{"x", "1"}, {"z", "3"}}));
    EXPECT_EQ(sections[1].Name, "B");
    EXPECT_EQ(sections[1].Entries, (Entries{{"y", "2"}, {"w", "4"}}));
    EXPECT_EQ(sections[2].Name, "C");
    EXPECT_TRUE(sections[2].Entries.empty());
    for (const IniDocument::Section& section : sections)
        EXPECT_EQ(section.Entries, doc.Entries(section.Name)) << section.Name;
}

TEST(IniDocument, CommentsAndEntriesBeforeAnySectionAreNotInASection) {
    IniDocument doc = IniDocument::Parse("k=0\n; k=9\n[S]\n# k=8\n;x=1\nk=1\n");
    EXPECT_EQ(doc.Value("S", "k"), "1");
    EXPECT_EQ(doc.Entries("S").size(), 1u);
}

TEST(IniDocument, UntouchedTextIsWrittenBackByteForByte) {
    const std::string texts[] = {
        "; comment\n[A]\nx = 1\n\n[B]\n  y=2  \nodd line\n",
        "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
        "\xEF\xBB\xBF[A]\nx=\xFF\xFE bytes\n",
        "[A]\nx=1",
        "",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(IniDocument::Parse(text).Serialize(), text);
}

TEST(IniDocument, WriteReplacesInPlaceAndKeepsEverythingElse) {
    IniDocument doc = IniDocument::Parse("; top\n[Option]\nB = old\n; note\n[Setting]\nA=1\n");
    doc.SetValue("option", "b", "new");
    // The key keeps the file's spelling, B, though the caller wrote b; the blanks around the
    // equals sign go.
    EXPECT_EQ(doc.Serialize(), "; top\n[Option]\nB=new\n; note\n[Setting]\nA=1\n");
}

TEST(IniDocument, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd) {
    IniDocument doc = IniDocument::Parse("[A]\nx=1\n\n[B]\ny=2\n");
    doc.SetValue("A", "z", "3");
    doc.SetValue("C", "w", "4");
    // z goes above the blank line that ends section A, and a blank line is put before the new
    // section.
    EXPECT_EQ(doc.Serialize(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");

    // The last line has no break: it gets one first, in the document's own CRLF form.
    IniDocument crlf = IniDocument::Parse("[A]\r\nx=1");
    crlf.SetValue("A", "y", "2");
    EXPECT_EQ(crlf.Serialize(), "[A]\r\nx=1\r\ny=2\r\n");

    IniDocument empty;
    empty.SetValue("S", "k", "v");
    EXPECT_EQ(empty.Serialize(), "[S]\nk=v\n");
}

TEST(IniDocument, ALineBreakInAValueCannotBreakTheFile) {
    IniDocument doc;
    doc.SetValue("S", "k", "a\r\n[T]\nb");
    IniDocument again = IniDocument::Parse(doc.Serialize());
    // CR and LF become one blank each, hence two blanks after a.
    EXPECT_EQ(again.Value("S", "k"), "a  [T] b");
    EXPECT_FALSE(again.HasSection("T"));
}

} // namespace
} // namespace norvanta
