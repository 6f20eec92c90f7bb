// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/plural_rules.h"

#include "base/ini_document.h"

namespace norvanta {

namespace {

// Counts in the teens take the plain form in these languages, whatever their last digit.
bool EndsInTwoToFour(uint64_t n) {
    // The last digit decides, unless the last two are 12 to 14: 22 and 104 pass, 12 and 112 do
    // not.
    return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
}

std::string_view NoForms(uint64_t) {
    return {};
}
std::string_view OneIsSingular(uint64_t n) {
    return n == 1 ? "one" : "";
}
std::string_view ZeroAndOneAreSingular(uint64_t n) {
    return n <= 1 ? "one" : "";
}
std::string_view Russian(uint64_t n) {
    // 1, 21 and 101 take this form; 11 and 111 do not.
    if (n % 10 == 1 && n % 100 != 11) return "one";
    return EndsInTwoToFour(n) ? "few" : "";
}
std::string_view Polish(uint64_t n) {
    if (n == 1) return "one";
    return EndsInTwoToFour(n) ? "few" : "";
}
std::string_view Czech(uint64_t n) {
    if (n == 1) return "one";
    // The whole number is compared, not its last digit, so 22 takes the plain form.
    return n >= 2 && n <= 4 ? "few" : "";
}

} // namespace

const std::vector<PluralRule>& PluralRules() {
    // Forms has to name whatever FormOf can return besides the empty text: the template and the
    // check go by Forms, while PluralKey goes by FormOf.
    static const std::vector<PluralRule> rules = {
        {"none", {}, "Chinese, Japanese, Korean, Thai, Vietnamese, Indonesian", NoForms},
        {"one",
         {"one"},
         "English, German, Dutch, Swedish, Spanish, Italian, European Portuguese, Greek (one: 1)",
         OneIsSingular},
        {"french", {"one"}, "French, Brazilian Portuguese (one: 0 and 1)", ZeroAndOneAreSingular},
        {"russian",
         {"one", "few"},
         "Russian, Ukrainian, Belarusian, Serbian, Croatian (one: 1, 21, 31...; few: 2-4, 22-24...)",
         Russian},
        {"polish", {"one", "few"}, "Polish (one: 1; few: 2-4, 22-24...)", Polish},
        {"czech", {"one", "few"}, "Czech, Slovak (one: 1; few: 2-4)", Czech},
    };
    return rules;
}

const PluralRule* FindPluralRule(std::string_view name) {
    // The table is static, so the returned pointer stays valid.
    for (const PluralRule& rule : PluralRules())
        if (EqualsIgnoringCase(rule.Name, name)) return &rule;
    return nullptr;
}

std::string PluralKey(std::string_view key, std::string_view rule, uint64_t count) {
    const PluralRule* found = FindPluralRule(rule);
    const std::string_view form = found ? found->FormOf(count) : std::string_view();
    if (form.empty()) return std::string(key);
    return std::string(key) + "." + std::string(form);
}

std::string PluralText(const TextLookup& lookup, const TextKey& text, uint64_t count) {
    if (!lookup) return std::string(text.Default);
    const std::string key = PluralKey(text.Key, TrimBlanks(lookup(kPluralRuleKey, "")), count);
    // PluralKey only ever appends, so a different length means that a form was chosen: "Item.few"
    // against "Item".
    if (key.size() != text.Key.size()) {
        // The empty fallback makes a missing form recognizable, and the plain key is then used
        // below.
        std::string form = lookup(key, "");
        if (!form.empty()) return form;
    }
    return lookup(text.Key, text.Default);
}

} // namespace norvanta
