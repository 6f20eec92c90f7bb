// SPDX-License-Identifier: GPL-3.0-or-later
#include "textmode/text_mode.h"

#include "platform/folder_naming.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvanta {
namespace {

using Lines = std::vector<std::string>;

// Counts view refreshes and forwards the model's text-mode hooks as the window does.
struct WindowListener : FileListListener {
    TextModeEditor* Editor = nullptr;
    // Tests compare this count before and after a step, to show that a change repaints once and
    // that a step without effect does not repaint.
    int Refreshes = 0;
    void ListViewRepaint() override { ++Refreshes; }
    void TextModeRefresh() override { Editor->RefillLines(); }
    void TextModeClear() override { Editor->ClearLines(); }
};

// Ties a real model and editor together through the listener, as the window would. Tests fill the
// model, open the text page, then edit lines and check two things: the lines shown and the
// hand-given names stored in the model.
class TextModeTest : public ::testing::Test {
protected:
    TextModeTest() {
        // Editor is set before the model learns of the listener, because the text-mode hooks use
        // the pointer without a check.
        listener.Editor = &editor;
        model.SetListener(&listener);
    }
    // Adds the rows without the finishing steps, so no refill runs.
    void AddRows(std::initializer_list<std::string> paths) {
        for (const std::string& p : paths)
            model.AddFileToList(p);
        model.UpdateCheckedStates(true);
    }
    // The marker keeps "no hand-given name" apart from a stored empty name, which some cases below
    // expect.
    std::string Custom(std::string_view path) const {
        const std::string* name = model.CustomName(path);
        return name ? *name : "<none>";
    }
    Lines CustomNames() const {
        Lines names;
        for (size_t i = 0; i < model.RowCount(); ++i)
            names.push_back(Custom(model.Path(i)));
        return names;
    }
    // Uses the regex and match-case switches as the test left them. Tests that need the result
    // call editor.Replace() themselves.
    void Replace(std::string search, std::string replacement) {
        editor.SetSearchText(std::move(search));
        editor.SetReplaceText(std::move(replacement));
        editor.Replace();
    }

