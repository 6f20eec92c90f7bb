// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Parsing the values of norvanta-cli's options, with their error messages.

#include "cli/cli_state.h"
#include "rules/rename_options.h"

#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// Values as people write them. Each throws UsageError naming the option, with a suggestion
// where one is close.

// on/off, true/false, yes/no, 1/0 and -1 (the profiles' "on"), letter case ignored.
bool ParseSwitch(std::string_view option, std::string_view value);
// A whole number within the range.
int ParseNumber(std::string_view option, std::string_view value, SpinRange range);
// The index of the value among the choices "a|b|c".
size_t ParseChoice(std::string_view option, std::string_view value, std::string_view choices);
std::vector<std::string> SplitChoices(std::string_view choices);
// A regular expression that compiles.
void CheckRegex(std::string_view option, std::string_view pattern);

// Every name --set takes: the profile entries and the delete page's three spin edits.
std::vector<std::string> SettableNames();

// Sets one profile entry the way a profile file would (a memo's text with real line breaks).
void SetProfileText(CliState& state, std::string_view name, std::string text);
void SetProfileSwitch(CliState& state, std::string_view name, bool checked);

// --set NAME=VALUE: the value as a profile file writes it (memo line breaks as "\n"), checked
// strictly: an unknown name, a switch that is not one, a number out of range or a drop-down
// text that names no item is an error.
void ApplySetEntry(CliState& state, std::string_view entry);

} // namespace norvanta
