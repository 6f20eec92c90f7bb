// SPDX-License-Identifier: GPL-3.0-or-later
// Lua's patterns have no nested repetition: each '*', '+', '-' or '?' follows one single-character
// class, so a match attempt backtracks at most over the product of those items' choices. The count
// below walks the items once and multiplies, per item, how often the matcher can arrive there.
#include "rules/pattern_cost.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace norvanta {

namespace {

// Far above the limit, so that products never overflow and the result still compares.
constexpr long double kCap = 1e30L;
// Our own walk over the pattern is bounded too: a pattern of a million items is not walked.
constexpr long double kWalkLimit = 20'000'000;

constexpr size_t kMalformed = std::string_view::npos;

long double Times(long double a, long double b) {
    return std::min(a * b, kCap);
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
    case 'z':
        in = c == 0;
        break; // still in Debian's Lua 5.4
    default:
        return letter == c;
    }
    return std::isupper(letter) ? !in : in;
}

std::bitset<256> ClassBytes(int letter) {
    std::bitset<256> bytes;
    for (int c = 0; c < 256; ++c)
        bytes[c] = InClass(c, letter);
    return bytes;
}

// Where the single-character item at `at` ends, and the bytes it accepts; kMalformed where Lua
// raises on reaching it.
size_t ItemEnd(std::string_view p, size_t at, std::bitset<256>& bytes) {
    const auto byte = [&p](size_t i) { return static_cast<unsigned char>(p[i]); };
    bytes.reset();
    switch (p[at]) {
    case '.':
        bytes.set();
        return at + 1;
    case '%':
        if (at + 1 >= p.size()) return kMalformed;
        bytes = ClassBytes(byte(at + 1));
        return at + 2;
    case '[': {
        size_t i = at + 1;
        if (i < p.size() && p[i] == '^') ++i;
        // The first byte is a member even when it is ']'; '%' takes the next one with it.
        do {
            if (i >= p.size()) return kMalformed;
            if (p[i++] == '%' && i < p.size()) ++i;
        } while (i >= p.size() || p[i] != ']');
        const size_t close = i;
        size_t k = at;
        const bool negated = p[k + 1] == '^';
        if (negated) ++k;
        while (++k < close) {
            if (p[k] == '%') {
                ++k;
                bytes |= ClassBytes(byte(k));
            } else if (p[k + 1] == '-' && k + 2 < close) {
                k += 2;
                for (int c = byte(k - 2); c <= byte(k); ++c)
                    bytes.set(c);
            } else {
                bytes.set(byte(k));
            }
        }
        if (negated) bytes.flip();
        return close + 1;
    }
    default:
        bytes.set(byte(at));
        return at + 1;
    }
}

// What the subject holds, gathered once per call.
struct Subject {
    explicit Subject(std::string_view text) : Text(text) {
        for (const char c : text)
            ++Counts[static_cast<unsigned char>(c)];
    }
    long double Count(const std::bitset<256>& bytes) const {
        long double count = 0;
        for (int c = 0; c < 256; ++c)
            if (bytes[c]) count += Counts[c];
        return count;
    }
    long double LongestRun(const std::bitset<256>& bytes) const {
        size_t longest = 0;
        size_t run = 0;
        for (const char c : Text) {
            run = bytes[static_cast<unsigned char>(c)] ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return static_cast<long double>(longest);
    }
    std::string_view Text;
    std::array<size_t, 256> Counts{};
};

} // namespace

std::bitset<256> PatternItemBytes(std::string_view item) {
    std::bitset<256> bytes;
    if (item.empty() || ItemEnd(item, 0, bytes) != item.size()) return {};
    return bytes;
}

