// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How much work Lua's own string.find, match, gmatch and gsub may do on a subject, estimated from
// the pattern's items alone, so that the script engine module can refuse a call before it runs in
// C, where no instruction hook reaches. No Lua in here: the tests reach it directly.

#include <bitset>
#include <string_view>

namespace norvanta {

// Above this many steps a call is not made: Lua's own find takes well under the row's time there.
inline constexpr long double kPatternStepLimit = 20'000'000;

// Steps of one matching call on `subject`: starting at every position, or at the first one when
// `caretAnchors` and the pattern starts with '^' (gmatch takes '^' as a plain character). A
// pattern with a syntax error is counted up to it, since Lua raises only when it gets there. Above
// kPatternStepLimit the count stops early and is only known to be too many.
long double PatternSteps(std::string_view subject, std::string_view pattern, bool caretAnchors);

// string.find(subject, text, init, true): Lua looks for the first byte and compares the rest.
long double PlainFindSteps(std::string_view subject, std::string_view text);

// The bytes one single-character item of a pattern (".", "%a", "[%w_-]", "x") accepts, with the
// same <ctype.h> tests Lua makes in the current locale; nothing when it is malformed.
std::bitset<256> PatternItemBytes(std::string_view item);

} // namespace norvanta
