// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the list's size and time cells.

#include <cstdint>
#include <string>

namespace norvanta {

// "0 B", "1.5 KB", "1 MB": the size scaled by 1024 up to PB, with at most two decimals.
std::string SizeText(uint64_t bytes);
// The size text of a file; "0 B" for anything that is not a readable regular file (folders too).
// The size of a regular file (what a link leads to), else 0, as the size column counts it.
uint64_t FileSize(const std::string& path);
std::string FileSizeText(const std::string& path);
// "yyyy-mm-dd hh:nn:ss" of the creation or last-write time; "" when the times cannot be read.
std::string FileTimeText(const std::string& path, bool creation);

} // namespace norvanta