long double PatternSteps(std::string_view subject, std::string_view pattern, bool caretAnchors) {
    const Subject text(subject);
    const long double n = static_cast<long double>(subject.size());
    size_t i = 0;
    long double starts = n + 1;
    if (caretAnchors && !pattern.empty() && pattern[0] == '^') {
        starts = 1;
        i = 1;
    }
    // `reach`: how often the matcher can arrive at the item at `i`. From one arrival at a choice
    // (a start, '*', '+', '-', '?') every way on goes on at a different position, so the single
    // items after it let through no more ways than there are bytes in the subject they accept:
    // `chain` holds while that is so, with `base` arrivals at the choice and `ways` ways each.
    // However many choices, the lengths they take add up to no more than the subject: the ways
    // to arrive after `choices` of them number at most C(n + choices, choices), with the start
    // counted as one more choice when there are many.
    long double choices = starts > 1 ? 1 : 0;
    long double paths = starts;
    const auto choose = [&](long double ways) {
        ++choices;
        paths = Times(paths, (n + choices) / choices);
        return std::min(ways, paths);
    };
    long double steps = 0;
    long double reach = starts;
    long double base = 1;
    long double ways = starts;
    bool chain = true;
    long double walked = 0;
    std::bitset<256> bytes;
    while (i < pattern.size() && reach > 0) {
        if (steps > kPatternStepLimit || walked > kWalkLimit) return kCap;
        walked += 256;
        const char c = pattern[i];
        if (c == '(' || c == ')') {
            steps += reach;
            i += c == '(' && i + 1 < pattern.size() && pattern[i + 1] == ')' ? 2 : 1;
            continue;
        }
        if (c == '$' && i + 1 == pattern.size()) {
            steps += reach;
            break;
        }
        if (c == '%' && i + 1 < pattern.size()) {
            const char escaped = pattern[i + 1];
            if (escaped == 'b') {
                // Balancing reads on to the end of the subject at worst.
                steps += Times(reach, n + 1);
                if (i + 3 >= pattern.size()) break;
                chain = false;
                i += 4;
                continue;
            }
            if (escaped == 'f') {
                steps += reach;
                if (i + 2 >= pattern.size() || pattern[i + 2] != '[') break;
                const size_t end = ItemEnd(pattern, i + 2, bytes);
                if (end == kMalformed) break;
                steps += Times(reach, static_cast<long double>(end - i));
                i = end;
                continue;
            }
            if (escaped >= '0' && escaped <= '9') {
                // A back reference compares up to the whole subject, and lands where it may.
                steps += Times(reach, n + 1);
                chain = false;
                i += 2;
                continue;
            }
        }
        const size_t end = ItemEnd(pattern, i, bytes);
        if (end == kMalformed) {
            steps += reach;
            break;
        }
        const long double length = static_cast<long double>(end - i);
        walked += 256 * length;
        const char suffix = end < pattern.size() ? pattern[end] : '\0';
        if (suffix == '*' || suffix == '+' || suffix == '-') {
            walked += n;
            // Each way on costs a test of the item on the way out and one on the way back.
            const long double lengths = text.LongestRun(bytes) + 1;
            const long double after = choose(Times(reach, lengths));
            steps += Times(after, 2 * length + 1);
            base = reach;
            ways = lengths;
            reach = after;
            chain = true;
            i = end + 1;
        } else if (suffix == '?') {
            const long double after = choose(Times(reach, 2));
            steps += Times(after, length + 1);
            base = reach;
            ways = 2;
            reach = after;
            chain = true;
            i = end + 1;
        } else {
            steps += Times(reach, length);
            if (chain) {
                ways = std::min(ways, text.Count(bytes));
                reach = std::min(reach, Times(base, ways));
            }
            i = end;
        }
    }
    return std::min(steps, kCap);
}

long double PlainFindSteps(std::string_view subject, std::string_view text) {
    const long double n = static_cast<long double>(subject.size());
    if (text.empty() || text.size() > subject.size()) return 1;
    const Subject counted(subject);
    const long double firsts = counted.Counts[static_cast<unsigned char>(text[0])];
    return n + Times(firsts, static_cast<long double>(text.size()));
}

} // namespace norvanta
