// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/option_values.h"

#include "base/ini_document.h"
#include "cli/suggest.h"
#include "config/profile.h"
#include "rules/regex.h"

#include <charconv>

namespace norvanta {
namespace {

// Turns option values into checked ones and writes them into the CLI state, throwing UsageError on
// a value that does not fit. ParseSwitch, ParseNumber, ParseChoice and CheckRegex judge one value
// without a CliState. ApplySetEntry resolves a name against SettableNames, picks the check by
// ProfileKind and hands the result to SetProfileText or SetProfileSwitch; the list filter alone
// goes straight into the selection. Both setters wrap the value in a profile of one entry for
// ApplyProfile, so an option takes the same route as a profile.
constexpr std::string_view kSwitchWords[] = {"on", "off", "true", "false", "yes", "no", "1", "0", "-1"};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A name FindProfileKey does not know counts as a Spin, which suits the kDeleteSpinEdits names
// that SettableNames adds beside the profile keys.
ProfileKind KindOf(std::string_view name) {
    if (const ProfileKey* key = FindProfileKey(name)) return key->Kind;
    return ProfileKind::Spin;
}

// An error from ApplyProfile comes out as UsageError, the same failure the parsers here throw.
void ApplyEntry(CliState& state, ProfileEntry entry) {
    Profile profile;
    profile.Entries.push_back(std::move(entry));
    if (const Result<> applied = ApplyProfile(profile, state.Options, state.Text); !applied)
        throw UsageError{applied.error().Message};
}

} // namespace

// The result comes from the matched table word, not the typed one, so letter case no longer
// matters: "OFF" matches "off" and gives false.
bool ParseSwitch(std::string_view option, std::string_view value) {
    const std::string word = TrimBlanks(value);
    for (size_t i = 0; i < std::size(kSwitchWords); ++i)
        if (EqualsIgnoringCase(word, kSwitchWords[i]))
            return kSwitchWords[i] != "off" && kSwitchWords[i] != "false" && kSwitchWords[i] != "no" &&
                   kSwitchWords[i] != "0";
    std::vector<std::string> words(std::begin(kSwitchWords), std::end(kSwitchWords));
    throw UsageError{std::string(option) + " takes on/off, true/false, yes/no, 1/0 or -1, not " +
                     Quoted(value) + DidYouMean(word, words)};
}

int ParseNumber(std::string_view option, std::string_view value, SpinRange range) {
    const std::string text = TrimBlanks(value);
    long long number = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading '+', so one is skipped: "+5" parses as 5.
    const auto [ptr, ec] =
        std::from_chars(text.data() + (!text.empty() && text[0] == '+' ? 1 : 0), end, number);
    // ptr stops at the first character that is no digit, so "12x" fails here. An overflowing
    // number has ptr at the end and goes on to the range message.
    if (text.empty() || ec == std::errc::invalid_argument || ptr != end)
        throw UsageError{std::string(option) + " takes a whole number, not " + Quoted(value)};
    // On overflow from_chars leaves number at 0, which could lie inside the range, so ec is tested
    // as well.
    if (ec == std::errc::result_out_of_range || number < range.Min || number > range.Max)
        throw UsageError{std::string(option) + " must be from " + std::to_string(range.Min) + " to " +
                         std::to_string(range.Max) + ", not " + Quoted(value)};
    return static_cast<int>(number);
}

std::vector<std::string> SplitChoices(std::string_view choices) {
    std::vector<std::string> out;
    size_t pos = 0;
    // The <= lets a last empty choice through: "a|" gives "a" and "", and an empty text gives one
    // empty choice.
    while (pos <= choices.size()) {
        size_t end = choices.find('|', pos);
        if (end == std::string_view::npos) end = choices.size();
        out.emplace_back(choices.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

size_t ParseChoice(std::string_view option, std::string_view value, std::string_view choices) {
    const std::vector<std::string> list = SplitChoices(choices);
    for (size_t i = 0; i < list.size(); ++i)
        if (EqualsIgnoringCase(list[i], TrimBlanks(value))) return i;
    std::string message = std::string(option) + " takes " + std::string(choices) + ", not " + Quoted(value);
    throw UsageError{message + DidYouMean(value, list)};
}

void CheckRegex(std::string_view option, std::string_view pattern) {
    if (CompiledRegex(pattern, 0) == nullptr)
        throw UsageError{std::string(option) + ": not a valid regular expression: " + std::string(pattern)};
}

std::vector<std::string> SettableNames() {
    std::vector<std::string> names;
    for (const ProfileKey& key : ProfileKeys())
        names.emplace_back(key.Name);
    for (std::string_view spin : kDeleteSpinEdits)
        names.emplace_back(spin);
    return names;
}

void SetProfileText(CliState& state, std::string_view name, std::string text) {
    ApplyEntry(state, ProfileEntry{.Name = std::string(name), .Kind = KindOf(name), .Text = std::move(text)});
}

void SetProfileSwitch(CliState& state, std::string_view name, bool checked) {
    ApplyEntry(
        state,
        ProfileEntry{.Name = std::string(name), .Kind = ProfileKind::Check, .Text = {}, .Checked = checked});
}

void ApplySetEntry(CliState& state, std::string_view entry) {
    // Splits at the first '=', so the value may hold more of them: "A=b=c" gives the name A and
    // the value b=c. An empty value passes, an empty name does not.
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw UsageError{"--set needs NAME=VALUE, got " + Quoted(entry)};
    const std::string_view given = entry.substr(0, eq);
    const std::string_view value = entry.substr(eq + 1);
    std::string name;
    // Takes over the listed spelling, since the comparisons and lookups below use name, not what
    // was typed.
    for (const std::string& candidate : SettableNames())
        if (EqualsIgnoringCase(candidate, given)) name = candidate;
    if (name.empty())
        throw UsageError{"--set: unknown name " + std::string(given) + DidYouMean(given, SettableNames()) +
                         " (--list-options lists them)"};
    const std::string option = "--set " + name;
    if (name == "ComboBoxFilter") {
        // The list filter is no rename option, but a command line may well want it.
        CheckRegex(option, value);
        state.Selection.Filter = std::string(value);
        return;
    }
    switch (KindOf(name)) {
    case ProfileKind::Check:
        SetProfileSwitch(state, name, ParseSwitch(option, value));
        return;
    case ProfileKind::Spin:
        // A Spin without a known range falls through to the plain text path at the end.
        if (const std::optional<SpinRange> range = ProfileSpinRange(name)) {
            SetProfileText(state, name, std::to_string(ParseNumber(option, value, *range)));
            return;
        }
        break;
    case ProfileKind::DropDown: {
        const std::vector<std::string> items = ProfileDropDownItems(name, state.Text);
        // Any shipped language's text or the bare index, as a profile file takes it.
        if (!ProfileDropDownItem(name, value, state.Text)) {
            std::string list;
            for (const std::string& item : items)
                list += (list.empty() ? "" : ", ") + Quoted(item);
            throw UsageError{option + " takes one of " + list + ", not " + Quoted(value) +
                             DidYouMean(value, items)};
        }
        // The value passed the check and is handed on as typed, not as an item index.
        break;
    }
    case ProfileKind::Memo:
        // SetProfileText wants real line breaks, so the escaped ones are decoded first.
        SetProfileText(state, name, DecodeMemo(value));
        return;
    case ProfileKind::ComboBox:
        break;
    }
    SetProfileText(state, name, std::string(value));
}

} // namespace norvanta
