// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every option of norvanta-cli: its name, value, commands and what it sets.

#include "cli/cli_state.h"

#include <string_view>
#include <vector>

namespace norvanta {

// The commands an option belongs to, as bits.
enum CommandBits : unsigned {
    kPreviewBit = 1,
    kRenameBit = 2,
    kUndoBit = 4,
    kRedoBit = 8,
    kHistoryBit = 16,
    kRecoverBit = 32,
};
inline constexpr unsigned kJournalCommands = kUndoBit | kRedoBit | kHistoryBit | kRecoverBit;
inline constexpr unsigned kListCommands = kPreviewBit | kRenameBit;

enum class OptionGroup { Rules, Selection, Input, Output };

enum class ValueKind {
    Switch, // no value, or --name=on|off|true|false|yes|no|1|0|-1
    Value,  // one value, the next argument or after "="
};

enum class ApplyPhase {
    Setup,   // before everything else (language, where the options start from)
    InOrder, // in command-line order, so later options override earlier ones
};

// One option of the command line. The table drives parsing, --help, the man page and the
// shell completions.
struct CliOption {
    std::string_view Long; // without the leading "--"
    char Short;            // 0 when there is none
    ValueKind Kind;
    std::string_view ValueName; // "FILE", "TEXT", "N", or the choices "a|b|c"
    std::string_view Help;      // one sentence; wrapped when printed
    OptionGroup Group;
    unsigned Commands;
    ApplyPhase Phase;
    // Carries out the option; throws UsageError on a value it cannot take.
    void (*Apply)(CliState& state, const CliOption& option, std::string_view value);
    // The profile entries it sets, "|" between several ("" when it sets none).
    std::string_view Controls = {};
    // The words a Value option takes, "|" between them ("" for any text); the n-th word
    // chooses the n-th of Controls or of the drop-down's items.
    std::string_view Choices = {};
};

const std::vector<CliOption>& CliOptions();
const CliOption* FindCliOption(std::string_view longName);

// The language of the messages: `stored` as --lang gives it, or empty to follow the locale as
// the window does.
void ChooseLanguage(CliState& state, std::string_view stored);

// "--long" or "-s, --long".
std::string OptionNames(const CliOption& option);

} // namespace norvanta
