// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/new_name.h"

#include "filetime/file_times.h"
#include "support/temp_dir.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <regex>

namespace norvanta {
namespace {

// Checks the computation of a new file name from rename options, mostly through a table of cases
// run by one parameterized test. Each case starts from default options, changes a few fields, and
// compares the result of GetNewFileName with the exact expected name, so a case pins both a rule
// and its order against the other rules. The single tests further down cover what the table cannot
// express: unchecked rows, random names, the naming limits of different file systems, and the
// helpers that split a name and map characters.
struct PipelineCase {
    // Printed on failure and also turned into the test's name by the generator below, so two
    // labels must still differ once punctuation and blanks have become underscores.
    const char* Label;
    std::function<void(RenameOptions&)> Set;
    std::string Path;
    // Counts from zero while the numbers in names count from one: index 2 gives "3.txt", and index
    // 9 with a width of 3 gives "010".
    int64_t Index;
    std::string Expected;
};

class NewNamePipeline : public ::testing::TestWithParam<PipelineCase> {};

// The cases' folder "/d/" is on a file system that takes Windows names only (FAT, exFAT...).
NameContext OnWindowsFileSystem() {
    // Only the naming callback is set, and it gives the same answer for every folder. This is why
    // a colon typed in a prefix or a backslash in a replacement is expected in full width
    // throughout the table.
    NameContext context;
    context.NamingOf = [](std::string_view) { return FolderNaming{true, true}; };
    return context;
}

// The fourth argument marks the row as checked; with false the name would come back unchanged and
// the options would not matter.
TEST_P(NewNamePipeline, GivesTheExpectedName) {
    const PipelineCase& c = GetParam();
    RenameOptions options;
    c.Set(options);
    EXPECT_EQ(GetNewFileName(options, c.Path, c.Index, true, OnWindowsFileSystem()), c.Expected) << c.Label;
}

// A row sets only the fields it is about, so the expected names rest on the defaults of
// RenameOptions too: the rules leave the extension alone, and a replacement reaches every
// occurrence unless a row says otherwise.
const PipelineCase kPipelineCases[] = {
    {"nothing set keeps the name", [](RenameOptions&) {}, "/d/photo.JPG", 0, "photo.JPG"},
    {"extension lower-case", [](RenameOptions& o) { o.ExtCase = ExtCaseMode::Lowercase; }, "/d/photo.JPG", 0,
     "photo.jpg"},
    {"leading dot is all base name", [](RenameOptions& o) { o.NameCase = NameCaseMode::Uppercase; },
     "/d/.profile", 0, ".PROFILE"},
    {"upper-case touches ASCII only", [](RenameOptions& o) { o.NameCase = NameCaseMode::Uppercase; },
     "/d/straße é.txt", 0, "STRAßE é.txt"},
    {"first upper-case keeps the rest", [](RenameOptions& o) { o.NameCase = NameCaseMode::FirstUppercase; },
     "/d/aBC.txt", 0, "ABC.txt"},
    {"first upper-case on Chinese", [](RenameOptions& o) { o.NameCase = NameCaseMode::FirstUppercase; },
     "/d/中a.txt", 0, "中a.txt"},
    {"each word upper-cased", [](RenameOptions& o) { o.NameCase = NameCaseMode::EachWordUppercase; },
     "/d/meeting notes_2024-final(v2).txt", 0, "Meeting Notes_2024-Final(V2).txt"},
    {"each word keeps apostrophes, accents and the rest",
     [](RenameOptions& o) { o.NameCase = NameCaseMode::EachWordUppercase; }, "/d/don't élan iPhone.txt", 0,
     "Don't élan IPhone.txt"},
    {"transform result wins over the case change",
     [](RenameOptions& o) {
         // The transform starts from the original name and not from the upper-cased one. It has
         // nothing to convert in "abc", yet its result still replaces "ABC".
         o.NameCase = NameCaseMode::Uppercase;
         o.Transform = TransformMode::SimplifiedToTraditional;
     },
     "/d/abc.txt", 0, "abc.txt"},
    {"pinyin transform capitalised", [](RenameOptions& o) { o.Transform = TransformMode::Pinyin; },
     "/d/中国2024.jpg", 0, "ZhongGuo2024.jpg"},
    {"pinyin of an unknown character shows full width",
     [](RenameOptions& o) { o.Transform = TransformMode::PinyinInitials; }, "/d/\xE9\xBE\xA5中.txt", 0,
     "？Z.txt"},
    {"pinyin of a traditional character",
     [](RenameOptions& o) { o.Transform = TransformMode::PinyinInitials; }, "/d/發中.txt", 0, "FZ.txt"},
    {"numerals to digits", [](RenameOptions& o) { o.Transform = TransformMode::ChineseNumberToNumber; },
     "/d/第十章.txt", 0, "第10章.txt"},
    {"digits to numerals", [](RenameOptions& o) { o.Transform = TransformMode::NumberToChineseNumber; },
     "/d/2024年.txt", 0, "二千零二十四年.txt"},
    {"reset transform acts as none", [](RenameOptions& o) { o.Transform = TransformMode::Unselected; },
     "/d/发.txt", 0, "发.txt"},
    {"index number", [](RenameOptions& o) { o.NameCase = NameCaseMode::IndexNumber; }, "/d/x.txt", 2,
     "3.txt"},
    {"last dot starts the extension", [](RenameOptions& o) { o.ExtCase = ExtCaseMode::Uppercase; },
     "/d/a.tar.gz", 0, "a.tar.GZ"},
    {"delete extension", [](RenameOptions& o) { o.ExtCase = ExtCaseMode::DeleteExt; }, "/d/a.txt", 0, "a"},
    {"new extension gets a dot", [](RenameOptions& o) { o.NewExt = " md "; }, "/d/a.txt", 0, "a.md"},
    {"new extension with dot", [](RenameOptions& o) { o.NewExt = ".md"; }, "/d/a", 0, "a.md"},
    {"new name trimmed", [](RenameOptions& o) { o.NewName = "\t new \n"; }, "/d/a.txt", 0, "new.txt"},
    {"new name wins over case",
     [](RenameOptions& o) {
         // A typed name is used as it stands: the case rule would otherwise have given "X.txt".
         o.NewName = "x";
         o.NameCase = NameCaseMode::Uppercase;
     },
     "/d/a.txt", 0, "x.txt"},
    {"regex groups swap",
     [](RenameOptions& o) {
         // The hyphen splits the name into title and author, and the replacement puts group 2
         // first. The extension is not part of the text matched, so ".mp3" does not end up in the
         // second group.
         o.UseRegex = true;
         o.FindList = {R"((.*)\s*-\s*(.*))"};
         o.ReplaceList = {"$2-$1"};
     },
     "/d/标题-作者.mp3", 0, "作者-标题.mp3"},
    {"regex case-less unless match case",
     [](RenameOptions& o) {
         // Both "ABC" and "abc" match and each becomes one "x", hence "xx".
         o.UseRegex = true;
         o.MatchCase = false;
         o.FindList = {"abc"};
         o.ReplaceList = {"x"};
     },
     "/d/ABCabc.txt", 0, "xx.txt"},
    {"regex digit class is ASCII only",
     [](RenameOptions& o) {
         // The name holds an ASCII 1 and an Arabic-Indic digit; only the first becomes "#".
         o.UseRegex = true;
         o.FindList = {R"(\d)"};
         o.ReplaceList = {"#"};
     },
     "/d/a1٣.txt", 0, "a#٣.txt"},
    {"invalid regex skips only that pair",
     [](RenameOptions& o) {
         // "(" does not compile, so its pair is dropped and the bracket in the name stays. The
         // second pair still runs with its own replacement: "a" becomes "b".
         o.UseRegex = true;
         o.FindList = {"(", "a"};
         o.ReplaceList = {"x", "b"};
     },
     "/d/a(.txt", 0, "b(.txt"},
    {"regex replacement taken literally after groups",
     [](RenameOptions& o) {
         // The pattern has one group, so $1 gives "a" while $7 names no group and stays as text.
         // The backslash form is no group reference either; its backslash remains and is then
         // mapped to full width for the Windows file system.
         o.UseRegex = true;
         o.FindList = {"(a)"};
         o.ReplaceList = {"$1$7\\1"};
     },
     "/d/ba.txt", 0, "ba$7＼1.txt"},
    {"group text is not read as a group again",
     [](RenameOptions& o) {
         // Group 1 captures the text "$2" and group 2 captures "x". The result must be "x$2";
         // expanding the inserted text a second time would give "xx".
         o.UseRegex = true;
         o.FindList = {"(.*)_(.*)"};
         o.ReplaceList = {"$2$1"};
     },
     "/d/$2_x", 0, "x$2"},
    {"plain first only, case-less",
     [](RenameOptions& o) {
         // The first "A" matches because case is ignored, and the two that follow are left since
         // only one occurrence is replaced.
         o.FindList = {"a"};
         o.ReplaceList = {"b"};
         o.ReplaceAll = false;
         o.MatchCase = false;
     },
     "/d/Aaa", 0, "baa"},
    {"plain case-less folds beyond ASCII",
     [](RenameOptions& o) {
         // Matching folds accented letters, unlike the upper-case rule, which leaves them alone:
         // both "été" match "ÉTÉ".
         o.FindList = {"ÉTÉ"};
         o.ReplaceList = {"summer"};
         o.MatchCase = false;
     },
     "/d/été été.txt", 0, "summer summer.txt"},
    {"missing replacement line deletes",
     [](RenameOptions& o) {
         // Find and replace lines pair up by position. "x" becomes "z", and "y" has no partner, so
         // it is replaced by nothing.
         o.FindList = {"x", "y"};
         o.ReplaceList = {"z"};
     },
     "/d/xy.txt", 0, "z.txt"},
    {"with IgnoreExt off the pairs see the extension",
     [](RenameOptions& o) {
         // The text searched is now the whole "a.b.txt", so the dot before the extension turns
         // into an underscore as well. The dot is also a plain character here, because regular
         // expressions are off.
         o.IgnoreExt = false;
         o.FindList = {"."};
         o.ReplaceList = {"_"};
     },
     "/d/a.b.txt", 0, "a_b_txt"},
    {"insert at position",
     [](RenameOptions& o) {
         // The position is the number of characters that stay in front of the inserted text: two,
         // "ab".
         o.InsertPosition = 2;
         o.InsertPositionText = "-";
     },
     "/d/abcd", 0, "ab-cd"},
    {"insert at position from right",
     [](RenameOptions& o) {
         // Counted from the end, so two characters, "cd", stay behind the inserted text.
         o.InsertPosition = 2;
         o.InsertFromRight = true;
         o.InsertPositionText = "-";
     },
     "/d/abcd", 0, "ab-cd"},
    {"insert beyond the end does nothing",
     [](RenameOptions& o) {
         // Position 9 lies past the four characters. The text is not moved back to the end, it is
         // left out.
         o.InsertPosition = 9;
         o.InsertPositionText = "-";
     },
     "/d/abcd", 0, "abcd"},
    {"insert counts characters",
     [](RenameOptions& o) {
         // Each of these characters takes three bytes in UTF-8, so a position counted in bytes
         // would cut the first one apart.
         o.InsertPosition = 1;
         o.InsertPositionText = "-";
     },
     "/d/中文", 0, "中-文"},
    {"insert before found text",
     [](RenameOptions& o) {
         // Only the first "b" gets the text; the one at the end stays bare.
         o.InsertFindText = "b";
         o.InsertDirection = InsertDirectionMode::Before;
         o.InsertText = "_";
     },
     "/d/abcb", 0, "a_bcb"},
    {"insert after found text",
     [](RenameOptions& o) {
         // The direction is left at its default, which puts the text behind the match.
         o.InsertFindText = "b";
         o.InsertText = "_";
     },
     "/d/abcb", 0, "ab_cb"},
    {"prefix and suffix",
     [](RenameOptions& o) {
         // Both go around the base name, so the suffix lands before ".txt" and not after it.
         o.Prefix = "p_";
         o.Suffix = "_s";
     },
     "/d/x.txt", 0, "p_x_s.txt"},
    // The prefix and suffix go in before the deletions, so a delete class reaches them too.
    {"prefix blanks go with the deleted blanks",
     [](RenameOptions& o) {
         // The name is "a b x" by the time blanks are deleted, so the prefix loses both of its
         // own.
         o.Prefix = "a b ";
         o.DeleteBlank = true;
     },
     "/d/x.txt", 0, "abx.txt"},
    {"prefix with colon maps to full width", [](RenameOptions& o) { o.Prefix = "a:b"; }, "/d/x.txt", 0,
     "a：bx.txt"},
    {"prefix counter", [](RenameOptions& o) { o.Prefix = "<##>_"; }, "/d/x.txt", 4, "05_x.txt"},
    {"delete text, every occurrence", [](RenameOptions& o) { o.DeleteText = "ab"; }, "/d/abxab.txt", 0,
     "x.txt"},
    {"delete blanks only", [](RenameOptions& o) { o.DeleteBlank = true; }, "/d/a b\tc.txt", 0, "ab\tc.txt"},
    {"delete digits", [](RenameOptions& o) { o.DeleteNumber = true; }, "/d/a12b3.txt", 0, "ab.txt"},
    {"delete digits keeps stray bytes and whole characters", [](RenameOptions& o) { o.DeleteNumber = true; },
     "/d/1a\3772é3\303.txt", 0, "a\377é\303.txt"},
    {"delete lower-case", [](RenameOptions& o) { o.DeleteLowercase = true; }, "/d/aBcé.txt", 0, "Bé.txt"},
    {"delete upper-case", [](RenameOptions& o) { o.DeleteUppercase = true; }, "/d/aBcÉ.txt", 0, "acÉ.txt"},
    {"delete Chinese", [](RenameOptions& o) { o.DeleteChinese = true; }, "/d/中文abc？", 0, "abc？"},
    {"delete symbols", [](RenameOptions& o) { o.DeleteSymbol = true; }, "/d/中文abc？", 0, "中文abc"},
    {"delete symbols with IgnoreExt off keeps the dot",
     [](RenameOptions& o) {
         // The extension is in reach of the rule here, but the dot must survive or the file would
         // lose its type: only "#=!" goes.
         o.DeleteSymbol = true;
         o.IgnoreExt = false;
     },
     "/d/a#=!b.txt", 0, "ab.txt"},
    {"delete lower-case after a case-less regex",
     [](RenameOptions& o) {
         // The replacement runs first and gives "aYb", then the lower-case letters go and leave
         // "Y". Ignoring case applies to the search alone; if it reached the deletion, "Y" would
         // vanish too.
         o.UseRegex = true;
         o.MatchCase = false;
         o.FindList = {"X"};
         o.ReplaceList = {"Y"};
         o.DeleteLowercase = true;
     },
     "/d/axb.txt", 0, "Y.txt"},
    {"delete at position",
     [](RenameOptions& o) {
         // Positions to delete count from one: position 2 with a count of 2 removes "bc".
         o.DeletePosition = 2;
         o.DeletePositionCount = 2;
     },
     "/d/abcdef", 0, "adef"},
    {"delete at position from right",
     [](RenameOptions& o) {
         // Position 2 from the right is "e", and the count runs on to the left, so "de" goes.
         o.DeletePosition = 2;
         o.DeletePositionCount = 2;
         o.DeleteFromRight = true;
     },
     "/d/abcdef", 0, "abcf"},
    {"delete count runs to the end",
     [](RenameOptions& o) {
         // Only "e" and "f" are left from position 5, so a count of 99 stops at the end.
         o.DeletePosition = 5;
         o.DeletePositionCount = 99;
     },
     "/d/abcdef", 0, "abcd"},
    {"delete position beyond the end",
     [](RenameOptions& o) {
         // Six characters have no position 8, so nothing is deleted.
         o.DeletePosition = 8;
         o.DeletePositionCount = 1;
     },
     "/d/abcdef", 0, "abcdef"},
    {"delete before found text",
     [](RenameOptions& o) {
         // The two characters nearest to the found text go, "cd", and the hyphen stays.
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::Left;
         o.DeleteTextCount = 2;
     },
     "/d/abcd-ef", 0, "ab-ef"},
    {"delete before found text with itself",
     [](RenameOptions& o) {
         // Nine is more than the four characters in front of the hyphen; the count stops at the
         // start of the name, and IncludeSelf takes the hyphen along.
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::Left;
         o.DeleteTextCount = 9;
         o.IncludeSelf = true;
     },
     "/d/abcd-ef", 0, "ef"},
    {"delete after found text",
     [](RenameOptions& o) {
         // Removes one character behind the hyphen, the "c".
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::Right;
         o.DeleteTextCount = 1;
     },
     "/d/ab-cde", 0, "ab-de"},
    {"delete after found text with itself",
     [](RenameOptions& o) {
         // The hyphen goes in addition to the one character counted, so "-c" is removed.
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::Right;
         o.DeleteTextCount = 1;
         o.IncludeSelf = true;
     },
     "/d/ab-cde", 0, "abde"},
    {"delete all before with itself",
     [](RenameOptions& o) {
         // This direction needs no count: everything up to the hyphen goes, and the hyphen with
         // it.
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::LeftToStart;
         o.IncludeSelf = true;
     },
     "/d/2024-photo", 0, "photo"},
    {"delete all after",
     [](RenameOptions& o) {
         // IncludeSelf is left at its default, so the hyphen stays at the end.
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::RightToEnd;
     },
     "/d/2024-photo", 0, "2024-"},
    {"delete all after with itself",
     [](RenameOptions& o) {
         // The same deletion as above, but the hyphen is removed too.
         o.DeleteFindText = "-";
         o.DeleteDirection = DeleteDirectionMode::RightToEnd;
         o.IncludeSelf = true;
     },
     "/d/2024-photo", 0, "2024"},
    {"serial number",
     [](RenameOptions& o) {
         // Index 9 is number 10, padded with zeros to three digits. It takes the place of the base
         // name only.
         o.SerialNumber = true;
         o.SerialWidth = 3;
     },
     "/d/a.txt", 9, "010.txt"},
    {"serial number replaces the extension too when not ignored",
     [](RenameOptions& o) {
         // With the extension treated as part of the name, the number replaces all of it and no
         // ".txt" is added back.
         o.SerialNumber = true;
         o.SerialWidth = 3;
         o.IgnoreExt = false;
     },
     "/d/a.txt", 9, "010"},
    {"template with counter",
     [](RenameOptions& o) {
         // A single # takes its width from SerialWidth, so index 0 becomes "001". In the prefix
         // case above, two # signs give two digits.
         o.Template = "<#>_<name>";
         o.SerialWidth = 3;
     },
     "/d/pic.png", 0, "001_pic.png"},
    {"template picture tag falls back on png", [](RenameOptions& o) { o.Template = "<pdate>"; }, "/d/a.png",
     0, "a.png"},
    {"template self and name",
     [](RenameOptions& o) {
         // The two tags differ once a rule has changed the name: <self> gives the result so far,
         // "AB", and <name> gives the original "ab".
         o.Template = "<self>+<name>";
         o.NameCase = NameCaseMode::Uppercase;
     },
     "/d/ab.txt", 0, "AB+ab.txt"},
    {"unexpanded tag shows full width", [](RenameOptions& o) { o.Prefix = "<name>"; }, "/d/x.txt", 0,
     "＜name＞x.txt"},
    {"invalid UTF-8 bytes are kept and counted as characters",
     [](RenameOptions& o) {
         // The stray byte counts as one character, so position 2 falls right behind it, and the
         // letters on both sides are still upper-cased. The path literal is split after \xff
         // because a hex escape takes in every hex digit that follows, and "b" is one.
         o.NameCase = NameCaseMode::Uppercase;
         o.InsertPosition = 2;
         o.InsertPositionText = "-";
     },
     "/d/a\xff"
     "b.txt",
     0, "A\xff-B.txt"},
    {"regex works around invalid bytes",
     [](RenameOptions& o) {
         // The match lies between two bytes that are not valid UTF-8. Both must come out
         // unchanged, while the run "bb" becomes a single "c".
         o.UseRegex = true;
         o.FindList = {"b+"};
         o.ReplaceList = {"c"};
     },
     "/d/\xfe"
     "bb\xff.txt",
     0,
     "\xfe"
     "c\xff.txt"},
};

// GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so any
// other character of the label becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Cases, NewNamePipeline, ::testing::ValuesIn(kPipelineCases),
                         [](const ::testing::TestParamInfo<PipelineCase>& caseInfo) {
                             std::string name;
                             // The cast inside the loop matters: std::isalnum is undefined for a
                             // negative char.
                             for (const char* p = caseInfo.param.Label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The options would give "xa.TXT" for a checked row; neither the extension rule nor the prefix may
// show here.
TEST(NewName, UncheckedRowKeepsItsName) {
    RenameOptions options;
    options.ExtCase = ExtCaseMode::Uppercase;
    options.Prefix = "x";
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 0, false, NameContext{}), "a.txt");
}

// The context has no source of random text, so each call draws a new name. The extension is kept.
TEST(NewName, RandomNameIs32HexDigitsAndFreshEachCall) {
    RenameOptions options;
    options.NameCase = NameCaseMode::RandomName;
    const std::string a = GetNewFileName(options, "/d/a.txt", 0, true, NameContext{});
    const std::string b = GetNewFileName(options, "/d/a.txt", 0, true, NameContext{});
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}\\.txt"))) << a;
    EXPECT_NE(a, b);
}

// Only what the folder's file system forbids is mapped, and the name the file has never holds
// that: parts the rules leave alone stay as they are. With WindowsSafeNames all nine are mapped
// wherever the file lives.
TEST(NewName, MapsOnlyWhatTheFoldersFileSystemForbids) {
    // WindowsNames is what the folder's file system reports, WindowsSafe the setting that asks for
    // Windows names regardless of it.
    struct Case {
        const char* Label;
        std::function<void(RenameOptions&)> Set;
        const char* Path;
        bool WindowsNames;
        bool WindowsSafe;
        const char* Expected;
    };
    // Changes the extension only, so any character mapped in the base name was mapped without a
    // rule having touched it.
    const auto extLower = [](RenameOptions& o) { o.ExtCase = ExtCaseMode::Lowercase; };
    const auto prefix = [](RenameOptions& o) { o.Prefix = "a:b/c?"; };
    // The slash is mapped even on ext4, since no file name can hold one, while the colon and the
    // question mark stay there. A tag that is not expanded keeps its plain angle brackets for the
    // same reason.
    const Case cases[] = {
        {"untouched parts on ext4", extLower, "/d/Meeting: notes?.TXT", false, false, "Meeting: notes?.txt"},
        {"untouched parts, Windows-safe", extLower, "/d/Meeting: notes?.TXT", false, true,
         "Meeting： notes？.txt"},
        {"a rule's slash on ext4", prefix, "/d/x.txt", false, false, "a:b／c?x.txt"},
        {"a rule's text on FAT", prefix, "/d/x.txt", true, false, "a：b／c？x.txt"},
        {"a rule's text, Windows-safe", prefix, "/d/x.txt", false, true, "a：b／c？x.txt"},
        {"a tag left as typed on ext4", [](RenameOptions& o) { o.Suffix = "<self>"; }, "/d/x.txt", false,
         false, "x<self>.txt"},
    };
    for (const Case& c : cases) {
        RenameOptions options;
        c.Set(options);
        NameContext context;
        // The folder is passed with its closing slash and without the file name. The lambda refers
        // to the loop's row, which is fine as the context does not outlive the iteration.
        context.NamingOf = [&c](std::string_view folder) {
            EXPECT_EQ(folder, "/d/");
            return FolderNaming{c.WindowsNames, c.WindowsNames};
        };
        context.WindowsSafeNames = c.WindowsSafe;
        EXPECT_EQ(GetNewFileName(options, c.Path, 0, true, context), c.Expected) << c.Label;
    }
}

// The text depends on the seed, the path and the slot together: the same three give the same text,
// and changing one of them gives another.
TEST(NewName, StableRandomNamesRepeatForARowAndSlotAndDifferOtherwise) {
    const RandomSeed seed = NewRandomSeed();
    const std::string a = StableRandomName(seed, "/d/a.txt", "name");
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}"))) << a;
    EXPECT_EQ(StableRandomName(seed, "/d/a.txt", "name"), a);
    // The first three entries each change one input. In the last, slot and path joined would read
    // "name/d/a.txt" just as for the first name, so simply gluing them together would give equal
    // results.
    const struct {
        RandomSeed Seed;
        const char* Path;
        const char* Slot;
    } others[] = {{seed, "/d/b.txt", "name"},
                  {seed, "/d/a.txt", "Prefix"},
                  {NewRandomSeed(), "/d/a.txt", "name"},
                  // The slot and the path do not run into each other.
                  {seed, "e/d/a.txt", "nam"}};
    for (const auto& other : others)
        EXPECT_NE(StableRandomName(other.Seed, other.Path, other.Slot), a) << other.Path << " " << other.Slot;
}

