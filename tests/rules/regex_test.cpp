// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/regex.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Checks the regular expression helpers: a replacement takes its groups from the first match, and
// the text made that way then goes in at all matches. Hand-written rows pin down single rules, and
// a large grid of patterns and texts is compared with a second, two-step way to the same result.
// The last tests cover what lives longer than one call: compiled patterns, which are looked up
// again by text and flags, and the sign that a match was given up, which has to be cleared before
// the call it should tell about.
struct ReplaceCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters, digits or underscores.
    const char* Label;
    std::string Pattern;
    uint32_t Flags;
    std::string Subject;
    std::string Replacement;
    // Expected equal to Subject also says that the call must report false. A row therefore can't
    // describe a replacement that is made but leaves the text as it was.
    std::string Expected;
};

class ReplaceAllByFirstMatch : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllByFirstMatch, GivesTheExpectedText) {
    const ReplaceCase& c = GetParam();
    // The replacement works in place, so the row's text is copied first and stays available for
    // the comparison below.
    std::string subject = c.Subject;
    // For the pattern "(" the compiled code is null. The null goes straight into the call, which
    // has to take it as nothing to replace.
    const bool replaced =
        RegexReplaceAllByFirstMatch(CompiledRegex(c.Pattern, c.Flags), subject, c.Replacement);
    EXPECT_EQ(subject, c.Expected);
    EXPECT_EQ(replaced, c.Expected != c.Subject);
}

// Groups are filled once: "(\d)" on "a1b2" with "<$1>" makes "<1>" from the first match, and that
// text replaces the 2 as well, giving "a<1>b<1>". $1 to $6 are references, empty when the group is
// unset or the pattern has no such group, while $7 and a lone $ stay as text. An empty match moves
// on by a whole character, so "é中" is never split inside its bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllByFirstMatch,
    testing::Values(
        ReplaceCase{"EveryMatch", "IMG_", 0, "IMG_IMG_1", "P_", "P_P_1"},
        ReplaceCase{"NoMatch", "IMG_", 0, "DSC_1", "P_", "DSC_1"},
        ReplaceCase{"EmptyMatchesBetweenCharacters", "x*", 0, "abc", "-", "-a-b-c-"},
        ReplaceCase{"EmptyMatchRightAfterALongOne", "a*", 0, "baac", "-", "-b--c-"},
        ReplaceCase{"EmptyMatchesStepOverWholeCharacters", "x*", 0, "é中", "-", "-é-中-"},
        ReplaceCase{"EmptyMatchesStepOverInvalidBytes", "x*", 0, "\377\303", "-", "-\377-\303-"},
        ReplaceCase{"CrLfIsOneStepWhenItIsTheNewline", "(*CRLF)x*", 0, "\r\n", "-", "-\r\n-"},
        ReplaceCase{"CrLfIsTwoStepsOtherwise", "x*", 0, "\r\n", "-", "-\r-\n-"},
        ReplaceCase{"GroupsOfTheFirstMatchOnly", "(\\d)", 0, "a1b2", "<$1>", "a<1>b<1>"},
        ReplaceCase{"SixGroupsUnsetOnesEmpty", "(a)(b)?(c)?(d)?(e)?(f)?", 0, "ab", "[$1$2$3$4$5$6$7]",
                    "[ab$7]"},
        ReplaceCase{"GroupBeyondThePattern", "(a)", 0, "a", "$1$2$", "a$"},
        ReplaceCase{"BracedGroupsLetADigitFollow", "(\\d)(x)", 0, "1x", "${1}0${2}", "10x"},
        ReplaceCase{"BracedGroupsOnlyOneToSix", "(a)", 0, "a", "${7}${1", "${7}${1"},
        ReplaceCase{"BracedGroupsTakeTheCase", "(\\w+)", 0, "ab", "\\U${1}x", "ABX"},
        ReplaceCase{"CaselessBeyondAscii", "ä", kRegexCaseless, "ÄxäX", "o", "oxoX"},
        ReplaceCase{"CaseKeptWithoutTheFlag", "ä", 0, "ÄxäX", "o", "ÄxoX"},
        ReplaceCase{"InvalidBytesAreMatchedAround", "b", 0, "a\377b\377b", "c", "a\377c\377c"},
        ReplaceCase{"AnyCharacterSkipsInvalidBytes", ".", 0, "a\377b", "-", "-\377-"},
        ReplaceCase{"ReplacementThatIsNotUtf8ChangesNothing", "a", 0, "abc", "\377", "abc"},
        ReplaceCase{"BrokenPatternChangesNothing", "(", 0, "a(", "x", "a("},
        // Case escapes change what follows them, groups and text alike.
        ReplaceCase{"UpperUntilEnd", "(\\w+) (\\w+)", 0, "john smith", "\\U$1\\E $2", "JOHN smith"},
        ReplaceCase{"UpperToTheEnd", "(\\w+)", 0, "ab-cd", "\\U$1x", "ABX-ABX"},
        ReplaceCase{"LowerAGroup", "IMG", 0, "IMG_1", "\\Lphoto\\ESHOT", "photoSHOT_1"},
        ReplaceCase{"OneLetterUp", "(\\w+) (\\w+)", 0, "john smith", "\\u$2, \\u$1", "Smith, John"},
        ReplaceCase{"OneLetterDownInsideUpper", "(\\w+)", 0, "abc", "\\U\\l$1", "aBC"},
        ReplaceCase{"OnlyAsciiLetters", "(.+)", 0, "éa", "\\U$1", "éA"},
        ReplaceCase{"OtherBackslashesStay", "a", 0, "a", "\\x\\", "\\x\\"},
        ReplaceCase{"WithoutGroupsToo", "a", 0, "a", "\\Ub", "B"}),
    [](const testing::TestParamInfo<ReplaceCase>& row) { return std::string(row.param.Label); });

