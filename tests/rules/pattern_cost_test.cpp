// SPDX-License-Identifier: GPL-3.0-or-later
// A script's string patterns run in Lua's own matcher, charged before each call: ordinary patterns
// give Lua's own values, and a call that would backtrack without end stops its row.
#include "rules/new_name.h"
#include "rules/pattern_cost.h"
#include "rules/script_rule.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace norvanta {
namespace {

using LuaState = std::unique_ptr<lua_State, void (*)(lua_State*)>;

// The yardstick for these tests: an ordinary state with all standard libraries and no charging of
// patterns. The pointer closes the state when it goes out of scope.
LuaState PlainLua() {
    LuaState lua(luaL_newstate(), lua_close);
    luaL_openlibs(lua.get());
    return lua;
}

// Every value of a call as "type:value|...", an error as "error:message"; gmatch's loops as
// "a,b;a,b". The same text runs in a plain Lua and as a row's script, over names up to 255 bytes.
constexpr const char* kShow = R"(
local function show(ok, ...)
    if not ok then return 'error:' .. tostring((...)) end
    local t = table.pack(...)
    local out = {}
    for i = 1, t.n do out[#out + 1] = type(t[i]) .. ':' .. tostring(t[i]) end
    return table.concat(out, '|')
end
local function all(f, s, c)
    local out = {}
    for a, b in f, s, c do out[#out + 1] = tostring(a) .. ',' .. tostring(b) end
    return true, table.concat(out, ';')
end
local photo = ('IMG_20240131_123456 Holiday in Rome '):rep(8):sub(1, 251) .. '.jpg'
local dates = ('2024-01-31 '):rep(23):sub(1, 251) .. '.txt'
local spaced = ('My  holiday photo '):rep(14):sub(1, 250) .. '.png  '
local parts = ('file_name_part_'):rep(17)
local digits = ('0123456789'):rep(25) .. '.mp3'
local img = 'IMG_20240131_123456.jpg'
)";

// The expression runs inside pcall, so an error in it becomes text that can be compared like any
// other result.
std::string Script(const std::string& expression) {
    return std::string(kShow) + "return show(pcall(function() return " + expression + " end))";
}

// Gives the expected value. A failure outside the expression's own pcall gets a prefix that the
// test looks for.
std::string InLua(const std::string& expression) {
    const LuaState lua = PlainLua();
    const std::string script = Script(expression);
    // The chunk name and the line numbers appear in Lua's error messages, which are compared word
    // for word. Both runs therefore need the same text and the same chunk name.
    if (luaL_loadbuffer(lua.get(), script.data(), script.size(), "=script") != LUA_OK ||
        lua_pcall(lua.get(), 0, 1, 0) != LUA_OK)
        return std::string("lua failed: ") + lua_tostring(lua.get(), -1);
    size_t length = 0;
    const char* text = lua_tolstring(lua.get(), -1, &length);
    // Copies the text with its length before the state closes and takes the memory with it.
    return text ? std::string(text, length) : "not a text";
}

// Runs the same text as a row's script. A failure is returned as text as well, so a pattern
// refused by mistake shows its detail in the comparison.
std::string InScript(const std::string& expression) {
    const std::string path = "/d/x";
    const ScriptOutcome outcome = RunScript(Script(expression), ScriptRow{"x", path, 0, 1}, NameContext{});
    if (outcome.Failure) return "failed: " + outcome.Detail;
    return outcome.Name.value_or("nil");
}

class OrdinaryPattern : public ::testing::TestWithParam<const char*> {};

// The plain run is asserted first, so that a script that is itself broken is not taken for an
// expected value.
TEST_P(OrdinaryPattern, GivesLuasOwnValues) {
    const std::string expected = InLua(GetParam());
    ASSERT_FALSE(expected.starts_with("lua failed")) << expected;
    EXPECT_EQ(InScript(GetParam()), expected) << GetParam();
}

// Lua expressions over the locals defined in kShow. Some are costly but still fair: the date
// pattern on "digits" finds no hyphen, so it gives back one digit at a time from every start,
// about 250 * 251 / 2 = 31,375 tries, and must not be refused.
const char* const kOrdinary[] = {
    "img:match('^(.-)_(%d+)%.(%w+)$')",
    "photo:match('^(.-)_(%d+)%.(%w+)$')",
    "img:match('^IMG_(%d%d%d%d)(%d%d)(%d%d)')",
    "photo:match('^IMG_(%d%d%d%d)(%d%d)(%d%d)')",
    "dates:match('(%d+)%-(%d+)%-(%d+)')",
    "digits:match('(%d+)%-(%d+)%-(%d+)')",
    "dates:find('(%d+)%-(%d+)%-(%d+)', 100)",
    "spaced:gsub('%s+', ' ')",
    "spaced:match('(.-)%s*$')",
    "photo:match('(.-)%s*$')",
    "all(parts:gmatch('[%w_]+'))",
    "all(photo:gmatch('%f[%w]%w+'))",
    "photo:gsub('%f[%w]%w+', function(w) return w:upper() end)",
    "parts:match('^(.-)_(.-)_(.-)_')",
    "photo:match('^(.*)%.(.-)$')",
    "photo:gsub('(%w+)', '<%1>', 3)",
    "digits:find('789.mp3', 1, true)",
    "digits:find('%d%d%.mp3$')",
    "all(dates:gmatch('()(%d+)'))",
    "img:gsub('^IMG_', '')",
    "('50%'):gsub('%%', '%%%%')",
    "('f(a(b)c)d'):match('%b()')",
    "('say \"hi\" now'):match('([\"\\'])(.-)%1')",
    "all(('^a^a'):gmatch('^a'))",
    // Lua's own errors, with the script's line, whether raised at once or once reached
    "img:find('%')",
    "img:find('[a')",
    "img:match('(%d')",
    "img:match('(%d)')",
    "img:match('%b')",
    "img:match('%fx')",
    "img:match('IMG%')",
    "img:match('x%')",
    "img:gsub('I', '%2')",
    "img:gsub('I', {I = {}})",
    "img:find()",
    "img:find('x', 'y')",
    "string.gmatch(img)",
    "img:gsub('x')",
    "img:gsub('x', 'y', 'z')",
};

INSTANTIATE_TEST_SUITE_P(Patterns, OrdinaryPattern, ::testing::ValuesIn(kOrdinary));

struct Backtracking {
    const char* Label;
    // A whole row script, not an expression: it reads row.name and returns the new name.
    const char* Script;
};

class BacktrackingPattern : public ::testing::TestWithParam<Backtracking> {};

// Names up to 255 bytes are common; patterns such as these try about n^8 ways on them, which
// Lua's own matcher does in C without ever reaching the instruction hook.
TEST_P(BacktrackingPattern, StopsTheRowOnALongNameAndWorksOnAShortOne) {
    // Both names go through the same options, so the outcome may depend only on the length of the
    // name.
    const Backtracking& c = GetParam();
    const std::string longPath = "/d/" + std::string(240, 'a') + ".txt";
    const std::string shortPath = "/d/ab.txt";
    RenameOptions options;
    options.Script = c.Script;
    // GetNewFileName reports a failed script through the returned string itself. IsFailedName must
    // hold before FailedNameKind is asked for the reason.
    const std::string failed = GetNewFileName(options, longPath, 0, true, NameContext{});
    ASSERT_TRUE(IsFailedName(failed)) << c.Label << ": " << failed;
    EXPECT_EQ(static_cast<ScriptFailure>(FailedNameKind(failed)), ScriptFailure::TooLong) << c.Label;
    // Also shows that one stopped row does not stop the next one from using the same script.
    const std::string shortName = GetNewFileName(options, shortPath, 1, true, NameContext{});
    EXPECT_FALSE(IsFailedName(shortName)) << c.Label << ": " << shortName;
}

// Each script ends quickly on "ab.txt". The endless replacement is never called there, because its
// pattern needs 101 letters "a" in a row. The pcall case tries three times, and catching the error
// must not let the row go on. The last two hardly backtrack: their cost comes from a very long
// text to search and from a replacement text built for every empty match.
const Backtracking kBacktracking[] = {
    {"find", "return tostring(row.name:find('.-.-.-.-.-.-.-.-b'))"},
    {"match", "return tostring(row.name:match('a*a*a*a*a*a*a*a*a*b'))"},
    {"gmatch", "for x in row.name:gmatch('a-a-a-a-a-a-a-a-b') do end return row.name"},
    {"gsub", "return (row.name:gsub('.-.-.-.-.-.-.-.-%d', 'x'))"},
    {"swallowed by pcall",
     "for i = 1, 3 do pcall(string.find, row.name, '.-.-.-.-.-.-.-.-b') end return row.name"},
    {"a replacement that never returns",
     "return (row.name:gsub('a' .. ('a'):rep(100), function() while true do end end))"},
    // Lua raises on the stray '%' only once it gets there, after all the backtracking.
    {"malformed after the backtracking",
     "return tostring(pcall(string.find, row.name, '.-.-.-.-.-.-.-.-b%'))"},
    {"plain find", "local n = #row.name * #row.name\n"
                   "return tostring((('a'):rep(n * 40)):find(('a'):rep(n * 20) .. 'b', 1, true))"},
    {"replacement text", "local s = row.name:rep(#row.name)\n"
                         "return (s:gsub('(y?)', ('%1'):rep(#row.name * #row.name * 8)))"},
};

INSTANTIATE_TEST_SUITE_P(Patterns, BacktrackingPattern, ::testing::ValuesIn(kBacktracking));

// The runs and counts are only as sound as the bytes each item accepts: exactly Lua's own.
TEST(PatternItemBytesTest, AcceptsWhatLuasOwnMatcherAccepts) {
    // One state serves all items, so the stack has to be emptied for each.
    const LuaState lua = PlainLua();
    for (const char* item : {".",
                             "a",
                             "%a",
                             "%A",
                             "%c",
                             "%d",
                             "%D",
                             "%g",
                             "%l",
                             "%p",
                             "%s",
                             "%S",
                             "%u",
                             "%w",
                             "%W",
                             "%x",
                             "%X",
                             "%.",
                             "%%",
                             "%z",
                             "[%w_]",
                             "[^%w_]",
                             "[a-f]",
                             "[^a-f0-9]",
                             "[]]",
                             "[^]]",
                             "[a-]",
                             "[-a]",
                             "[%]]",
                             "[%a-z]",
                             "[\\128-\\255]",
                             "[z-a]",
                             "[%^x]",
                             "[^^]",
                             "[a%-z]",
                             "[%d.%-]"}) {
        // Makes the string of Lua's own answers land at index 1, where the comparison at the end
        // of the loop reads it.
        lua_settop(lua.get(), 0);
        // Builds 256 characters, "1" for each byte the item accepts and "0" for the others. The
        // anchors on both sides make the item match the single byte on its own.
        const std::string code = std::string("local item = '") + item +
                                 "' local bytes = {} for b = 0, 255 do "
                                 "bytes[#bytes + 1] = string.char(b):find('^' .. item .. '$') and '1' or '0' "
                                 "end return table.concat(bytes)";
        ASSERT_EQ(luaL_dostring(lua.get(), code.c_str()), LUA_OK)
            << item << ": " << lua_tostring(lua.get(), -1);
        // Same layout as Lua's string, so a mismatch shows at the position of the byte concerned.
        std::string ours(256, '0');
        // The item's text as Lua reads it, escapes and all.
        lua_pushfstring(lua.get(), "return '%s'", item);
        // Lua resolves escapes such as \128 in the literal, so PatternItemBytes gets the real
        // byte, as it would from a script. The result goes on top of the stack and leaves index 1
        // alone.
        luaL_dostring(lua.get(), lua_tostring(lua.get(), -1));
        const std::string text = lua_tostring(lua.get(), -1);
        const std::bitset<256> bytes = PatternItemBytes(text);
        for (int b = 0; b < 256; ++b)
            ours[b] = bytes[b] ? '1' : '0';
        EXPECT_EQ(ours, lua_tostring(lua.get(), 1)) << item;
    }
}

TEST(PatternStepsTest, CountsWhatTheMatcherMayTryAndNoMore) {
    const std::string name(244, 'a');
    struct Case {
        const char* Pattern;
        bool Refused;
    };
    // The patterns that pass have many items too, but fail early on a name of 244 letters "a".
    // There is no bracket, underscore or digit to get past the first item, and no "x" to start the
    // eight lazy runs. A stray "%" at the end does not lower the count of what comes before it.
    for (const Case& c :
         {Case{".-.-.-.-.-.-.-.-b", true}, Case{".-.-.-.-.-.-.-.-b%", true}, Case{"(.-)(.-)(.-)(.-)b", true},
          Case{"%b()%b()%b()", false}, Case{"^(.-)_(.-)_(.-)%.(.*)$", false},
          Case{"(%d+)%-(%d+)%-(%d+)", false}, Case{"x.-.-.-.-.-.-.-.-b", false}}) {
        EXPECT_EQ(PatternSteps(name, c.Pattern, true) > kPatternStepLimit, c.Refused) << c.Pattern;
    }
    // An anchor makes one start of many; gmatch reads '^' as a character.
    EXPECT_GT(PatternSteps(name, "^a-a-b", true), 10'000);
    // The last argument tells whether "^" is an anchor. As one, it leaves a single start, where
    // two lazy runs share the letters in about 244 * 245 / 2 = 29,890 ways. As a character it is
    // not in the name, so each start fails at once.
    EXPECT_LT(PatternSteps(name, "^a-a-b", false), 1'000);
    // About 2,000,000 starts each compare 2,000,000 equal letters before reaching the "b", some
    // 4,000,000,000,000 comparisons.
    EXPECT_GT(PlainFindSteps(std::string(4'000'000, 'a'), std::string(2'000'000, 'a') + "b"),
              kPatternStepLimit);
    // An ordinary search stays cheap: 242 starts with at most three characters each are 726
    // comparisons.
    EXPECT_LT(PlainFindSteps(name, "aab"), 2000);
}

} // namespace
} // namespace norvanta