TEST(NewName, ARowsRandomNameAndTagsHoldUnderOneContext) {
    RenameOptions options;
    options.NameCase = NameCaseMode::RandomName;
    options.Prefix = "<r>-";
    options.Suffix = "-<r>";
    NameContext context;
    // One seed for the whole context is what makes a name repeatable between calls; a new seed for
    // every call would change it each time.
    context.RandomText = StableRandomNames(NewRandomSeed());
    const std::string a = GetNewFileName(options, "/d/a.txt", 0, true, context);
    EXPECT_TRUE(std::regex_match(a, std::regex("([0-9a-f]{32})-[0-9a-f]{32}-([0-9a-f]{32})\\.txt"))) << a;
    // Painted again, planned or renamed: the same name.
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 0, true, context), a);
    EXPECT_NE(GetNewFileName(options, "/d/b.txt", 1, true, context), a);
    // The prefix's and the suffix's random texts are drawn apart.
    EXPECT_NE(a.substr(0, 32), a.substr(a.size() - 36, 32));
}

// The nine characters each have a full-width counterpart, and the closing "x" shows that others
// pass through.
TEST(NewName, ReplaceInvalidFileNameCharsMapsAllNine) {
    EXPECT_EQ(ReplaceInvalidFileNameChars("\\/:*?\"<>|x"), "＼／：＊？”＜＞｜x");
}

// The last dot of the file name starts the extension, unless it is the name's first character.
// Dots in folder names do not count, as "/a/b.c/file" shows.
TEST(NewName, SplitFileNameFindsTheExtension) {
    struct Case {
        const char* Path;
        const char* Base;
        const char* Ext;
    };
    // The extension keeps its dot, so base and extension joined give the file name back, even for
    // "name." with an extension of just ".". In "..x" the second dot is not the first character,
    // so it does split.
    const Case cases[] = {{"/a/b.c/file", "file", ""},
                          {"/a/.hidden", ".hidden", ""},
                          {"/a/x.tar.gz", "x.tar", ".gz"},
                          {"name.", "name", "."},
                          {"/a/..x", ".", ".x"}};
    for (const Case& c : cases) {
        const NameParts parts = SplitFileName(c.Path);
        EXPECT_EQ(parts.BaseName, c.Base) << c.Path;
        EXPECT_EQ(parts.Ext, c.Ext) << c.Path;
    }
}

} // namespace
} // namespace norvanta