// What the rule did before it kept its first match: expand the replacement from a first match,
// then let pcre2_substitute replace every match.
std::optional<std::string> ReplacedBySubstitute(const pcre2_code* code, const std::string& subject,
                                                const std::string& replacement) {
    // No first match means no groups to expand, and the empty result stands for "nothing
    // replaced". The grid test compares that with the returned bool.
    const std::optional<RegexMatch> first = RegexFirstMatch(code, subject);
    if (!first) return std::nullopt;
    // The callback is given a group number and returns that group's text from the first match, so
    // the expansion itself needs to know nothing of the pattern.
    const std::string text = ExpandGroupReferences(
        replacement, [&](int k) { return first->Group(subject, static_cast<size_t>(k)); });
    return RegexReplaceLiteral(code, subject, text, true);
}

// Runs 36 patterns on 24 subjects with 8 replacements, with and without the caseless flag: 13824
// combinations. Both the bytes and the returned bool have to agree in each one.
TEST(ReplaceAllByFirstMatch, GivesTheBytesOfPcre2Substitute) {
    // Many of these can match nothing at all, look behind the current position or depend on what
    // counts as a newline. Stepping on after an empty match is where a hand-written loop most
    // easily differs from the library.
    const std::string patterns[] = {
        "",           "a*",
        "x*",         "a|",
        "(a)|b",      "\\b",
        "\\B",        "$",
        "^",          "(?m)^",
        "(?=a)",      "(?<=a)",
        "(?<=\\G.)",  "\\X",
        ".",          ".?",
        "\\R?",       "(*CRLF)x*",
        "(*ANY)$",    "(?m)$",
        "é*",         "(é|b)?",
        "(.)(.)?(.)", "\\w+",
        "[^a]*",      "(a)(b)?(c)?(d)?(e)?(f)?(g)?",
        "IMG_",       "\\d+",
        "(?i)ä",      "\\p{L}*",
        "a",          "aa",
        "IMG_0",      "b c-",
        "A",          "9",
    };
    // The octal escapes are bytes that are not valid UTF-8: \377 never occurs in it, \351\200 is a
    // character cut short, \355\240\200 encodes a surrogate and \364\220\200\200 lies above
    // U+10FFFF. Some stand beside valid text, so matching has to go on around them.
    const std::string subjects[] = {
        "",
        "a",
        "abc",
        "aaa",
        "baac",
        "IMG_0000001.jpg",
        "é",
        "aé b",
        "\377",
        "a\377b",
        "\351\200",
        "\303",
        "\r\n",
        "a\r\nb",
        "\r\r\n\n",
        "ÄäAa",
        "a\303\251\377a",
        "中文 abc",
        "\355\240\200a",
        "\364\220\200\200é",
        "aaaaa",
        "\341\200aa\200a",
        "xIMG_0IMG_01",
        "Ab c-b c-",
    };
    // These include a replacement that is not UTF-8, a lone $, and references to groups that many
    // of the patterns don't have.
    const std::string replacements[] = {"", "X", "$1", "[$1|$2|$3|$4|$5|$6|$7]", "$$1", "é$2", "\377", "$"};
    for (const uint32_t flags : {0u, uint32_t{kRegexCaseless}}) {
        for (const std::string& pattern : patterns) {
            // Fetched once for all subjects and replacements. The loops below compile no other
            // pattern while they use the pointer, and the test doesn't free it.
            const pcre2_code* code = CompiledRegex(pattern, flags);
            ASSERT_NE(code, nullptr) << pattern;
            for (const std::string& subject : subjects) {
                for (const std::string& replacement : replacements) {
                    const std::optional<std::string> expected =
                        ReplacedBySubstitute(code, subject, replacement);
                    std::string actual = subject;
                    const bool replaced = RegexReplaceAllByFirstMatch(code, actual, replacement);
                    EXPECT_EQ(replaced, expected.has_value())
                        << pattern << " / " << subject << " / " << replacement << " / " << flags;
                    // Without a match the text must still be the subject, byte for byte, so the
                    // subject itself is the expected value then.
                    EXPECT_EQ(actual, expected.value_or(subject))
                        << pattern << " / " << subject << " / " << replacement << " / " << flags;
                }
            }
        }
    }
}

