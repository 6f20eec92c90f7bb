// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Lua engine of the script rule, in a module of its own ("norvanta-script.so") that
// RunScript and CheckScript open on first use, so that no other command binds liblua at start.
// The module reaches the row only through ScriptHost: everything that knows files, tags and
// dates stays in the program.

#include "rules/script_rule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvanta {

enum class ScriptField : char { Missing, Nil, Integer, Text };

// Called by the engine while a row runs, with the `row` given to Run. They never raise and never
// call back into Lua.
struct ScriptHost {
    // row.KEY into `number` or `text`; Missing when rows have no such field.
    ScriptField (*Field)(void* row, std::string_view key, int64_t& number, std::string& text);
    // date(format, seconds since 1970), or now when `seconds` is null.
    void (*Date)(void* row, std::string_view format, const int64_t* seconds, std::string& text);
};

struct ScriptEngine {
    int Version;        // kScriptEngineVersion of the module's build
    unsigned long Size; // sizeof(ScriptEngine) of the module's build

    // RunScript's work for a script that is not empty.
    ScriptOutcome (*Run)(const std::string& script, const ScriptRow& row, void* rowData,
                         const ScriptHost& host);
    // Lua's compile message for the script; nothing when it compiles.
    std::optional<std::string> (*Compile)(const std::string& script);
};

// Raised whenever ScriptEngine, ScriptHost, ScriptRow or ScriptOutcome changes shape.
inline constexpr int kScriptEngineVersion = 1;
inline constexpr const char* kScriptEngineModule = "norvanta-script.so";
// The one symbol the module exports, of type `const void* ()`, returning the ScriptEngine table.
inline constexpr const char* kScriptEngineEntry = "norvanta_script_engine";

} // namespace norvanta
