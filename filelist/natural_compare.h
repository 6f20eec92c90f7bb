// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// NaturalCompare: names compared with their numbers as numbers, for the list's sorts.

#include <string_view>

namespace norvanta {

// Compares two texts byte by byte, taking each run of ASCII digits as one number (so "file2"
// comes before "file10" and "007" equals "7"). Other bytes compare by unsigned value, so letter
// case matters and non-ASCII sorts after ASCII. Negative, zero or positive.
int NaturalCompare(std::string_view a, std::string_view b);

} // namespace norvanta