    // The order of these members matters: the editor is built with a reference to the model and a
    // callback that reads options, so both come first. The callback reads options on each call, so
    // a test can change them after construction.
    FileListModel model;
    RenameOptions options;
    TextModeEditor editor{model, [this] { return options; }};
    WindowListener listener;
};

// ---- Lines of a memo text -------------------------------------------------------------------------

TEST(MemoLines, SplitAtEveryKindOfLineBreakAndDropOnlyAnEmptyLastLine) {
    // A CR LF pair is one break, so "a\n\r\nb" has three lines, not four. A final break ends its
    // line instead of opening another: "a\n" is one line, while "a\n\n" is "a" and an empty one.
    const struct {
        const char* Text;
        Lines Expected;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
        {"\n\nb", {"", "", "b"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\xff\n\xfe", {"a\xff", "\xfe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const Lines lines = SplitMemoLines(c.Text);
        EXPECT_EQ(lines, c.Expected);
        // Joining must keep an empty last line through the next split. That is why {"a", ""} joins
        // to "a\n\n": a plain "a\n" would split back to "a" alone.
        EXPECT_EQ(SplitMemoLines(JoinMemoLines(lines)), lines);
    }
    EXPECT_EQ(JoinMemoLines({"a", "b"}), "a\nb");
    EXPECT_EQ(JoinMemoLines({"a", ""}), "a\n\n");
}

// ---- Refill -----------------------------------------------------------------------------------

TEST_F(TextModeTest, OffThePageThereAreNoLines) {
    AddRows({"/d/a.txt"});
    // Away from the page a refill declines and reports false; the row only gets its line once the
    // page is entered.
    EXPECT_FALSE(editor.RefillLines());
    EXPECT_EQ(editor.LineCount(), 0u);
    EXPECT_EQ(model.CustomNameCount(), 0u);
    editor.EnterTextPage();
    EXPECT_EQ(editor.LineCount(), 1u);
    // Leaving the page lets the lines go.
    editor.SetTextPageActive(false);
    EXPECT_EQ(editor.LineCount(), 0u);
}

TEST_F(TextModeTest, ShowingThePageDrawsTheComputedNamesAndGivesNoRowAName) {
    options.NameCase = NameCaseMode::Uppercase;
    AddRows({"/d/ab.txt", "/d/cd.Jpg", "/d/noext"});
    // The flag is turned on although no row has a name, so the last check shows that entering the
    // page settles it back to false.
    model.SetCustomNamesInUse(true);
    EXPECT_TRUE(editor.EnterTextPage());
    EXPECT_EQ(editor.Lines(), (Lines{"AB", "CD", "NOEXT"}));
    EXPECT_EQ(editor.MemoText(), "AB\nCD\nNOEXT");
    // Looking at the names is no edit: the rows keep following the options.
    EXPECT_EQ(model.CustomNameCount(), 0u);
    EXPECT_FALSE(model.CustomNamesInUse());
}

// A row the script fails keeps its own name in the lines, as the list shows it.
TEST_F(TextModeTest, ARowTheScriptFailsShowsItsOwnName) {
    // The script returns "A.txt" for the first row and raises an error for the second. The line is
    // then the name without its extension in both cases.
    options.Script = "if row.base == 'b' then error('no') end return row.base:upper() .. row.ext";
    AddRows({"/d/a.txt", "/d/b.txt"});
    editor.EnterTextPage();
    EXPECT_EQ(editor.Lines(), (Lines{"A", "b"}));
}

TEST_F(TextModeTest, LinesShowExtensionsOnlyWhenTheRulesTouchThem) {
    // With IgnoreExt off the rules may change the extension, so it is part of the line. The other
    // tests that see bare names rely on it being on by default.
    const struct {
        bool IgnoreExt;
        Lines Expected;
    } cases[] = {{false, {"a.txt", "b"}}, {true, {"a", "b"}}};
    for (const auto& c : cases) {
        options.IgnoreExt = c.IgnoreExt;
        model.ClearList();
        AddRows({"/d/a.txt", "/d/b"});
        editor.EnterTextPage();
        EXPECT_EQ(editor.Lines(), c.Expected);
    }
}

TEST_F(TextModeTest, TheLineOfAHandGivenNameHasItsExtensionCut) {
    // The cut is at the last dot, except where that dot is the first character: ".hidden" stays
    // whole, while "..a" has its last dot at the second place and leaves ".". A final dot goes
    // too, and bytes that are not UTF-8 pass through.
    const struct {
        const char* Name;
        const char* Line;
    } cases[] = {
        {"b.jpg", "b"},     {"a.b.c", "a.b"}, {".hidden", ".hidden"},   {"..a", "."},          {"a.", "a"},
        {"noext", "noext"}, {"", ""},         {"x\xff.t\xfe", "x\xff"}, {"名字.文档", "名字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        model.ClearList();
        AddRows({"/d/file.bin"});
        model.SetCustomName("/d/file.bin", c.Name);
        editor.EnterTextPage();
        EXPECT_EQ(editor.Lines(), Lines{c.Line});
    }
}

TEST_F(TextModeTest, LinesPreferHandGivenNamesAndComputeTheRest) {
    // The first row is computed as "1_x.txt". The second shows its hand-given name without ".md"
    // and without the prefix, and the third is unchecked, so the prefix does not reach it either.
    options.Prefix = "<#>_";
    AddRows({"/d/x.txt", "/d/y.txt", "/d/z.txt"});
    model.SetCustomName("/d/y.txt", "hand.md");
    model.SetChecked(2, false);
    editor.EnterTextPage();
    // Serial numbers count by row position; an unchecked row keeps its current name.
    EXPECT_EQ(editor.Lines(), (Lines{"1_x", "hand", "z"}));
    EXPECT_EQ(CustomNames(), (Lines{"<none>", "hand.md", "<none>"}));
}

TEST_F(TextModeTest, AnEditedLineTakesTheExtensionOfTheFileNotOfTheComputedName) {
    // The computed name would be "b.jpg", with the extension in lower case. The edited line still
    // becomes "c.JPG", because the extension is taken from the path.
    options.NewName = "b";
    options.ExtCase = ExtCaseMode::Lowercase;
    AddRows({"/d/a.JPG"});
    editor.EnterTextPage();
    EXPECT_EQ(editor.Lines(), Lines{"b"});
    EXPECT_TRUE(editor.SetLine(0, "c"));
    EXPECT_EQ(Custom("/d/a.JPG"), "c.JPG");
}

TEST_F(TextModeTest, ALinePutBackToTheComputedNameDropsTheHandGivenName) {
    options.Suffix = "_s";
    AddRows({"/d/a.txt"});
    editor.EnterTextPage();
    EXPECT_TRUE(editor.SetLine(0, "mine"));
    EXPECT_EQ(Custom("/d/a.txt"), "mine.txt");
    // "a_s" is what the suffix gives for this row, so the entry is dropped rather than stored as
    // "a_s.txt". The row then follows the options again.
    EXPECT_TRUE(editor.SetLine(0, "a_s"));
    EXPECT_EQ(Custom("/d/a.txt"), "<none>");
    // The same line again is no change.
    EXPECT_FALSE(editor.SetLine(0, "a_s"));
}

TEST_F(TextModeTest, AnUntouchedLineKeepsAHandGivenNameWhateverItsExtension) {
    AddRows({"/d/a.txt"});
    // The line reads "typed". Rebuilding the name from it would give "typed.txt" and lose the
    // ".png", so writing an equal line must leave the entry alone and cause no repaint.
    model.SetCustomName("/d/a.txt", "typed.png");
    editor.EnterTextPage();
    const int before = listener.Refreshes;
    EXPECT_FALSE(editor.SetLine(0, "typed"));
    EXPECT_EQ(Custom("/d/a.txt"), "typed.png");
    EXPECT_EQ(listener.Refreshes, before);
}

TEST_F(TextModeTest, TheLinesFollowAddedRemovedAndClearedRows) {
    AddRows({"/d/a.txt"});
    editor.EnterTextPage();
    // Unlike AddRows, this goes through FinishAdding, so the lines must follow without a call to
    // RefillLines from the test.
    model.AddFileToList("/d/b.txt");
    model.FinishAdding();
    EXPECT_EQ(editor.Lines(), (Lines{"a", "b"}));
    model.RemoveFile({0});
    EXPECT_EQ(editor.Lines(), Lines{"b"});
    model.ClearList();
    EXPECT_TRUE(editor.Lines().empty());
    EXPECT_EQ(model.CustomNameCount(), 0u);
}

TEST_F(TextModeTest, WithAnEmptyListTypingWritesNothing) {
    // The text is applied before any row exists and must not be kept for later: entering the page
    // afterwards shows no lines.
    editor.ApplyNameEdits("old\nlines");
    const int before = listener.Refreshes;
    editor.EnterTextPage();
    EXPECT_TRUE(editor.Lines().empty());
    editor.ApplyNameEdits("typed");
    EXPECT_FALSE(editor.SetLine(0, "typed"));
    EXPECT_EQ(model.CustomNameCount(), 0u);
    EXPECT_EQ(listener.Refreshes, before);
}

// ---- Lines written back -------------------------------------------------------------------------

TEST_F(TextModeTest, LinesGoToTheFirstRowsOnly) {
    // Each case starts with "earlier.md" on the third row, to show whether a text reaches that
    // row. The third file has no extension, so its line "three" is stored as it is. "\nx\n" counts
    // as two lines, the first of them empty, and "" as none, which is why only the former writes
    // to the first row.
    const struct {
        const char* Text;
        Lines Expected;
    } cases[] = {
        // Three rows, two lines: the third row keeps its earlier entry.
        {"one\ntwo", {"one.txt", "two.jpg", "earlier.md"}},
        {"one\ntwo\nthree\nfour", {"one.txt", "two.jpg", "three"}},
        // An empty line gives only the extension.
        {"\nx\n", {".txt", "x.jpg", "earlier.md"}},
        // The rows' own names are no hand-given names.
        {"a\nb", {"<none>", "<none>", "earlier.md"}},
        {"", {"<none>", "<none>", "earlier.md"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        model.ClearList();
        AddRows({"/d/a.txt", "/d/b.jpg", "/d/c"});
        model.SetCustomName("/d/c", "earlier.md");
        editor.ApplyNameEdits(c.Text);
        EXPECT_EQ(CustomNames(), c.Expected);
    }
}

TEST_F(TextModeTest, APastedBlockGoesToTheLinesFromTheCurrentOneOn) {
    AddRows({"/d/a.txt", "/d/b.txt", "/d/c.txt"});
    editor.EnterTextPage();
    const int before = listener.Refreshes;
    // Starting at the second of three rows there is room for two lines, so the third one is
    // dropped and adds no row.
    EXPECT_TRUE(editor.SetLines(1, {"x", "y", "past the end"}));
    EXPECT_EQ(CustomNames(), (Lines{"<none>", "x.txt", "y.txt"}));
    // One refresh for the block.
    EXPECT_EQ(listener.Refreshes, before + 1);
}

TEST_F(TextModeTest, StoredNamesHaveInvalidCharactersReplaced) {
    // Where the folder takes Windows names only, all nine go; elsewhere only "/".
    const struct {
        bool WindowsNames;
        bool IgnoreExt;
        const char* Line;
        const char* Expected;
    } cases[] = {
        {true, false, "x/y?", "x／y？"},
        {true, false, "a:b*c\"d<e>f|g\\h", "a：b＊c”d＜e＞f｜g＼h"},
        {true, false, "", ""},
        {true, true, "x/y?", "x／y？.txt"},
        {true, true, "", ".txt"},
        {false, false, "x/y?", "x／y?"},
        {false, false, "a:b*c\"d<e>f|g\\h", "a:b*c\"d<e>f|g\\h"},
        {false, true, "x/y?", "x／y?.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // Replaces the folder lookup for the whole process. The lambda refers to the loop's case,
        // so it must not outlive the loop; the call after the loop puts the default back for the
        // tests that follow.
        SetFolderNamingForTesting([&c](const std::string&) {
            return FolderNaming{c.WindowsNames, c.WindowsNames};
        });
        options.IgnoreExt = c.IgnoreExt;
        model.ClearList();
        AddRows({"/d/a.txt"});
        // The added line break turns an empty Line into one empty line. Without it the text would
        // have no lines and the row would get no name at all.
        editor.ApplyNameEdits(c.Line + std::string("\n"));
        EXPECT_EQ(Custom("/d/a.txt"), c.Expected);
    }
    SetFolderNamingForTesting({});
}

TEST_F(TextModeTest, ProfileMemoTextWritesNamesWhicheverPageIsActive) {
    AddRows({"/d/a.txt", "/d/b.txt"});
    // The page is not active here: the names still reach the model, while the editor keeps no
    // lines of its own.
    ASSERT_FALSE(editor.TextPageActive());
    editor.ApplyNameEdits("p\r\nq\r\n");
    EXPECT_EQ(CustomNames(), (Lines{"p.txt", "q.txt"}));
    EXPECT_EQ(editor.LineCount(), 0u);
}

TEST_F(TextModeTest, AProfileCarriesLinesOnlyWhileHandGivenNamesAreInForce) {
    AddRows({"/d/a.txt", "/d/b.txt"});
    EXPECT_EQ(editor.ProfileText(), "");
    // One hand-given name is enough for the text to carry a line for each row. The first line is
    // the row's own name, so it keeps the rows aligned and gives no entry when read back.
    model.SetCustomName("/d/b.txt", "hand.txt");
    EXPECT_EQ(editor.ProfileText(), "a\nhand");
    // Read back into the same rows, the lines give the same names.
    model.ClearCustomNames();
    editor.ApplyNameEdits("a\nhand");
    EXPECT_EQ(CustomNames(), (Lines{"<none>", "hand.txt"}));
}

TEST_F(TextModeTest, BytesThatAreNotUtf8SurviveTheRoundTrip) {
    options.IgnoreExt = true;
    // Both the name and the extension hold bytes that are not valid UTF-8. The edited lines below
    // end in cut-off sequences, and they too must be stored byte for byte, followed by the file's
    // own extension.
    AddRows({"/d/\xff\xfe name.t\x80t", "/d/ok.txt"});
    editor.EnterTextPage();
    EXPECT_EQ(editor.Lines(), (Lines{"\xff\xfe name", "ok"}));
    editor.ApplyNameEdits("\xc3(\n\xe4\xb8");
    EXPECT_EQ(CustomNames(), (Lines{"\xc3(.t\x80t", "\xe4\xb8.txt"}));
}

TEST_F(TextModeTest, LineBreaksInFileNamesKeepTheLinesOnTheirRows) {
    AddRows({"/d/a\nb.txt", "/d/c\r.txt", "/d/e.txt"});
    editor.EnterTextPage();
    ASSERT_EQ(editor.Lines().size(), 3u);
    // A line break inside a name would split its line in two and shift the rows after it, so a
    // symbol stands for it in the text.
    EXPECT_EQ(editor.Lines()[0], "a" + std::string(kLineFeedSymbol) + "b");
    EXPECT_EQ(editor.Lines()[1], "c" + std::string(kCarriageReturnSymbol));
    // An untouched line gives the file its own name back, so it is no hand-given name.
    editor.ApplyNameEdits(editor.MemoText());
    EXPECT_EQ(model.CustomNameCount(), 0u);
    // On the way back the symbol becomes the real control character again, so the stored name
    // holds "\r".
    EXPECT_TRUE(editor.SetLine(1, "c" + std::string(kCarriageReturnSymbol) + "d"));
    EXPECT_EQ(Custom("/d/c\r.txt"), "c\rd.txt");
}

TEST_F(TextModeTest, TheShownNameIsTheHandGivenOneWhateverPageIsActive) {
    options.Suffix = "_s";
    AddRows({"/d/a.txt", "/d/b.txt"});
    model.SetCustomName("/d/a.txt", "hand.txt");
    // The first row has a hand-given name and keeps it without the suffix; the second shows the
    // computed one.
    for (const bool pageActive : {false, true}) {
        editor.SetTextPageActive(pageActive);
        EXPECT_EQ(editor.ShownNewName(0, options), "hand.txt");
        EXPECT_EQ(editor.ShownNewName(1, options), "b_s.txt");
    }
}

// ---- Replace ------------------------------------------------------------------------------------

struct ReplaceCase {
    const char* Name;
    Lines Input;
    const char* Search;
    const char* Replacement;
    bool Regex;
    bool MatchCase;
    Lines Expected;
};

// Runs the replace on plain lines, without a model, in both literal and regex mode. Each case must
// succeed; failures have their own tests below.
TEST(ReplaceTextLines, LiteralAndRegularExpressionCases) {
    // Some results need tracing. "$12" reads as "$1" followed by a 2, so "ab" gives "a2". Group
    // texts come from the line's first match: "1a2b3" puts <1> in all three places. For "a*" on
    // "aab", the run "aa" gives one dash, the empty match before b a second and the one at the end
    // a third: "--b-". Without match case, text is compared in upper case, so both forms of the
    // small sigma are equal, even where upper-casing changes the number of bytes.
    const ReplaceCase cases[] = {
        {"case-less literal", {"abcABC"}, "ABC", "1", false, false, {"11"}},
        {"exact literal", {"abcABC"}, "ABC", "1", false, true, {"abc1"}},
        {"no overlap", {"aaaa", "aaa"}, "aa", "b", false, true, {"bb", "ba"}},
        {"replacement not rescanned", {"aXa"}, "a", "aa", false, true, {"aaXaa"}},
        {"dollar is literal in literal mode", {"ab"}, "a", "$1\\0", false, true, {"$1\\0b"}},
        {"unicode upper-casing", {"Straße ÄÖÜ жук"}, "äöü ЖУК", "x", false, false, {"Straße x"}},
        {"final sigma", {"ΟΔΟΣ οδος"}, "οδοσ", "-", false, false, {"- -"}},
        {"upper-casing shortens bytes", {"ıxıy"}, "I", "i", false, false, {"ixiy"}},
        {"upper-casing lengthens bytes", {"aⱥb"}, "Ⱥ", "[]", false, false, {"a[]b"}},
        {"exact does not fold unicode", {"ÄÖÜ"}, "äöü", "x", false, true, {"ÄÖÜ"}},
        {"invalid bytes kept",
         {"\xff"
          "a\xfe"
          "A"},
         "a",
         "b",
         false,
         false,
         {"\xff"
          "b\xfe"
          "b"}},
        {"invalid byte in search",
         {"x\xff"
          "y"},
         "\xff",
         "_",
         false,
         true,
         {"x_y"}},
        {"swap groups",
         {"1-2", "3-4", "none"},
         R"((\d+)-(\d+))",
         "$2-$1",
         true,
         false,
         {"2-1", "4-3", "none"}},
        {"$12 is group 1 then 2", {"ab"}, "(a)(b)", "$12", true, false, {"a2"}},
        {"$0 and $7 stay", {"ab"}, "(a)", "$0$7$", true, false, {"$0$7$b"}},
        {"missing group is empty", {"ab"}, "(a)", "[$3]", true, false, {"[]b"}},
        {"group not taking part is empty", {"b"}, "(a)|(b)", "[$1|$2]", true, false, {"[|b]"}},
        {"first match groups for all", {"1a2b3"}, R"((\d))", "<$1>", true, false, {"<1>a<1>b<1>"}},
        {"group text is not expanded again", {"$2x"}, R"((\$2)(x))", "$1$2", true, true, {"$2x"}},
        {"backslash literal", {"a"}, "a", "\\1\\n", true, false, {"\\1\\n"}},
        {"empty matches", {"abc"}, "x*", "-", true, false, {"-a-b-c-"}},
        {"empty match after a match", {"aab"}, "a*", "-", true, false, {"--b-"}},
        {"case-less regex", {"ABC"}, "b", "x", true, false, {"AxC"}},
        {"match-case regex", {"ABC"}, "b", "x", true, true, {"ABC"}},
        {"unicode case-less regex", {"ЖУК"}, "жук", "bug", true, false, {"bug"}},
        {"characters not bytes", {"中文名"}, "^.", "X", true, false, {"X文名"}},
        {"invalid bytes around a regex match",
         {"\xff"
          "12\xfe"},
         R"(\d+)",
         "#",
         true,
         false,
         {"\xff#\xfe"}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const LineReplaceResult result =
            ReplaceTextLines(c.Input, c.Search, c.Replacement, c.Regex, c.MatchCase);
        EXPECT_FALSE(result.Failed);
        EXPECT_EQ(result.Lines, c.Expected);
    }
}

TEST(ReplaceTextLines, InvalidExpressionGivesNoLines) {
    // An open group, an open character class, a range with its ends swapped and a group name used
    // twice. None of them compiles, so the result has no lines, not even unchanged copies of the
    // input.
    for (const char* pattern : {"(", "[a-", "a{2,1}", "(?<n>a)(?<n>b)"}) {
        SCOPED_TRACE(pattern);
        const LineReplaceResult result = ReplaceTextLines({"a", "b"}, pattern, "x", true, false);
        EXPECT_TRUE(result.Failed);
        EXPECT_TRUE(result.Lines.empty());
    }
}

TEST(ReplaceTextLines, MatchFailureKeepsOnlyTheLinesBeforeIt) {
    // Nested quantifiers on a long run without the final letter exhaust the match limit.
    const std::string runaway(40, 'a');
    // "q1" has no match and is returned unchanged; the run of 40 letters then fails, and "q2" is
    // not reached.
    const LineReplaceResult result = ReplaceTextLines({"q1", runaway, "q2"}, "(a+)+b|x", "_", true, true);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Lines, Lines{"q1"});
}

TEST_F(TextModeTest, MatchFailureWritesTheLinesBeforeItAndKeepsTheRest) {
    AddRows({"/d/x1.txt", "/d/" + std::string(40, 'a') + ".txt", "/d/x2.txt"});
    editor.EnterTextPage();
    // Both switches start off, so one toggle each turns on regex and match case.
    editor.ToggleRegex();
    editor.ToggleMatchCase();
    editor.SetSearchText("(a+)+b|x");
    editor.SetReplaceText("y");
    const ReplaceResult result = editor.Replace();
    EXPECT_TRUE(result.RegexFailed);
    // "x2" would match, but it comes after the failing line and keeps its text. Only the first
    // row, finished before the failure, gets a name.
    EXPECT_EQ(editor.Lines(), (Lines{"y1", std::string(40, 'a'), "x2"}));
    EXPECT_EQ(CustomNames(), (Lines{"y1.txt", "<none>", "<none>"}));
}

TEST_F(TextModeTest, ReplaceRewritesLinesAndCustomNames) {
    AddRows({"/d/1-2.txt", "/d/3-4.txt", "/d/none.txt"});
    editor.EnterTextPage();
    editor.ToggleRegex();
    const int before = listener.Refreshes;
    // The digits and the dash are swapped in two of the rows; "none" has no match and so gets no
    // entry.
    editor.SetSearchText(R"((\d+)-(\d+))");
    editor.SetReplaceText("$2-$1");
    const ReplaceResult result = editor.Replace();
    EXPECT_TRUE(result.MemoChanged);
    EXPECT_FALSE(result.RegexFailed);
    EXPECT_EQ(editor.Lines(), (Lines{"2-1", "4-3", "none"}));
    EXPECT_EQ(CustomNames(), (Lines{"2-1.txt", "4-3.txt", "<none>"}));
    // Only the rows the replace changed are kept for its undo.
    EXPECT_EQ(editor.TextReplaceUndoCount(), 2u);
    EXPECT_TRUE(editor.CancelReplaceEnabled());
    // One refresh for the whole replace.
    EXPECT_EQ(listener.Refreshes, before + 1);
}

TEST_F(TextModeTest, ReplaceOverManyChunksOfRowsReachesEveryRow) {
    // More rows than one pass of the replace takes at a time.
    for (int i = 0; i < 10000; ++i)
        model.AddFileToList("/d/f" + std::to_string(i) + ".txt");
    model.UpdateCheckedStates(true);
    editor.EnterTextPage();
    Replace("f", "g");
    EXPECT_EQ(model.CustomNameCount(), 10000u);
    // The last row shows that the final chunk is written as well as the full ones.
    EXPECT_EQ(Custom("/d/f9999.txt"), "g9999.txt");
    editor.UndoReplace();
    EXPECT_EQ(model.CustomNameCount(), 0u);
}

TEST_F(TextModeTest, CancelReplaceBringsBackTheLinesAndTheirCustomNames) {
    AddRows({"/d/abc.txt", "/d/xbx.txt"});
    // The replace rebuilds this name with the file's extension, as "x_x.txt". Undo therefore has
    // to bring back the stored name itself, since the line "xbx" alone says nothing of ".md".
    model.SetCustomName("/d/xbx.txt", "xbx.md");
    editor.EnterTextPage();
    Replace("b", "_");
    ASSERT_EQ(CustomNames(), (Lines{"a_c.txt", "x_x.txt"}));

    const ReplaceResult result = editor.UndoReplace();
    EXPECT_TRUE(result.MemoChanged);
    EXPECT_EQ(editor.Lines(), (Lines{"abc", "xbx"}));
    EXPECT_EQ(CustomNames(), (Lines{"<none>", "xbx.md"}));
    // Cancelling also empties both text fields, not just the lines.
    EXPECT_TRUE(editor.SearchText().empty());
    EXPECT_TRUE(editor.ReplaceText().empty());
    EXPECT_FALSE(editor.CancelReplaceEnabled());
    // Undo keeps what it brings back: a second cancel changes nothing.
    EXPECT_FALSE(editor.UndoReplace().MemoChanged);
    EXPECT_EQ(editor.Lines(), (Lines{"abc", "xbx"}));
}

TEST_F(TextModeTest, LeavingThePageLetsTheUndoOfAReplaceGo) {
    AddRows({"/d/abc.txt"});
    editor.EnterTextPage();
    Replace("b", "_");
    ASSERT_EQ(editor.TextReplaceUndoCount(), 1u);
    // Dropping the undo data does not undo the replace itself; it only makes it final.
    editor.SetTextPageActive(false);
    EXPECT_EQ(editor.TextReplaceUndoCount(), 0u);
    EXPECT_FALSE(editor.CancelReplaceEnabled());
    // The names stay.
    EXPECT_EQ(Custom("/d/abc.txt"), "a_c.txt");
}

TEST_F(TextModeTest, UndoIsOneStepDeepAndRefillLeavesIt) {
    AddRows({"/d/aaa.txt"});
    editor.EnterTextPage();
    // The lines go from "aaa" to "bbb" to "ccc". Undo returns to "bbb", the state before the
    // second replace, and the refill in between must not discard that record.
    Replace("a", "b");
    Replace("b", "c");
    editor.RefillLines();
    editor.UndoReplace();
    EXPECT_EQ(editor.Lines(), Lines{"bbb"});
    EXPECT_EQ(Custom("/d/aaa.txt"), "bbb.txt");
}

TEST_F(TextModeTest, EmptySearchBeforeAnyReplaceChangesNothing) {
    AddRows({"/d/a.txt"});
    editor.EnterTextPage();
    // The name is set after the page was opened, so the line must show "kept" although the replace
    // itself changes nothing.
    model.SetCustomName("/d/a.txt", "kept.txt");
    const ReplaceResult result = editor.Replace();
    EXPECT_FALSE(result.MemoChanged);
    EXPECT_EQ(editor.Lines(), Lines{"kept"});
    EXPECT_EQ(Custom("/d/a.txt"), "kept.txt");
    // Cancel is on here even though the replace changed no line, so this state does not show that
    // there is something to restore.
    EXPECT_TRUE(editor.CancelReplaceEnabled());
}

TEST_F(TextModeTest, InvalidExpressionChangesNothingSilently) {
    AddRows({"/d/a.txt", "/d/b.txt"});
    editor.EnterTextPage();
    editor.ToggleRegex();
    editor.SetSearchText("(");
    editor.SetReplaceText("x");
    const ReplaceResult result = editor.Replace();
    // A bad expression is reported through the flag alone; lines and names stay as they were.
    EXPECT_TRUE(result.RegexFailed);
    EXPECT_FALSE(result.MemoChanged);
    EXPECT_EQ(editor.Lines(), (Lines{"a", "b"}));
    EXPECT_EQ(model.CustomNameCount(), 0u);
}

TEST_F(TextModeTest, ReplaceWorksOnTheLinesWithoutExtensions) {
    AddRows({"/d/photo.JPG"});
    editor.EnterTextPage();
    // "PHOTO" finds "photo" because case does not count by default.
    Replace("PHOTO", "pic");
    EXPECT_EQ(Custom("/d/photo.JPG"), "pic.JPG");
    // The line is just "pic", so a search for the extension finds nothing and the name stays.
    Replace("jpg", "png");
    EXPECT_EQ(Custom("/d/photo.JPG"), "pic.JPG");
}

TEST_F(TextModeTest, TheMatchCaseSwitchDecidesWhetherCaseCounts) {
    AddRows({"/d/Ab.txt"});
    editor.EnterTextPage();
    // The first toggle makes the search exact, so "ab" misses "Ab"; the second makes it match
    // again.
    editor.ToggleMatchCase();
    Replace("ab", "x");
    EXPECT_EQ(editor.Lines(), Lines{"Ab"});
    editor.ToggleMatchCase();
    Replace("ab", "x");
    EXPECT_EQ(editor.Lines(), Lines{"x"});
}

TEST_F(TextModeTest, LeavingThePageKeepsCustomNamesAndShowsThem) {
    AddRows({"/d/a.txt"});
    editor.EnterTextPage();
    editor.SetLine(0, "z");
    editor.SetTextPageActive(false);
    model.AddFileToList("/d/b.txt");
    // Adding a row fires the refill hook while the page is closed. That must not touch the name
    // typed earlier.
    model.FinishAdding();
    EXPECT_EQ(Custom("/d/a.txt"), "z.txt");
    EXPECT_EQ(editor.ShownNewName(0, options), "z.txt");
}

} // namespace
} // namespace norvanta
