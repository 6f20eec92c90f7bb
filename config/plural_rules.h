// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plural rules a language file may name, and the choice of a text's form for a count. Used
// by every count the window and norvanta-cli show, and by the language file check.

#include "base/text_lookup.h"
#include "config/text_registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// The key of a language file's plural rule ("PluralRule=russian").
inline constexpr std::string_view kPluralRuleKey = "PluralRule";

struct PluralRule {
    std::string_view Name;
    // The forms a text with a count has besides its plain key, which holds the form for every
    // other count: "one" is written Key.one, and so on.
    std::vector<std::string_view> Forms;
    // Languages that count this way, for the translator's kit.
    std::string_view Languages;
    // The form for a count, one of Forms or empty for the plain key.
    std::string_view (*FormOf)(uint64_t count);
};

const std::vector<PluralRule>& PluralRules();
// The rule of that name (letter case ignored); null for an unknown or empty name, which counts
// as a language without plural forms.
const PluralRule* FindPluralRule(std::string_view name);

// The key that holds the form for the count under the rule: "Item.one", "Item.few" or "Item".
std::string PluralKey(std::string_view key, std::string_view rule, uint64_t count);

// A text with a count in the form the loaded language's rule gives it. A file without a rule,
// or without the form, gives the plain key's text, as files did before they had plural forms.
std::string PluralText(const TextLookup& lookup, const TextKey& text, uint64_t count);

} // namespace norvanta
