// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/plural_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace norvanta {
namespace {

// Checks how a count picks a plural form, first as a key and then as finished text. PluralKey
// joins a base key with the form its rule gives, so the result is "Item", "Item.one" or
// "Item.few", the bare key serving as the general form. The middle test walks the rule table
// itself, and the last one runs PluralText over lookups with and without forms. The tests share no
// state.
TEST(PluralRules, EachRuleGivesTheFormOfItsLanguage) {
    const struct {
        const char* rule;
        uint64_t count;
        const char* key;
    } cases[] = {
        {"none", 1, "Item"},
        {"none", 5, "Item"},
        {"one", 0, "Item"},
        {"one", 1, "Item.one"},
        {"one", 2, "Item"},
        {"one", 21, "Item"},
        {"french", 0, "Item.one"},
        {"french", 1, "Item.one"},
        {"french", 2, "Item"},
        {"russian", 1, "Item.one"},
        {"russian", 21, "Item.one"},
        {"russian", 101, "Item.one"},
        {"russian", 11, "Item"},
        {"russian", 2, "Item.few"},
        {"russian", 24, "Item.few"},
        {"russian", 12, "Item"},
        {"russian", 14, "Item"},
        {"russian", 5, "Item"},
        {"russian", 0, "Item"},
        {"russian", 111, "Item"},
        {"russian", 112, "Item"},
        {"polish", 1, "Item.one"},
        {"polish", 21, "Item"},
        {"polish", 22, "Item.few"},
        {"polish", 12, "Item"},
        {"polish", 5, "Item"},
        {"czech", 1, "Item.one"},
        {"czech", 3, "Item.few"},
        {"czech", 22, "Item"},
        {"RUSSIAN", 3, "Item.few"},
        // A file without a rule, or with one the program does not know, has no forms.
        {"", 1, "Item"},
        {"klingon", 1, "Item"},
    };
    // The Russian rows turn on the last two digits: 21 and 101 take ".one", but 11 and 111 keep
    // the bare key. Polish gives ".one" to 1 but not to 21, and Czech gives no ".few" to 22.
    for (const auto& c : cases)
        EXPECT_EQ(PluralKey("Item", c.rule, c.count), c.key) << c.rule << " " << c.count;
}

TEST(PluralRules, EveryFormARuleGivesIsOneItNames) {
    for (const PluralRule& rule : PluralRules())
        for (uint64_t n = 0; n < 1000; ++n) {
            const std::string_view form = rule.FormOf(n);
            // An empty form means the bare key, which a rule need not list among its Forms.
            if (form.empty()) continue;
            EXPECT_NE(std::find(rule.Forms.begin(), rule.Forms.end(), form), rule.Forms.end())
                << rule.Name << " " << n;
        }
}

TEST(PluralText, TakesTheFormOfTheCountElseThePlainText) {
    const std::map<std::string, std::string> russian =
        {
            {"PluralRule", "russian"},        {"Conflicts", "%d конфликтов"},
            {"Conflicts.one", "%d конфликт"}, {"Conflicts.few", "%d конфликта"},
            {"UndoFailed", "%d файлов"}, // no forms: the plain text for every count
        };
    // The lambda holds the map by reference, so it must not outlive it.
    const TextLookup lookup = [&russian](std::string_view key, std::string_view fallback) {
        auto found = russian.find(std::string(key));
        return found == russian.end() ? std::string(fallback) : found->second;
    };
    EXPECT_EQ(PluralText(lookup, texts::kConflicts, 1), "%d конфликт");
    EXPECT_EQ(PluralText(lookup, texts::kConflicts, 3), "%d конфликта");
    EXPECT_EQ(PluralText(lookup, texts::kConflicts, 7), "%d конфликтов");
    // The rule gives ".one" for 1, but the map has no "UndoFailed.one", so the plain entry
    // answers.
    EXPECT_EQ(PluralText(lookup, texts::kUndoFailed, 1), "%d файлов");
    // The built-in texts and a null lookup: the Chinese default.
    EXPECT_EQ(PluralText(BuiltInText, texts::kConflicts, 1), texts::kConflicts.Default);
    EXPECT_EQ(PluralText(TextLookup(), texts::kConflicts, 1), texts::kConflicts.Default);
}

} // namespace
} // namespace norvanta
