// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Compiled PCRE2 patterns, cached, and the first-match replacement the rules and text mode use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace norvanta {

// Patterns are compiled in UTF mode with invalid-UTF matching, so a name holding bytes that are
// not UTF-8 is still matched around them instead of failing as a whole.
enum RegexFlags : uint32_t {
    kRegexCaseless = 1,
    kRegexLiteral = 2,
};

// Every match is bounded (PCRE2's match and depth limits): a pattern that backtracks without end
// gives up on the name instead of holding the thread. Giving up is not "no match": it sets this
// thread's flag, which the caller clears before a name and reads after it.
inline constexpr uint32_t kRegexMatchLimit = 200000;
inline constexpr uint32_t kRegexDepthLimit = 5000;
// This thread's match context with those limits, for callers that match on their own.
pcre2_match_context* RegexLimits();
void ClearRegexGaveUp();
bool RegexGaveUp();

// A compiled pattern from a per-thread cache; null when the pattern does not compile.
const pcre2_code* CompiledRegex(std::string_view pattern, uint32_t flags);

// Whether the pattern compiles with these flags; otherwise PCRE2's own message and the offset it
// names, such as "missing closing parenthesis at offset 3".
Result<void> CheckRegex(std::string_view pattern, uint32_t flags);

// Why a pattern does not compile: PCRE2's own message and the byte offset it names.
struct RegexProblem {
    std::string Reason;
    size_t Offset = 0;
};
std::optional<RegexProblem> FindRegexProblem(std::string_view pattern, uint32_t flags);

struct RegexMatch {
    // Byte offsets of the whole match (group 0) and groups 1..n; unset groups are npos.
    std::vector<std::pair<size_t, size_t>> Groups;
    std::string Group(std::string_view subject, size_t k) const;
};

// The first match at or after `start`; empty when there is none or matching fails.
std::optional<RegexMatch> RegexFirstMatch(const pcre2_code* code, std::string_view subject, size_t start = 0);

// Case changes in a replacement text: "\U" and "\L" turn what follows (text and groups) to upper
// or lower case until "\E", "\u" and "\l" the next letter only. ASCII letters only, as every
// case rule of the program.
class ReplacementCase {
public:
    // Reads the escape at replacement[i] ("\" and its letter); false when it is none.
    bool Take(std::string_view replacement, size_t i) {
        if (i + 1 >= replacement.size() || replacement[i] != '\\') return false;
        switch (replacement[i + 1]) {
        case 'U':
            m_mode = Mode::Upper;
            return true;
        case 'L':
            m_mode = Mode::Lower;
            return true;
        case 'E':
            m_mode = Mode::None;
            m_next = Mode::None;
            return true;
        case 'u':
            m_next = Mode::Upper;
            return true;
        case 'l':
            m_next = Mode::Lower;
            return true;
        default:
            return false;
        }
    }
    bool Active() const { return m_mode != Mode::None || m_next != Mode::None; }
    void Append(std::string& out, std::string_view text) {
        if (!Active()) {
            out.append(text);
            return;
        }
        for (char c : text) {
            const Mode mode = m_next != Mode::None ? m_next : m_mode;
            if (mode == Mode::Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (mode == Mode::Lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            // A one-letter change is spent on the first character, letter or not.
            m_next = Mode::None;
            out += c;
        }
    }

private:
    enum class Mode : uint8_t { None, Upper, Lower };
    Mode m_mode = Mode::None;
    Mode m_next = Mode::None;
};

// `replacement` with "$1" to "$6" (or "${1}" to "${6}") replaced by groupText(k), the text of
// group k, and its case
// escapes applied (ReplacementCase), appended to `out`. One pass, so the text a group brings in
// is never read again for place holders; the text between place holders is copied in runs.
template <typename GroupText>
void AppendGroupReferences(std::string& out, std::string_view replacement, const GroupText& groupText) {
    ReplacementCase letterCase;
    for (size_t i = 0; i < replacement.size();) {
        const size_t special = std::min(replacement.find_first_of("$\\", i), replacement.size());
        letterCase.Append(out, replacement.substr(i, special - i));
        i = special;
        if (i == replacement.size()) break;
        if (replacement[i] == '\\') {
            if (letterCase.Take(replacement, i)) {
                i += 2;
            } else {
                letterCase.Append(out, "\\");
                ++i;
            }
        } else if (i + 1 < replacement.size() && replacement[i + 1] >= '1' && replacement[i + 1] <= '6') {
            letterCase.Append(out, groupText(replacement[i + 1] - '0'));
            i += 2;
        } else if (i + 3 < replacement.size() && replacement[i + 1] == '{' && replacement[i + 2] >= '1' &&
                   replacement[i + 2] <= '6' && replacement[i + 3] == '}') {
            // "${1}" as other tools write it, so a digit may follow the group: "${1}0".
            letterCase.Append(out, groupText(replacement[i + 2] - '0'));
            i += 4;
        } else {
            letterCase.Append(out, "$");
            ++i;
        }
    }
}

// The same as a new text.
template <typename GroupText>
std::string ExpandGroupReferences(std::string_view replacement, const GroupText& groupText) {
    std::string out;
    out.reserve(replacement.size());
    AppendGroupReferences(out, replacement, groupText);
    return out;
}

// Replaces the first or every match by `replacement`, taken literally. Empty on any error.
std::optional<std::string> RegexReplaceLiteral(const pcre2_code* code, std::string_view subject,
                                               std::string_view replacement, bool global);

// Every match of `code` in `subject` replaced by `replacement` with "$1" to "$6" taken from the
// first match (as ExpandGroupReferences does), the rest literal. The same bytes as expanding that
// text and handing it to RegexReplaceLiteral for every match, but the first match is not made
// twice. False, and `subject` as it was, when nothing matches or matching or the replacement fails.
bool RegexReplaceAllByFirstMatch(const pcre2_code* code, std::string& subject, std::string_view replacement);

} // namespace norvanta
