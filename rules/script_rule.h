// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Script mode: a few lines of Lua run for each checked row after all other rules, in a sandbox
// that reaches nothing outside the row. Used by GetNewFileName; the window's script page checks
// the script with CheckScript.

#include "rules/name_context.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// Why a script gave its row no name. The text of a failure is the kind's letter and the detail.
enum class ScriptFailure : char {
    Error = 'e',         // the script does not compile or raised an error: the detail is Lua's message
    TooLong = 't',       // the row's instruction budget or its time ran out
    TooMuchMemory = 'm', // the state's memory cap was reached
    NotAName = 'n',      // the result is no text: the detail is its Lua type
};

// What the script sees as `row`.
struct ScriptRow {
    std::string_view Name; // the new name so far
    const std::string& Path;
    int64_t Index = 0; // 0-based; the script sees it 1-based
    int64_t Count = 0;
};

struct ScriptOutcome {
    std::optional<std::string> Name; // the new name; empty: keep the name so far
    std::optional<ScriptFailure> Failure;
    std::string Detail;
};

// Runs the script for one row. Each thread keeps one Lua state with the compiled script, so
// rows named on one thread reuse it; every row gets fresh globals, so no row sees another's.
ScriptOutcome RunScript(const std::string& script, const ScriptRow& row, const NameContext& context);

// A script of blanks and comments only is no rule.
bool IsEmptyScript(std::string_view script);

struct ScriptProblem {
    int Line = 0; // 1-based; 0 when Lua names none
    std::string Message;
};
// The compile error of the script, with its line; nothing when it compiles.
std::optional<ScriptProblem> CheckScript(const std::string& script);
// Lua's "script:3: message" as line 3 and the message.
ScriptProblem ScriptProblemOf(std::string_view luaMessage);

// The limits, per row and per state. The budget counts Lua's instructions and the pattern
// matcher's steps; the time limit stops what the budget cannot foresee (a slow machine, a
// step that costs more than most).
inline constexpr int64_t kScriptInstructionBudget = 1'000'000;
inline constexpr std::chrono::milliseconds kScriptTimeLimit{300};
inline constexpr size_t kScriptMemoryCap = size_t{16} << 20;

// The examples the script page offers, each (language key, built-in title, script).
struct ScriptExample {
    const char* Key;
    const char* Title;
    const char* Script;
};
const std::vector<ScriptExample>& ScriptExamples();

} // namespace norvanta
