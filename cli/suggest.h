// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Did-you-mean for mistyped options and commands.

#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// Edit distance (insertions, deletions, substitutions, swaps of neighbours), ASCII letter
// case ignored.
size_t EditDistance(std::string_view a, std::string_view b);

// The candidate closest to `word`, when it is close enough to be a likely typo; "" otherwise.
std::string ClosestMatch(std::string_view word, const std::vector<std::string>& candidates);

// "; did you mean X?" for the closest candidate, or "".
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);

} // namespace norvanta
