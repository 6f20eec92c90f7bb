// SPDX-License-Identifier: GPL-3.0-or-later
// The script rule's Lua engine, opened by RunScript and CheckScript on first use: a sandbox per
// thread, with an instruction budget, a time limit and a memory cap per row.
#include "rules/pattern_cost.h"
#include "rules/script_engine.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

namespace norvanta {

namespace {

constexpr const char* kChunkName = "=script";
constexpr int kHookStep = 1000;
constexpr size_t kMaxRememberedStops = 4096;

// The row being named, as the program gave it.
struct RowData {
    void* Row = nullptr;
    const ScriptHost* Host = nullptr;
};

class State;
// The state running a row on this thread, for the hook and the row's fields.
thread_local State* tRunning = nullptr;

// One Lua state per thread: the sandbox is built once and the compiled script kept.
class State {
public:
    State();
    ~State() {
        tRunning = nullptr;
        lua_close(m_lua);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    ScriptOutcome Run(const std::string& script, const ScriptRow& row, void* rowData, const ScriptHost& host);

    RowData* Current = nullptr;
    int64_t Left = 0;
    std::chrono::steady_clock::time_point Deadline;
    bool Stopped = false;
    bool MemoryHit = false;
    size_t Used = 0;
    int EnvRef = LUA_NOREF; // where the running row's globals are kept, for load
    lua_State* Lua() const { return m_lua; }

private:
    void Load(const std::string& script);
    void Build();
    bool EnvHoldsOnlyRow();

    lua_State* m_lua = nullptr;
    std::string m_script;
    bool m_loaded = false;
    int m_function = LUA_NOREF;
    std::string m_compileError;
    int m_envMeta = LUA_NOREF;
    int m_row = LUA_NOREF;
    bool m_envClean = false; // the last row's globals hold row alone, so the next row may use them
    // Rows this script was stopped on, by name so far, NUL and path: a repaint asks again at once,
    // and would otherwise spend the whole budget on each of them every time.
    std::unordered_map<std::string, ScriptFailure> m_stops;
};

void* Allocate(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* state = static_cast<State*>(ud);
    if (newSize == 0) {
        if (ptr) state->Used -= oldSize;
        std::free(ptr);
        return nullptr;
    }
    const size_t old = ptr ? oldSize : 0;
    if (newSize > old && state->Used - old + newSize > kScriptMemoryCap) {
        state->MemoryHit = true;
        return nullptr;
    }
    void* block = std::realloc(ptr, newSize);
    if (!block) {
        state->MemoryHit = true;
        return nullptr;
    }
    state->Used = state->Used - old + newSize;
    return block;
}

void CountHook(lua_State* lua, lua_Debug*);

// Charges `steps` to the running row, and stops it once its budget or its time is spent: by
// the hook every kHookStep instructions, and before each call of Lua's pattern matcher, which
// runs in C where no hook reaches.
void Charge(lua_State* lua, int steps) {
    State* state = tRunning;
    if (!state) return;
    state->Left -= steps;
    if (state->Left <= 0 || state->Stopped || std::chrono::steady_clock::now() >= state->Deadline) {
        // From now on every instruction raises, on this coroutine and on the row's own thread,
        // so an error caught by a pcall or a resume is raised again at the next step.
        if (!state->Stopped) {
            state->Stopped = true;
            lua_sethook(lua, CountHook, LUA_MASKCOUNT, 1);
            lua_sethook(state->Lua(), CountHook, LUA_MASKCOUNT, 1);
        }
        luaL_error(lua, "script stopped: took too long");
    }
}

void CountHook(lua_State* lua, lua_Debug*) {
    Charge(lua, kHookStep);
}

int ReadOnly(lua_State* lua) {
    return luaL_error(lua, "attempt to change a read-only table");
}

// A table that reads through to `index` and refuses every write.
void PushFrozen(lua_State* lua, int index) {
    index = lua_absindex(lua, index);
    lua_newtable(lua);
    lua_createtable(lua, 0, 3);
    lua_pushvalue(lua, index);
    lua_setfield(lua, -2, "__index");
    lua_pushcfunction(lua, ReadOnly);
    lua_setfield(lua, -2, "__newindex");
    lua_pushliteral(lua, "locked");
    lua_setfield(lua, -2, "__metatable");
    lua_setmetatable(lua, -2);
}

// setmetatable without finalizers: a __gc would run outside any row's budget.
int SafeSetMetatable(lua_State* lua) {
    const int type = lua_type(lua, 2);
    luaL_checktype(lua, 1, LUA_TTABLE);
    luaL_argexpected(lua, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
    if (luaL_getmetafield(lua, 1, "__metatable") != LUA_TNIL)
        return luaL_error(lua, "cannot change a protected metatable");
    if (type == LUA_TTABLE) {
        lua_pushliteral(lua, "__gc");
        if (lua_rawget(lua, 2) != LUA_TNIL) return luaL_error(lua, "__gc is not allowed in a script");
        lua_pop(lua, 1);
    }
    lua_settop(lua, 2);
    lua_setmetatable(lua, 1);
    return 1;
}

// load of text only, into the row's own globals unless it names others.
int SafeLoad(lua_State* lua) {
    size_t length = 0;
    const char* text = luaL_checklstring(lua, 1, &length);
    const char* name = luaL_optstring(lua, 2, "=load");
    const bool ownEnv = !lua_isnone(lua, 4);
    if (luaL_loadbufferx(lua, text, length, name, "t") != LUA_OK) {
        luaL_pushfail(lua);
        lua_insert(lua, -2);
        return 2;
    }
    if (ownEnv)
        lua_pushvalue(lua, 4);
    else
        lua_rawgeti(lua, LUA_REGISTRYINDEX, tRunning ? tRunning->EnvRef : LUA_NOREF);
    if (!lua_setupvalue(lua, -2, 1)) lua_pop(lua, 1);
    return 1;
}

// collectgarbage without the options that change how (or whether) the collector runs.
int SafeCollect(lua_State* lua) {
    const std::string_view option = luaL_optstring(lua, 1, "collect");
    if (option == "collect") {
        lua_gc(lua, LUA_GCCOLLECT);
        lua_pushinteger(lua, 0);
        return 1;
    }
    if (option == "count") {
        const int kb = lua_gc(lua, LUA_GCCOUNT);
        const int bytes = lua_gc(lua, LUA_GCCOUNTB);
        lua_pushnumber(lua, static_cast<lua_Number>(kb) + static_cast<lua_Number>(bytes) / 1024);
        return 1;
    }
    if (option == "step") {
        lua_pushboolean(lua, lua_gc(lua, LUA_GCSTEP, static_cast<int>(luaL_optinteger(lua, 2, 0))));
        return 1;
    }
    if (option == "isrunning") {
        lua_pushboolean(lua, lua_gc(lua, LUA_GCISRUNNING));
        return 1;
    }
    return luaL_error(lua, "collectgarbage option '%s' is not allowed", option.data());
}

// string.rep that never loops long in C: Lua's own copies an empty text as often as asked.
int SafeRep(lua_State* lua) {
    size_t length = 0;
    size_t separatorLength = 0;
    luaL_checklstring(lua, 1, &length);
    const lua_Integer count = luaL_checkinteger(lua, 2);
    luaL_optlstring(lua, 3, "", &separatorLength);
    if (count <= 0 || length + separatorLength == 0) {
        lua_pushliteral(lua, "");
        return 1;
    }
    if (static_cast<lua_Unsigned>(count) > kScriptMemoryCap / (length + separatorLength) + 1) {
        if (tRunning) tRunning->MemoryHit = true;
        return luaL_error(lua, "not enough memory");
    }
    lua_pushvalue(lua, lua_upvalueindex(1));
    lua_insert(lua, 1);
    lua_call(lua, lua_gettop(lua) - 1, 1);
    return 1;
}

// A call at the step limit costs a whole row's budget.
constexpr long double kPatternStepsPerInstruction = kPatternStepLimit / kScriptInstructionBudget;

// Charged before Lua's own matcher runs: a call that may take more than the limit is not made.
void ChargePattern(lua_State* lua, long double steps) {
    if (steps > kPatternStepLimit) {
        Charge(lua, std::numeric_limits<int>::max());
        luaL_error(lua, "script stopped: took too long");
    }
    Charge(lua, static_cast<int>(steps / kPatternStepsPerInstruction));
}

// The message handler of a wrapped call: an error Lua's own function raised itself (a malformed
// pattern) gets the script's line, as it would have had the script called that function.
int LocateOwnError(lua_State* lua) {
    lua_Debug frame;
    if (lua_type(lua, 1) == LUA_TSTRING && lua_getstack(lua, 1, &frame) && lua_getinfo(lua, "f", &frame)) {
        const bool own = lua_rawequal(lua, -1, lua_upvalueindex(1));
        lua_pop(lua, 1);
        // Levels: this handler, Lua's function, its wrapper, the wrapper's caller.
        if (own) {
            luaL_where(lua, 3);
            lua_pushvalue(lua, 1);
            lua_concat(lua, 2);
            return 1;
        }
    }
    lua_settop(lua, 1);
    return 1;
}

// Lua's own function (upvalue 1) with the caller's arguments, as they are.
int CallOwn(lua_State* lua) {
    const int arguments = lua_gettop(lua);
    lua_pushvalue(lua, lua_upvalueindex(2));
    lua_pushvalue(lua, lua_upvalueindex(1));
    lua_rotate(lua, 1, 2);
    if (lua_pcall(lua, arguments, LUA_MULTRET, 1) != LUA_OK) return lua_error(lua);
    return lua_gettop(lua) - 1;
}

// The wrappers check the arguments as Lua's own functions do, first, so that their errors name
// the function the script called.
struct PatternArguments {
    std::string_view Subject;
    std::string_view Pattern;
};
PatternArguments CheckedPatternArguments(lua_State* lua) {
    size_t length = 0;
    size_t patternLength = 0;
    const char* text = luaL_checklstring(lua, 1, &length);
    const char* pattern = luaL_checklstring(lua, 2, &patternLength);
    return {{text, length}, {pattern, patternLength}};
}

int BoundedFind(lua_State* lua) {
    const auto [subject, wanted] = CheckedPatternArguments(lua);
    luaL_optinteger(lua, 3, 1);
    // Upvalue 3: the function is find, whose fourth argument asks for plain text.
    const bool plain = lua_toboolean(lua, lua_upvalueindex(3)) && lua_toboolean(lua, 4);
    ChargePattern(lua, plain ? PlainFindSteps(subject, wanted) : PatternSteps(subject, wanted, true));
    return CallOwn(lua);
}

// gmatch's iterator goes over the subject once in all: it is charged for all of it at once.
int BoundedGmatch(lua_State* lua) {
    const auto [subject, pattern] = CheckedPatternArguments(lua);
    luaL_optinteger(lua, 3, 1);
    ChargePattern(lua, PatternSteps(subject, pattern, false));
    return CallOwn(lua);
}

// A replacement function or table runs in the VM, under the hook; a replacement text is copied
// for every match.
int BoundedGsub(lua_State* lua) {
    const auto [subject, pattern] = CheckedPatternArguments(lua);
    const size_t length = subject.size();
    const int type = lua_type(lua, 3);
    luaL_argexpected(
        lua, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
        "string/function/table");
    const lua_Integer most = luaL_optinteger(lua, 4, static_cast<lua_Integer>(length) + 1);
    long double steps = PatternSteps(subject, pattern, true);
    if (type == LUA_TNUMBER || type == LUA_TSTRING) {
        size_t replacement = 0;
        lua_tolstring(lua, 3, &replacement);
        const long double matches = std::min(static_cast<long double>(length) + 1,
                                             static_cast<long double>(std::max<lua_Integer>(most, 0)));
        steps += matches * (static_cast<long double>(replacement) + 1);
    }
    ChargePattern(lua, steps);
    return CallOwn(lua);
}

// Puts the wrappers in the string table at `string`, over Lua's own functions.
void BoundPatterns(lua_State* lua, int string) {
    struct Wrapper {
        const char* Name;
        lua_CFunction Function;
        bool Plain;
    };
    for (const Wrapper& wrapper :
         {Wrapper{"find", BoundedFind, true}, Wrapper{"match", BoundedFind, false},
          Wrapper{"gmatch", BoundedGmatch, false}, Wrapper{"gsub", BoundedGsub, false}}) {
        lua_getfield(lua, string, wrapper.Name);
        lua_pushvalue(lua, -1);
        lua_pushcclosure(lua, LocateOwnError, 1);
        lua_pushboolean(lua, wrapper.Plain);
        lua_pushcclosure(lua, wrapper.Function, 3);
        lua_setfield(lua, string, wrapper.Name);
    }
}

// Texts the host gives, kept where Lua's errors (which jump over C++ frames) destroy nothing.
thread_local std::string tText;

// date(format, time): the name's date letters (yyyy mm dd hh nn ss ...) for a time in seconds
// since 1970, now when it is left out.
int DateHelper(lua_State* lua) {
    size_t length = 0;
    const char* format = luaL_checklstring(lua, 1, &length);
    const bool now = lua_isnoneornil(lua, 2);
    const int64_t seconds = now ? 0 : static_cast<int64_t>(luaL_checkinteger(lua, 2));
    // About 35,000 years either way: the calendar's years stay well inside an int.
    constexpr int64_t kMaxSeconds = int64_t{1} << 40;
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return luaL_argerror(lua, 2, "time out of range");
    constexpr size_t kMaxFormat = 256;
    if (length > kMaxFormat)
        return luaL_error(lua, "date format longer than %d bytes", static_cast<int>(kMaxFormat));
    const RowData* data = tRunning ? tRunning->Current : nullptr;
    if (data == nullptr) return luaL_error(lua, "date is only there while a name is computed");
    data->Host->Date(data->Row, std::string_view(format, length), now ? nullptr : &seconds, tText);
    lua_pushlstring(lua, tText.data(), tText.size());
    return 1;
}

void PushText(lua_State* lua, std::string_view text) {
    lua_pushlstring(lua, text.data(), text.size());
}

// row.KEY: asked of the program, so a script that never reads a tag never opens the file.
int RowIndex(lua_State* lua) {
    RowData* data = tRunning ? tRunning->Current : nullptr;
    if (!data) return luaL_error(lua, "row is only there while its name is computed");
    size_t length = 0;
    const char* key = luaL_checklstring(lua, 2, &length);
    int64_t number = 0;
    // Reading a file's tags has its own bound: the time it takes is not the script's.
    const auto asked = std::chrono::steady_clock::now();
    const ScriptField field = data->Host->Field(data->Row, std::string_view(key, length), number, tText);
    tRunning->Deadline += std::chrono::steady_clock::now() - asked;
    switch (field) {
    case ScriptField::Missing:
        return luaL_error(lua, "row has no field '%s'", key);
    case ScriptField::Nil:
        lua_pushnil(lua);
        break;
    case ScriptField::Integer:
        lua_pushinteger(lua, static_cast<lua_Integer>(number));
        break;
    case ScriptField::Text:
        PushText(lua, tText);
        break;
    }
    return 1;
}

State::State() {
    m_lua = lua_newstate(Allocate, this);
    if (!m_lua) throw std::bad_alloc();
    Build();
}

void State::Build() {
    lua_State* lua = m_lua;
    luaL_requiref(lua, LUA_GNAME, luaopen_base, 1);
    const int globals = lua_gettop(lua);
    luaL_requiref(lua, LUA_STRLIBNAME, luaopen_string, 0);
    const int string = lua_gettop(lua);
    luaL_requiref(lua, LUA_TABLIBNAME, luaopen_table, 0);
    luaL_requiref(lua, LUA_MATHLIBNAME, luaopen_math, 0);
    luaL_requiref(lua, LUA_UTF8LIBNAME, luaopen_utf8, 0);
    luaL_requiref(lua, LUA_COLIBNAME, luaopen_coroutine, 0);
    luaL_requiref(lua, LUA_OSLIBNAME, luaopen_os, 0);
    const int os = lua_gettop(lua);

    // Texts' methods come from the string table itself: mend it before anything can reach it.
    lua_getfield(lua, string, "rep");
    lua_pushcclosure(lua, SafeRep, 1);
    lua_setfield(lua, string, "rep");
    BoundPatterns(lua, string);
    lua_pushnil(lua);
    lua_setfield(lua, string, "dump");
    lua_pushliteral(lua, "");
    lua_getmetatable(lua, -1);
    lua_pushliteral(lua, "locked");
    lua_setfield(lua, -2, "__metatable");
    lua_pop(lua, 2);

    // What a script's globals read through to.
    lua_newtable(lua);
    const int base = lua_gettop(lua);
    for (const char* name :
         {"assert", "error", "ipairs", "next", "pairs", "pcall", "select", "tonumber", "tostring", "type",
          "xpcall", "rawequal", "rawlen", "rawget", "getmetatable", "_VERSION"}) {
        lua_getfield(lua, globals, name);
        lua_setfield(lua, base, name);
    }
    lua_pushcfunction(lua, SafeSetMetatable);
    lua_setfield(lua, base, "setmetatable");
    lua_pushcfunction(lua, SafeLoad);
    lua_setfield(lua, base, "load");
    lua_pushcfunction(lua, SafeCollect);
    lua_setfield(lua, base, "collectgarbage");
    lua_pushcfunction(lua, DateHelper);
    lua_setfield(lua, base, "date");
    for (const char* name :
         {LUA_STRLIBNAME, LUA_TABLIBNAME, LUA_MATHLIBNAME, LUA_UTF8LIBNAME, LUA_COLIBNAME}) {
        lua_getfield(lua, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
        lua_getfield(lua, -1, name);
        PushFrozen(lua, -1);
        lua_setfield(lua, base, name);
        lua_pop(lua, 2);
    }
    lua_createtable(lua, 0, 2);
    lua_getfield(lua, os, "date");
    lua_setfield(lua, -2, "date");
    lua_getfield(lua, os, "time");
    lua_setfield(lua, -2, "time");
    PushFrozen(lua, -1);
    lua_setfield(lua, base, "os");
    lua_pop(lua, 1);

    // A row's globals: its own table, reading through to the base.
    lua_createtable(lua, 0, 2);
    lua_pushvalue(lua, base);
    lua_setfield(lua, -2, "__index");
    lua_pushliteral(lua, "locked");
    lua_setfield(lua, -2, "__metatable");
    m_envMeta = luaL_ref(lua, LUA_REGISTRYINDEX);

    // `row`: a userdata, so no raw write can add to it.
    lua_newuserdatauv(lua, 0, 0);
    lua_createtable(lua, 0, 3);
    lua_pushcfunction(lua, RowIndex);
    lua_setfield(lua, -2, "__index");
    lua_pushcfunction(lua, ReadOnly);
    lua_setfield(lua, -2, "__newindex");
    lua_pushliteral(lua, "locked");
    lua_setfield(lua, -2, "__metatable");
    lua_setmetatable(lua, -2);
    m_row = luaL_ref(lua, LUA_REGISTRYINDEX);

    // Nothing of the system stays reachable through the real globals either.
    for (const char* name : {"dofile", "loadfile", "load", "print", "warn", "require", "collectgarbage", "os",
                             "io", "debug", "package"}) {
        lua_pushnil(lua);
        lua_setfield(lua, globals, name);
    }
    lua_pushboolean(lua, 0);
    EnvRef = luaL_ref(lua, LUA_REGISTRYINDEX);
    lua_settop(lua, 0);
    // Each row leaves a little garbage that dies young.
    lua_gc(lua, LUA_GCGEN, 0, 0);
    lua_sethook(lua, CountHook, LUA_MASKCOUNT, kHookStep);
}

void State::Load(const std::string& script) {
    if (m_loaded && script == m_script) return;
    luaL_unref(m_lua, LUA_REGISTRYINDEX, m_function);
    m_function = LUA_NOREF;
    m_compileError.clear();
    m_stops.clear();
    m_envClean = false;
    m_script = script;
    m_loaded = true;
    if (luaL_loadbufferx(m_lua, script.data(), script.size(), kChunkName, "t") == LUA_OK) {
        m_function = luaL_ref(m_lua, LUA_REGISTRYINDEX);
    } else {
        const char* message = lua_tostring(m_lua, -1);
        m_compileError = message ? message : "not enough memory";
        lua_pop(m_lua, 1);
    }
    lua_gc(m_lua, LUA_GCCOLLECT);
}

ScriptOutcome State::Run(const std::string& script, const ScriptRow& row, void* rowData,
                         const ScriptHost& host) {
    Load(script);
    ScriptOutcome outcome;
    if (!m_compileError.empty()) {
        outcome.Failure = ScriptFailure::Error;
        outcome.Detail = m_compileError;
        return outcome;
    }
    const auto stopKey = [&row] {
        std::string key(row.Name);
        return key.append(1, '\0').append(row.Path);
    };
    // Most scripts are never stopped: no key is made for them.
    if (!m_stops.empty())
        if (const auto stop = m_stops.find(stopKey()); stop != m_stops.end()) {
            outcome.Failure = stop->second;
            return outcome;
        }

    lua_State* lua = m_lua;
    RowData data;
    data.Row = rowData;
    data.Host = &host;
    State* const outer = tRunning;
    tRunning = this;
    Current = &data;
    Left = kScriptInstructionBudget;
    Deadline = std::chrono::steady_clock::now() + kScriptTimeLimit;
    Stopped = false;
    MemoryHit = false;

    lua_settop(lua, 0);
    lua_rawgeti(lua, LUA_REGISTRYINDEX, m_function);
    if (!m_envClean) {
        lua_createtable(lua, 0, 4);
        lua_rawgeti(lua, LUA_REGISTRYINDEX, m_envMeta);
        lua_setmetatable(lua, -2);
        lua_rawgeti(lua, LUA_REGISTRYINDEX, m_row);
        lua_setfield(lua, -2, "row");
        lua_pushvalue(lua, -1);
        lua_rawseti(lua, LUA_REGISTRYINDEX, EnvRef);
        lua_setupvalue(lua, 1, 1);
    }
    lua_rawgeti(lua, LUA_REGISTRYINDEX, m_row);
    const int status = lua_pcall(lua, 1, 1, 0);
    m_envClean = status == LUA_OK && !Stopped && EnvHoldsOnlyRow();

    // A script that swallowed its stop (coroutine.resume returns it as a value) is stopped all the same.
    if (Stopped) {
        outcome.Failure = ScriptFailure::TooLong;
    } else if (status == LUA_OK) {
        const int type = lua_type(lua, -1);
        if (type == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(lua, -1, &length);
            outcome.Name = std::string(text, length);
        } else if (type != LUA_TNIL) {
            outcome.Failure = ScriptFailure::NotAName;
            outcome.Detail = lua_typename(lua, type);
        }
    } else if (status == LUA_ERRMEM || MemoryHit) {
        outcome.Failure = ScriptFailure::TooMuchMemory;
    } else {
        outcome.Failure = ScriptFailure::Error;
        if (const char* message = lua_type(lua, -1) == LUA_TSTRING ? lua_tostring(lua, -1) : nullptr)
            outcome.Detail = message;
        else
            outcome.Detail = std::string("error object is a ") + luaL_typename(lua, -1) + " value";
    }
    if (outcome.Failure == ScriptFailure::TooLong || outcome.Failure == ScriptFailure::TooMuchMemory) {
        if (m_stops.size() >= kMaxRememberedStops) m_stops.clear();
        m_stops.emplace(stopKey(), *outcome.Failure);
    }
    lua_settop(lua, 0);
    // What a stopped row left behind goes now, before the next row needs the room.
    if (Stopped || MemoryHit) {
        Stopped = false;
        lua_sethook(lua, CountHook, LUA_MASKCOUNT, kHookStep);
        lua_gc(lua, LUA_GCCOLLECT);
    }
    Current = nullptr;
    tRunning = outer;
    return outcome;
}

// The row's globals are used again for the next row when the script left nothing in them but row.
bool State::EnvHoldsOnlyRow() {
    lua_State* lua = m_lua;
    const int top = lua_gettop(lua);
    lua_rawgeti(lua, LUA_REGISTRYINDEX, EnvRef);
    const int env = lua_gettop(lua);
    bool onlyRow = true;
    int keys = 0;
    lua_pushnil(lua);
    while (onlyRow && lua_next(lua, env) != 0) {
        ++keys;
        lua_pop(lua, 1);
        onlyRow =
            keys == 1 && lua_type(lua, -1) == LUA_TSTRING && std::string_view(lua_tostring(lua, -1)) == "row";
    }
    if (onlyRow) {
        lua_getfield(lua, env, "row");
        lua_rawgeti(lua, LUA_REGISTRYINDEX, m_row);
        onlyRow = keys == 1 && lua_rawequal(lua, -1, -2);
    }
    lua_settop(lua, top);
    return onlyRow;
}

State& ThreadState() {
    thread_local std::unique_ptr<State> state = std::make_unique<State>();
    return *state;
}
std::optional<std::string> Compile(const std::string& script) {
    try {
        std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
        if (!lua) return std::string("not enough memory");
        if (luaL_loadbufferx(lua.get(), script.data(), script.size(), kChunkName, "t") == LUA_OK)
            return std::nullopt;
        const char* message = lua_tostring(lua.get(), -1);
        return std::string(message ? message : "");
    } catch (const std::exception&) {
        return std::string("not enough memory");
    }
}

// No exception leaves the module: the program may have a C++ run-time of its own.
ScriptOutcome Run(const std::string& script, const ScriptRow& row, void* rowData, const ScriptHost& host) {
    try {
        return ThreadState().Run(script, row, rowData, host);
    } catch (const std::exception&) {
        // Only allocations throw in a row's run; nothing of the row is running any more.
        tRunning = nullptr;
        ScriptOutcome outcome;
        outcome.Failure = ScriptFailure::TooMuchMemory;
        return outcome;
    }
}

constexpr ScriptEngine kEngine = {kScriptEngineVersion, sizeof(ScriptEngine), Run, Compile};

} // namespace

} // namespace norvanta

extern "C" __attribute__((visibility("default"))) const void* norvanta_script_engine() {
    return &norvanta::kEngine;
}
