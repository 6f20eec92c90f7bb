// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern language of Lua 5.4 (classes, sets, the four repetitions, captures, %b, %f,
// back references, anchors), matched by backtracking as Lua does, with every step charged.
// Lua's errors jump over these frames (longjmp): nothing here has a destructor.
#include "rules/script_patterns.h"

#include <lua.hpp>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstring>

namespace norvanta {

namespace {

// Puts find, match, gmatch and gsub into a Lua string table as functions that count their own
// work. A call fills a Matcher with Prepare, calls Restart before trying a start position, and
// hands the pattern to Match. Match and the helpers for repetitions and captures call one another,
// passing on the rest of the pattern, so a success means that the pattern's end was reached. Step
// adds up the work in the Matcher and reports it in lumps to one shared callback; ChargeRest
// reports the remainder. Captures stay in the Matcher as pointers until PushCapture makes Lua
// values of them.
constexpr int kMaxCaptures = 32; // as many as Lua allows
constexpr int kMaxDepth = 200;   // nested matches before "pattern too complex", as Lua has it
// Both marks are negative, so no real length can be mistaken for them.
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
constexpr char kEscape = '%';
// Steps between two charges: charging costs a clock reading.
constexpr int kChargeEvery = 1000;

// The same for every state; set by each, so atomic.
std::atomic<PatternCharge> g_charge{nullptr};

struct Capture {
    const char* Start;
    ptrdiff_t Length; // or kUnfinished, kPosition
};

// Holds pointers into Lua's strings and copies nothing, so subject and pattern must stay
// referenced by Lua for as long as the Matcher is used.
struct Matcher {
    const char* Subject;
    const char* SubjectEnd;
    const char* PatternEnd;
    lua_State* Lua;
    // Counts down from kMaxDepth: 200 nested calls of Match pass, and the 201st raises.
    int Depth;
    // Captures opened so far, finished or not; entries from this index on hold nothing valid.
    int Level;
    int Steps; // since the last charge
    Capture Captures[kMaxCaptures];
};

void Step(Matcher& m) {
    // A call of 2,500 steps charges 1,000 twice here, and ChargeRest charges the last 500.
    if (++m.Steps >= kChargeEvery) {
        m.Steps = 0;
        if (const PatternCharge charge = g_charge.load(std::memory_order_relaxed))
            charge(m.Lua, kChargeEvery);
    }
}

// Charges what is left when a call ends, so many short matches add up too.
void ChargeRest(Matcher& m) {
    const PatternCharge charge = g_charge.load(std::memory_order_relaxed);
    if (m.Steps > 0 && charge) charge(m.Lua, m.Steps);
    m.Steps = 0;
}

void Prepare(Matcher& m, lua_State* lua, const char* subject, size_t length, const char* pattern,
             size_t patternLength) {
    m.Lua = lua;
    m.Subject = subject;
    m.SubjectEnd = subject + length;
    m.PatternEnd = pattern + patternLength;
    m.Steps = 0;
}

// Forgets the captures of the last attempt and renews the depth, but keeps Steps, so failed start
// positions still count towards the next charge.
void Restart(Matcher& m) {
    m.Level = 0;
    m.Depth = kMaxDepth;
}

// The <cctype> functions need a value from 0 to 255 and a plain char may be negative; set ranges
// compare bytes as unsigned too.
unsigned char Byte(const char* p) {
    return static_cast<unsigned char>(*p);
}

// Past the single-character class at `p`.
const char* ClassEnd(Matcher& m, const char* p) {
    const char c = *p++;
    if (c == kEscape) {
        if (p == m.PatternEnd) luaL_error(m.Lua, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        if (*p == '^') ++p;
        // The first character is taken as it is, so "[]]" holds "]".
        do {
            if (p == m.PatternEnd) luaL_error(m.Lua, "malformed pattern (missing ']')");
            // An escaped character is skipped together with its "%", so in "[%]x]" the first "]"
            // belongs to the set and the second ends it.
            if (*p++ == kEscape && p < m.PatternEnd) ++p;
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

bool InClass(int c, int letter) {
    bool in = false;
    switch (std::tolower(letter)) {
    case 'a':
        in = std::isalpha(c);
        break;
    case 'c':
        in = std::iscntrl(c);
        break;
    case 'd':
        in = std::isdigit(c);
        break;
    case 'g':
        in = std::isgraph(c);
        break;
    case 'l':
        in = std::islower(c);
        break;
    case 'p':
        in = std::ispunct(c);
        break;
    case 's':
        in = std::isspace(c);
        break;
    case 'u':
        in = std::isupper(c);
        break;
    case 'w':
        in = std::isalnum(c);
        break;
    case 'x':
        in = std::isxdigit(c);
        break;
    case 'z': // kept by Lua for old scripts
        in = c == 0;
        break;
    default:
        // A letter that names no class, or a punctuation mark, stands for itself, so "%." matches
        // only a dot. This returns before the inversion below, which is for class letters alone.
        return letter == c;
    }
    // An upper-case letter is the complement of its class: "%D" takes whatever "%d" refuses.
    return std::isupper(letter) ? !in : in;
}

// `p` at the "[" of a set, `last` at its "]".
bool InSet(int c, const char* p, const char* last) {
    bool wanted = true;
    if (p[1] == '^') {
        wanted = false;
        ++p;
    }
    while (++p < last) {
        if (*p == kEscape) {
            ++p;
            if (InClass(c, Byte(p))) return wanted;
        } else if (p[1] == '-' && p + 2 < last) {
            p += 2;
            if (Byte(p - 2) <= c && c <= Byte(p)) return wanted;
        } else if (Byte(p) == c) {
            return wanted;
        }
    }
    return !wanted;
}

bool SingleMatch(const Matcher& m, const char* s, const char* p, const char* classEnd) {
    // Nothing matches at the end, not even ".", which is also what ends the counting loop in
    // Greedy.
    if (s >= m.SubjectEnd) return false;
    const int c = Byte(s);
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return InClass(c, Byte(p + 1));
    case '[':
        // `classEnd` is just past the "]", while InSet wants the "]" itself.
        return InSet(c, p, classEnd - 1);
    default:
        return Byte(p) == c;
    }
}

const char* Match(Matcher& m, const char* s, const char* p);

// `p` is at the two delimiters after "%b". Returns the position past the closing one, or null when
// the subject ends before the depth is back at 0.
const char* Balance(Matcher& m, const char* s, const char* p) {
    if (p >= m.PatternEnd - 1) luaL_error(m.Lua, "malformed pattern (missing arguments to '%%b')");
    if (s >= m.SubjectEnd || *s != *p) return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < m.SubjectEnd) {
        Step(m);
        // The closing character is tested first, so equal delimiters work: "%b||" on "|a|" opens
        // at the first bar and closes at the next, without nesting.
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// As many as match, then fewer until the rest matches.
const char* Greedy(Matcher& m, const char* s, const char* p, const char* classEnd) {
    ptrdiff_t count = 0;
    // Only counts here. On "aaa" with "a*a" the count reaches 3, the rest fails at the end of the
    // subject, and with a count of 2 the last "a" matches.
    while (SingleMatch(m, s + count, p, classEnd)) {
        Step(m);
        ++count;
    }
    for (; count >= 0; --count) {
        Step(m);
        if (const char* end = Match(m, s + count, classEnd + 1)) return end;
    }
    return nullptr;
}

// As few as let the rest match.
const char* Lazy(Matcher& m, const char* s, const char* p, const char* classEnd) {
    for (;;) {
        Step(m);
        // The rest is tried before another character is taken: "a-b" on "aab" tries "b" at offsets
        // 0 and 1, takes an "a" each time, and succeeds at offset 2.
        if (const char* end = Match(m, s, classEnd + 1)) return end;
        if (!SingleMatch(m, s, p, classEnd)) return nullptr;
        ++s;
    }
}

const char* OpenCapture(Matcher& m, const char* s, const char* p, ptrdiff_t what) {
    if (m.Level >= kMaxCaptures) luaL_error(m.Lua, "too many captures");
    m.Captures[m.Level] = {s, what};
    ++m.Level;
    const char* end = Match(m, s, p);
    // A failed attempt must leave Level as it found it, since the caller may go on to try another
    // way with the same Matcher.
    if (end == nullptr) --m.Level;
    return end;
}

const char* CloseCapture(Matcher& m, const char* s, const char* p) {
    // A ")" closes the innermost capture still open. In "(a()b)" the position capture lies on top
    // but is not unfinished, so the search passes it and closes the first.
    int level = m.Level - 1;
    while (level >= 0 && m.Captures[level].Length != kUnfinished)
        --level;
    if (level < 0) luaL_error(m.Lua, "invalid pattern capture");
    m.Captures[level].Length = s - m.Captures[level].Start;
    const char* end = Match(m, s, p);
    // Opened again on failure, so that a caller that backtracks can close it at another place.
    if (end == nullptr) m.Captures[level].Length = kUnfinished;
    return end;
}

int CaptureIndex(Matcher& m, int digit) {
    // "%1" is entry 0. "%0" gives -1 and is refused, as is a capture that is still open or was
    // never opened.
    const int index = digit - '1';
    if (index < 0 || index >= m.Level || m.Captures[index].Length == kUnfinished)
        luaL_error(m.Lua, "invalid capture index %%%d", index + 1);
    return index;
}

const char* BackReference(Matcher& m, const char* s, int digit) {
    const Capture& capture = m.Captures[CaptureIndex(m, digit)];
    // A position capture's -2 becomes a huge size_t here, longer than any subject, so a back
    // reference to one fails without reading its text.
    const auto length = static_cast<size_t>(capture.Length);
    if (static_cast<size_t>(m.SubjectEnd - s) >= length && std::memcmp(capture.Start, s, length) == 0)
        return s + length;
    return nullptr;
}

// Returns the end of the match of `p` from `s` on, or null. Plain characters and failed optional
// items advance in the loop without recursion; captures and repetitions recurse, and the result of
// that call is already the result for the whole rest, hence the `break`. Each way out goes through
// the end of the function, which gives back the depth taken here.
const char* Match(Matcher& m, const char* s, const char* p) {
    if (m.Depth-- == 0) luaL_error(m.Lua, "pattern too complex");
    Step(m);
    while (s != nullptr && p != m.PatternEnd) {
        if (*p == '(') {
            s = p[1] == ')' ? OpenCapture(m, s, p + 2, kPosition) : OpenCapture(m, s, p + 1, kUnfinished);
            break;
        }
        if (*p == ')') {
            s = CloseCapture(m, s, p + 1);
            break;
        }
        // "$" is an anchor only as the pattern's last character; elsewhere it falls through to
        // SingleMatch and stands for itself.
        if (*p == '$' && p + 1 == m.PatternEnd) {
            if (s != m.SubjectEnd) s = nullptr;
            break;
        }
        if (*p == kEscape && p[1] == 'b') {
            s = Balance(m, s, p + 2);
            // Past "%b" and its two delimiters. On failure `s` is null and the loop condition ends
            // the match.
            if (s != nullptr) p += 4;
            continue;
        }
        if (*p == kEscape && p[1] == 'f') {
            p += 2;
            if (*p != '[') luaL_error(m.Lua, "missing '[' after '%%f' in pattern");
            const char* end = ClassEnd(m, p);
            // The subject's final NUL stands for the end, as the frontier counts it.
            const int before = s == m.Subject ? 0 : Byte(s - 1);
            const int here = s < m.SubjectEnd ? Byte(s) : 0;
            // Passes between a character outside the set and one inside it, and consumes nothing.
            // With "%f[%w]" on "a cat" it holds at offset 0, where the NUL counts as the character
            // before, and at offset 2, after the space.
            if (!InSet(before, p, end - 1) && InSet(here, p, end - 1)) {
                p = end;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*p == kEscape && std::isdigit(Byte(p + 1))) {
            s = BackReference(m, s, Byte(p + 1));
            if (s != nullptr) p += 2;
            continue;
        }
        const char* end = ClassEnd(m, p);
        if (!SingleMatch(m, s, p, end)) {
            // A class that may be absent lets the rest try here.
            if (*end == '*' || *end == '?' || *end == '-') {
                p = end + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*end == '?') {
            // Tries with the character first; if the rest then fails, the loop goes on without it
            // from the same `s`.
            if (const char* rest = Match(m, s + 1, end + 1)) {
                s = rest;
                break;
            }
            p = end + 1;
            continue;
        }
        if (*end == '+') {
            // One character has matched already, so "+" is "*" from the next one on.
            s = Greedy(m, s + 1, p, end);
            break;
        }
        if (*end == '*') {
            s = Greedy(m, s, p, end);
            break;
        }
        if (*end == '-') {
            s = Lazy(m, s, p, end);
            break;
        }
        ++s;
        p = end;
        Step(m);
    }
    ++m.Depth;
    return s;
}

// Pushes capture `i`, or the whole match when the pattern has none.
void PushCapture(Matcher& m, int i, const char* s, const char* e) {
    // With no captures, index 0 means the whole match, which is why "%1" in a replacement works
    // for a pattern without parentheses.
    if (i >= m.Level) {
        if (i != 0) luaL_error(m.Lua, "invalid capture index %%%d", i + 1);
        lua_pushlstring(m.Lua, s, static_cast<size_t>(e - s));
        return;
    }
    const Capture& capture = m.Captures[i];
    if (capture.Length == kUnfinished) luaL_error(m.Lua, "unfinished capture");
    // An empty "()" gives its place as a number counted from 1: at the very start of the subject
    // it is 1.
    if (capture.Length == kPosition)
        lua_pushinteger(m.Lua, static_cast<lua_Integer>(capture.Start - m.Subject) + 1);
    else
        lua_pushlstring(m.Lua, capture.Start, static_cast<size_t>(capture.Length));
}

// `s` null: only the captures (for find), none when there are none.
int PushCaptures(Matcher& m, const char* s, const char* e) {
    const int count = m.Level == 0 && s != nullptr ? 1 : m.Level;
    luaL_checkstack(m.Lua, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(m, i, s, e);
    return count;
}

bool HasSpecials(const char* pattern, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (std::strchr("^$*+?.([%-", pattern[i]) != nullptr && pattern[i] != '\0') return true;
    return false;
}

// A 1-based, possibly negative start as an offset: 0 for anything before the text.
size_t StartOffset(lua_Integer position, size_t length) {
    if (position > 0) return static_cast<size_t>(position) - 1;
    if (position == 0 || position < -static_cast<lua_Integer>(length)) return 0;
    // On a text of 5 bytes, -2 gives offset 3, the second byte from the end.
    return length - static_cast<size_t>(-position);
}

int FindOrMatch(lua_State* lua, bool find) {
    size_t length = 0;
    size_t patternLength = 0;
    const char* subject = luaL_checklstring(lua, 1, &length);
    const char* pattern = luaL_checklstring(lua, 2, &patternLength);
    const size_t start = StartOffset(luaL_optinteger(lua, 3, 1), length);
    // A start just past the last character is still allowed, since an empty match can be found
    // there.
    if (start > length) {
        luaL_pushfail(lua);
        return 1;
    }
    if (find && (lua_toboolean(lua, 4) || !HasSpecials(pattern, patternLength))) {
        // Plain text: found in linear time, nothing to charge.
        const void* at = memmem(subject + start, length - start, pattern, patternLength);
        if (at != nullptr) {
            const auto offset = static_cast<const char*>(at) - subject;
            lua_pushinteger(lua, static_cast<lua_Integer>(offset) + 1);
            // Lua's end is 1-based and inclusive, which equals the exclusive offset: "ll" in
            // "hello" is at offset 2 and gives 3 and 4. An empty pattern is found at once, with an
            // end one less than its start.
            lua_pushinteger(lua, static_cast<lua_Integer>(offset + static_cast<ptrdiff_t>(patternLength)));
            return 2;
        }
        luaL_pushfail(lua);
        return 1;
    }
    Matcher m;
    const bool anchored = *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternLength;
    }
    Prepare(m, lua, subject, length, pattern, patternLength);
    const char* from = subject + start;
    do {
        Restart(m);
        if (const char* end = Match(m, from, pattern)) {
            ChargeRest(m);
            if (find) {
                lua_pushinteger(lua, static_cast<lua_Integer>(from - subject) + 1);
                lua_pushinteger(lua, static_cast<lua_Integer>(end - subject));
                return PushCaptures(m, nullptr, nullptr) + 2;
            }
            return PushCaptures(m, from, end);
        }
    } while (from++ < m.SubjectEnd && !anchored);
    ChargeRest(m);
    luaL_pushfail(lua);
    return 1;
}

int Find(lua_State* lua) {
    return FindOrMatch(lua, true);
}

int MatchText(lua_State* lua) {
    return FindOrMatch(lua, false);
}

// The state of one gmatch loop, kept in a userdata between the iterator's calls; Lua frees it with
// no finalizer, so it must stay free of destructors.
struct GlobalMatch {
    const char* From;
    const char* LastEnd; // an empty match right after a match is no new match
    const char* Pattern;
    Matcher M;
};

int NextMatch(lua_State* lua) {
    auto* g = static_cast<GlobalMatch*>(lua_touserdata(lua, lua_upvalueindex(3)));
    // The iterator may be called from another coroutine than the one that made it; errors, charges
    // and pushed values must go to the caller.
    g->M.Lua = lua;
    for (const char* from = g->From; from <= g->M.SubjectEnd; ++from) {
        Restart(g->M);
        const char* end = Match(g->M, from, g->Pattern);
        // With "%a*" on "ab" the first call ends at offset 2. The next finds an empty match ending
        // there too, skips it, and the loop is over.
        if (end != nullptr && end != g->LastEnd) {
            g->From = g->LastEnd = end;
            ChargeRest(g->M);
            return PushCaptures(g->M, from, end);
        }
    }
    ChargeRest(g->M);
    // No values: a generic `for` takes that as nil and stops.
    return 0;
}

int GlobalMatchOf(lua_State* lua) {
    size_t length = 0;
    size_t patternLength = 0;
    const char* subject = luaL_checklstring(lua, 1, &length);
    const char* pattern = luaL_checklstring(lua, 2, &patternLength);
    size_t start = StartOffset(luaL_optinteger(lua, 3, 1), length);
    // Drops the start argument, so that the userdata lands in third place and becomes the upvalue
    // NextMatch reads.
    lua_settop(lua, 2);
    auto* g = static_cast<GlobalMatch*>(lua_newuserdatauv(lua, sizeof(GlobalMatch), 0));
    // One past the end lies beyond SubjectEnd, so the first call of the iterator finds nothing.
    if (start > length) start = length + 1;
    Prepare(g->M, lua, subject, length, pattern, patternLength);
    g->From = subject + start;
    // A leading "^" is not removed here, so Match takes it as a literal character, not as an
    // anchor.
    g->Pattern = pattern;
    g->LastEnd = nullptr;
    // The texts stay referenced by the closure, so the pointers into them stay good.
    lua_pushcclosure(lua, NextMatch, 3);
    return 1;
}

// A replacement text: %0 to %9 and %%.
void AddReplacementText(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e) {
    lua_State* lua = m.Lua;
    size_t length = 0;
    const char* text = lua_tolstring(lua, 3, &length);
    const char* escape = nullptr;
    while ((escape = static_cast<const char*>(std::memchr(text, kEscape, length))) != nullptr) {
        luaL_addlstring(&buffer, text, static_cast<size_t>(escape - text));
        const char* p = escape + 1;
        // A "%" at the very end is followed by the string's terminating NUL, which no branch
        // accepts, so it raises.
        if (*p == kEscape) {
            luaL_addchar(&buffer, *p);
        } else if (*p == '0') {
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        } else if (std::isdigit(Byte(p))) {
            PushCapture(m, *p - '1', s, e);
            // A position is a number: tostring'd into the buffer like any value.
            luaL_tolstring(lua, -1, nullptr);
            // luaL_addvalue takes one value from the top, so the capture beneath its text has to
            // go first.
            lua_remove(lua, -2);
            luaL_addvalue(&buffer);
        } else {
            luaL_error(lua, "invalid use of '%c' in replacement string", kEscape);
        }
        length -= static_cast<size_t>(p + 1 - text);
        text = p + 1;
    }
    luaL_addlstring(&buffer, text, length);
}

// Adds the replacement of the match s..e; false when the match stays as it was.
bool AddReplacement(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e, int kind) {
    lua_State* lua = m.Lua;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(lua, 3);
        const int count = PushCaptures(m, s, e);
        lua_call(lua, count, 1);
    } else if (kind == LUA_TTABLE) {
        // The first capture is the key, or the whole match when there are none.
        PushCapture(m, 0, s, e);
        lua_gettable(lua, 3);
    } else {
        AddReplacementText(m, buffer, s, e);
        return true;
    }
    if (!lua_toboolean(lua, -1)) {
        // The buffer may keep a slot of its own on the stack, so the result must be popped before
        // text is added.
        lua_pop(lua, 1);
        luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        return false;
    }
    // Numbers pass as well, but `true` raises.
    if (!lua_isstring(lua, -1))
        return luaL_error(lua, "invalid replacement value (a %s)", luaL_typename(lua, -1));
    luaL_addvalue(&buffer);
    return true;
}

int Substitute(lua_State* lua) {
    size_t length = 0;
    size_t patternLength = 0;
    const char* subject = luaL_checklstring(lua, 1, &length);
    const char* pattern = luaL_checklstring(lua, 2, &patternLength);
    const int kind = lua_type(lua, 3);
    const lua_Integer most = luaL_optinteger(lua, 4, static_cast<lua_Integer>(length) + 1);
    luaL_argexpected(
        lua, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
        "string/function/table");
    luaL_Buffer buffer;
    luaL_buffinit(lua, &buffer);
    const bool anchored = *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternLength;
    }
    Matcher m;
    Prepare(m, lua, subject, length, pattern, patternLength);
    const char* s = subject;
    const char* lastEnd = nullptr;
    lua_Integer count = 0;
    bool changed = false;
    while (count < most) {
        Restart(m);
        const char* end = Match(m, s, pattern);
        if (end != nullptr && end != lastEnd) {
            ++count;
            // AddReplacement stands on the left so that it runs for each match; the other way
            // round, `||` would skip it once something had changed.
            changed = AddReplacement(m, buffer, s, end, kind) || changed;
            // With "b*" and "-" on "abc", an empty match adds "-" at offset 0; the next attempt
            // ends at the same place, so "a" is copied. "b" becomes "-", "c" is copied, and the
            // end adds a last "-": "-a-c-", with a count of 3.
            s = lastEnd = end;
        } else if (s < m.SubjectEnd) {
            luaL_addchar(&buffer, *s++);
        } else {
            break;
        }
        if (anchored) break;
    }
    ChargeRest(m);
    if (!changed) {
        // Nothing was replaced, so the subject itself is returned and the buffer is dropped with
        // the stack.
        lua_pushvalue(lua, 1);
    } else {
        luaL_addlstring(&buffer, s, static_cast<size_t>(m.SubjectEnd - s));
        luaL_pushresult(&buffer);
    }
    lua_pushinteger(lua, count);
    return 2;
}

} // namespace

void InstallBoundedPatterns(lua_State* lua, int stringTable, PatternCharge charge) {
    g_charge.store(charge, std::memory_order_relaxed);
    // Made absolute first, because each function pushed below would shift a relative index.
    stringTable = lua_absindex(lua, stringTable);
    lua_pushcfunction(lua, Find);
    lua_setfield(lua, stringTable, "find");
    lua_pushcfunction(lua, MatchText);
    lua_setfield(lua, stringTable, "match");
    lua_pushcfunction(lua, GlobalMatchOf);
    lua_setfield(lua, stringTable, "gmatch");
    lua_pushcfunction(lua, Substitute);
    lua_setfield(lua, stringTable, "gsub");
}

} // namespace norvanta