// The code for "a" is fetched before that for "b" and used after it. Had the call gone by the
// latest lookup, "abab" would become "axax".
TEST(ReplaceAllByFirstMatch, UsesThePatternItIsGivenNotTheOneLookedUpLast) {
    const pcre2_code* a = CompiledRegex("a", 0);
    const pcre2_code* b = CompiledRegex("b", 0);
    ASSERT_NE(b, nullptr);
    std::string subject = "abab";
    EXPECT_TRUE(RegexReplaceAllByFirstMatch(a, subject, "x"));
    EXPECT_EQ(subject, "xbxb");
    // The result is dropped on purpose: the lookup just makes the caseless "a" the latest one. If
    // that one were used below, "aA" would turn into "xx" and not "xA".
    CompiledRegex("a", kRegexCaseless);
    subject = "aA";
    EXPECT_TRUE(RegexReplaceAllByFirstMatch(a, subject, "x"));
    EXPECT_EQ(subject, "xA");
}

// Equal pointers show that a lookup was answered from the cache, different ones that text and
// flags both belong to the key.
TEST(CompiledRegex, KeepsPatternsApartByTextAndFlags) {
    const pcre2_code* plain = CompiledRegex("a", 0);
    const pcre2_code* caseless = CompiledRegex("a", kRegexCaseless);
    const pcre2_code* other = CompiledRegex("b", 0);
    EXPECT_NE(plain, caseless);
    EXPECT_NE(plain, other);
    EXPECT_EQ(CompiledRegex("a", 0), plain);
    EXPECT_EQ(CompiledRegex("a", kRegexCaseless), caseless);
    // This view is "a" with a "b" right behind it and no terminator between them. The key has to
    // go by the view's length, or the lookup would find or compile "ab".
    EXPECT_EQ(CompiledRegex(std::string_view("ab", 1), 0), plain);
    EXPECT_EQ(CompiledRegex("(", 0), nullptr);
}

TEST(CompiledRegex, StaysRightWhenTheCacheIsEmptiedForNewPatterns) {
    const pcre2_code* first = CompiledRegex("first", 0);
    ASSERT_NE(first, nullptr);
    // Enough different patterns to empty the cache at least once.
    for (int i = 0; i < 600; ++i)
        ASSERT_NE(CompiledRegex("p" + std::to_string(i), 0), nullptr);
    // The old pointer may have been freed when the cache was emptied, so it is neither used nor
    // compared from here on. Code that keeps a compiled pattern across many lookups has to fetch
    // it again in the same way.
    const pcre2_code* again = CompiledRegex("first", 0);
    ASSERT_NE(again, nullptr);
    std::string subject = "the first one";
    EXPECT_TRUE(RegexReplaceAllByFirstMatch(again, subject, "1st"));
    EXPECT_EQ(subject, "the 1st one");
    // "p5" is also the start of "p599", so both places change: "q99 q". Code left over from
    // another of the 600 patterns would give a different text.
    subject = "p599 p5";
    EXPECT_TRUE(RegexReplaceAllByFirstMatch(CompiledRegex("p5", 0), subject, "q"));
    EXPECT_EQ(subject, "q99 q");
}

// A pattern that backtracks without end gives up on a long name: that is told apart from "no
// match" (a shorter name that it does match is rewritten as ever).
TEST(RegexLimits, AGivenUpMatchIsNotNoMatch) {
    // A run of n letters a can be split into groups in 2^(n-1) ways, and all of them fail at the
    // "!". Four letters make 8 ways, forty make 2^39. The second branch matches the x at the end,
    // so both names do have a match.
    const pcre2_code* code = CompiledRegex("(a+)+$|x$", 0);
    ASSERT_NE(code, nullptr);
    std::string shortName = "aaaa!x";
    // Cleared before the call, so that what is read afterwards comes from this call and not from
    // an earlier one.
    ClearRegexGaveUp();
    EXPECT_TRUE(RegexReplaceAllByFirstMatch(code, shortName, "-"));
    EXPECT_FALSE(RegexGaveUp());
    EXPECT_EQ(shortName, "aaaa!-");

    // The x at the end would match, but the search starts at the first a and runs out of its limit
    // there. The false below therefore doesn't mean that nothing matches, which is what the flag
    // tells.
    std::string longName = std::string(40, 'a') + "!x";
    ClearRegexGaveUp();
    EXPECT_FALSE(RegexReplaceAllByFirstMatch(code, longName, "-"));
    EXPECT_TRUE(RegexGaveUp());
    ClearRegexGaveUp();
    EXPECT_FALSE(RegexGaveUp());

    // The other two ways to run a pattern have to raise the flag too. It is cleared between them,
    // so neither can pass on the other's account.
    EXPECT_FALSE(RegexFirstMatch(code, longName));
    EXPECT_TRUE(RegexGaveUp());
    ClearRegexGaveUp();
    EXPECT_FALSE(RegexReplaceLiteral(code, longName, "-", true));
    EXPECT_TRUE(RegexGaveUp());
}

} // namespace
} // namespace norvanta
