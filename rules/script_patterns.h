// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lua's pattern functions with a matcher that can be stopped; used by the script engine module.

struct lua_State;

namespace norvanta {

// Charges a number of matcher steps to the running row; raises a Lua error to stop it.
using PatternCharge = void (*)(lua_State* lua, int steps);

// Puts string.find, match, gmatch and gsub into the string table at `stringTable`: the same
// patterns and results as Lua's own, but the matcher charges its steps through `charge`, since
// a backtracking pattern on a long text runs in C, where no instruction hook reaches.
void InstallBoundedPatterns(lua_State* lua, int stringTable, PatternCharge charge);

} // namespace norvanta
