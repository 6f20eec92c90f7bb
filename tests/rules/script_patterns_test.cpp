// SPDX-License-Identifier: GPL-3.0-or-later
// The script rule's own pattern matcher against Lua's: the same results and the same errors,
// and a pattern that backtracks without end stops its row.
#include "rules/new_name.h"
#include "rules/script_rule.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace norvanta {
namespace {

// Every value of a call as "type:value|...", an error as "error:message"; gmatch's loops as
// "a,b;a,b". The same text runs in a plain Lua and as a row's script.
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
)";

// Wraps one Lua expression so that all its values, or its error, become a single text. The pcall
// turns a pattern error into an ordinary result, so error messages can be compared like values.
std::string Script(const std::string& expression) {
    return std::string(kShow) + "return show(pcall(function() return " + expression + " end))";
}

// Gives the reference answer: runs the expression in a fresh Lua state with the standard libraries
// and no part of the script rule.
std::string InLua(const std::string& expression) {
    // The state is closed on each way out of the function. Texts that Lua returns belong to the
    // state, so they have to be copied into a std::string before that.
    const std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
    luaL_openlibs(lua.get());
    const std::string script = Script(expression);
    // The "=" makes Lua use the name "script" as it stands in error positions. These are part of
    // the compared messages, so the script rule has to name its chunks alike.
    if (luaL_loadbuffer(lua.get(), script.data(), script.size(), "=script") != LUA_OK ||
        lua_pcall(lua.get(), 0, 1, 0) != LUA_OK)
        return std::string("lua failed: ") + lua_tostring(lua.get(), -1);
    size_t length = 0;
    const char* text = lua_tolstring(lua.get(), -1, &length);
    // Built from the length and not up to the first zero byte, since a Lua text may contain zero
    // bytes.
    return text ? std::string(text, length) : "not a text";
}

// Runs the same text as the script of one row. Pattern errors are caught inside the script, so a
// failure here means that the row itself was stopped, and it gives a text that can't pass for
// Lua's answer.
std::string InScript(const std::string& expression) {
    const std::string path = "/d/x";
    const ScriptOutcome outcome = RunScript(Script(expression), ScriptRow{"x", path, 0, 1}, NameContext{});
    if (outcome.Failure) return "failed: " + outcome.Detail;
    return outcome.Name.value_or("nil");
}

class SameAsLua : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsLua, GivesLuasValues) {
    const std::string expected = InLua(GetParam());
    // Without an answer from plain Lua there is nothing to compare with. An error the expression
    // raises on purpose starts with "error:" and gets past this check.
    ASSERT_FALSE(expected.starts_with("lua failed")) << expected;
    EXPECT_EQ(InScript(GetParam()), expected) << GetParam();
}

// Each entry is a Lua expression, so a backslash meant for Lua is doubled here. ('hello
// world'):find('o', 6) starts after the first o and gives "number:8|number:8"; a gsub gives the
// new text and the number of replacements, such as "string:hello hello world|number:1" for '%0 %0'
// with limit 1. The entries under errors must fail with the same message in both, including the
// one with 40 captures, more than the 32 Lua normally allows.
const char* const kCalls[] = {
    // find: plain, specials, start positions, anchors, captures
    "('hello world'):find('o w')",
    "('hello world'):find('o', 6)",
    "('hello world'):find('o', -3)",
    "('hello world'):find('o', -100)",
    "('hello'):find('', 10)",
    "('hello'):find('', 6)",
    "('hello'):find('', 0)",
    "('a.b'):find('.', 1, true)",
    "('a+b'):find('+', 1, true)",
    "('hello'):find('l+')",
    "('hello'):find('^h(.)')",
    "('hello'):find('^e')",
    "('hello'):find('()ll()')",
    "('a\\0b'):find('\\0')",
    "('a\\0b'):find('%z')",
    "('a\\0b.c'):find('\\0b.')",
    // match: classes, sets, repetitions
    "('key = value'):match('^(%w+)%s*=%s*(%w+)$')",
    "('IMG_0042.JPG'):match('(%d+)%.(%u+)')",
    "('  trim  '):match('^%s*(.-)%s*$')",
    "('[x]'):match('%[(.)%]')",
    "('a]b'):match('[]]')",
    "('a-b'):match('[a-]+')",
    "('a^b'):match('[%^]')",
    "('abc'):match('[^a]+')",
    "('x1y22z'):match('%a%d?%a')",
    "('color colour'):match('colou?r', 2)",
    "('aaa'):match('a-b')",
    "('aaab'):match('a-b')",
    "('<a><b>'):match('<(.-)>')",
    "('ABCdef'):match('%u*')",
    "('tab\\there'):match('%c')",
    "('x!y'):match('%p')",
    "('0xFFg'):match('%x+', 3)",
    "('Hello'):match('%L+')",
    "('under_score'):match('[%w_]+')",
    "('a.b'):match('%.')",
    "('café'):match('[\\128-\\255]+')",
    // captures: positions, back references, balance, frontier
    "('hello'):match('()(l+)()')",
    "('say \"hi\" now'):match('([\"\\'])(.-)%1')",
    "('f(a(b)c)d'):match('%b()')",
    "('THE (quick) fox'):find('%f[%a]%a+%f[%A]')",
    "('THE (quick) fox'):match('%f[%l]%a+')",
    "('abc'):match('%f[%z]')",
    "('aa'):match('(a)%1')",
    "('abab'):match('(ab)%1$')",
    "('x'):match('((x))')",
    // gmatch
    "all(('k=v, a=b'):gmatch('(%w+)=(%w+)'))",
    "all(('one two  three'):gmatch('%a+'))",
    "all(('abc'):gmatch(''))",
    "all(('abc'):gmatch('()'))",
    "all(('a,b,,c'):gmatch('([^,]*)'))",
    "all(('hello'):gmatch('l', 4))",
    "all(('hello'):gmatch('.', 10))",
    "all(('^a^a'):gmatch('^a'))",
    // gsub: texts with %n, tables, functions, limits, anchors
    "('hello world'):gsub('o', '0')",
    "('hello world'):gsub('(%w+)', '<%1>')",
    "('hello world'):gsub('%w+', '%0 %0', 1)",
    "('abc'):gsub('', '-')",
    "('abc'):gsub('b*', '-')",
    "('abc'):gsub('^a', 'A')",
    "('aaa'):gsub('^a', 'A')",
    "('50%'):gsub('%%', '%%%%')",
    "('hello'):gsub('l', {l = 'L'})",
    "('hello'):gsub('(h)(e)', {h = 'H'})",
    "('hello'):gsub('.', {h = 1, e = false})",
    "('hello'):gsub('l', function(c) return c:upper() end)",
    "('hello'):gsub('l', function() return nil end)",
    "('abc'):gsub('()', '%1')",
    "('abc'):gsub('%w', '%1')",
    "('abc'):gsub('b', 5)",
    "('hello'):gsub('l', 'L', 0)",
    "('hello'):gsub('l', 'L', -1)",
    "('x = 1, y = 2'):gsub('(%w+) = (%w+)', '%2 = %1')",
    "string.gsub('IMG_7.jpg', '%d+', function(n) return ('0'):rep(3 - #n) .. n end, 1)",
    // errors
    "('x'):find('%')",
    "('x'):find('[a')",
    "('x'):find('[a%')",
    "('x'):match('(()')",
    "('x'):match('x)')",
    "('x'):match('%1')",
    "('xx'):match('(x)%2')",
    "('x'):match('%b')",
    "('x'):match('%fx')",
    "('x'):gsub('x', '%2')",
    "('x'):gsub('x', '%a')",
    "('x'):gsub('x', '50%')",
    "('x'):gsub('x', {x = {}})",
    "('x'):gsub('(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)("
    "x)(x)(x)', '')",
    "(('x'):rep(300)):match(('(x)'):rep(40))",
    "(('a'):rep(300)):match(('a?'):rep(250) .. ('a'):rep(250))",
};

