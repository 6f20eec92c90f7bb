// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/suggest.h"

#include <algorithm>
#include <numeric>

namespace norvanta {
namespace {

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view WithoutDashes(std::string_view text) {
    while (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return text;
}

} // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment over three rows.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    // Row 0: making the first j characters of b from nothing takes j insertions.
    std::iota(previous.begin(), previous.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two swapped neighbours cost one edit instead of two: "ab" to "ba" takes before[0] +
            // 1 = 1.
            if (i > 1 && j > 1 && Fold(a[i - 1]) == Fold(b[j - 2]) && Fold(a[i - 2]) == Fold(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows, so the finished one ends up in `previous`, where the return reads it,
        // and the oldest is reused.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::string ClosestMatch(std::string_view given, const std::vector<std::string>& candidates) {
    // The dashes of an option are no part of what was mistyped: "--bogus" is five letters that
    // share little with "--log", not seven that share four.
    const std::string_view word = WithoutDashes(given);
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const size_t distance = EditDistance(word, WithoutDashes(candidate));
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A third of the word may be wrong, at least one character: "regx" finds "regex", while a
    // word that shares little with every candidate suggests nothing.
    const size_t allowed = std::max<size_t>(1, (word.size() + 2) / 3);
    return !best.empty() && bestDistance <= allowed ? best : std::string();
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
    const std::string match = ClosestMatch(word, candidates);
    return match.empty() ? std::string() : "; did you mean " + match + "?";
}

} // namespace norvanta
