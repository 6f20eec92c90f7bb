// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress callback of long core operations (a rename run, an undo), which front ends turn
// into a progress bar or a line on the terminal.

#include <cstddef>
#include <functional>

namespace norvanta {

// Told how many rows of a run have their outcome settled so far, out of all rows.
using ProgressFunction = std::function<void(size_t done, size_t total)>;

} // namespace norvanta