// Each expression becomes a test of its own, so a difference in one doesn't hide the others.
INSTANTIATE_TEST_SUITE_P(Patterns, SameAsLua, ::testing::ValuesIn(kCalls));

// The label is shown in failure messages and is not part of the test's name, so it may contain
// blanks.
struct Backtracking {
    const char* Label;
    const char* Script;
};

class BacktrackingPattern : public ::testing::TestWithParam<Backtracking> {};

// Names up to 255 bytes are common; patterns such as these try about n^8 ways on them, which
// Lua's own matcher does in C without ever reaching the instruction hook.
TEST_P(BacktrackingPattern, StopsTheRowOnALongNameAndWorksOnAShortOne) {
    const Backtracking& c = GetParam();
    // The name has 240 letters a and neither a "b" nor a digit. The patterns that look for one of
    // these at their end therefore have to try all their ways before they could report no match.
    const std::string longPath = "/d/" + std::string(240, 'a') + ".txt";
    // Short, and with a "b" in it, so the same scripts finish quickly.
    const std::string shortPath = "/d/ab.txt";
    RenameOptions options;
    options.Script = c.Script;
    const std::string failed = GetNewFileName(options, longPath, 0, true, NameContext{});
    // A failure travels inside the returned name, so it has to be recognised as one before its
    // kind is read from it.
    ASSERT_TRUE(IsFailedName(failed)) << c.Label << ": " << failed;
    EXPECT_EQ(static_cast<ScriptFailure>(FailedNameKind(failed)), ScriptFailure::TooLong) << c.Label;
    // Runs after the stopped row: having given up on one name must not make the next one fail.
    const std::string shortName = GetNewFileName(options, shortPath, 1, true, NameContext{});
    EXPECT_FALSE(IsFailedName(shortName)) << c.Label << ": " << shortName;
}

// The scripts reach the matcher through find, match, gmatch and gsub, since a limit missing from
// one of them would let a row run on. A pcall must not hide the stop: that script goes on to
// return row.name, yet its row has to fail. In the last one the pattern is 101 letters a, so it
// matches in the long name alone, and there the replacement function loops for ever; on "ab" it is
// never called.
const Backtracking kBacktracking[] = {
    {"find", "return tostring(row.name:find('.-.-.-.-.-.-.-.-b'))"},
    {"match", "return tostring(row.name:match('a*a*a*a*a*a*a*a*a*b'))"},
    {"gmatch", "for x in row.name:gmatch('a-a-a-a-a-a-a-a-b') do end return row.name"},
    {"gsub", "return (row.name:gsub('.-.-.-.-.-.-.-.-%d', 'x'))"},
    {"swallowed by pcall",
     "for i = 1, 3 do pcall(string.find, row.name, '.-.-.-.-.-.-.-.-b') end return row.name"},
    {"a replacement that never returns",
     "return (row.name:gsub('a' .. ('a'):rep(100), function() while true do end end))"},
};

// Shares the name "Patterns" with the suite above. That is allowed because the two belong to
// different test classes.
INSTANTIATE_TEST_SUITE_P(Patterns, BacktrackingPattern, ::testing::ValuesIn(kBacktracking));

} // namespace
} // namespace norvanta
