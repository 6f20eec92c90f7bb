// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The length limit of a file name and how a name is cut or numbered to fit it.

#include <cstddef>
#include <string>
#include <string_view>

namespace norvanta {

// A name may hold at most 255 characters (the limit the program has always applied) and, on
// Linux, at most 255 bytes.
inline constexpr size_t kMaxNameChars = 255;
inline constexpr size_t kMaxNameBytes = 255;

// The extension of a file name with its dot: from the last "."; none when that dot is the first
// character of the name.
std::string_view NameExtension(std::string_view name);

// base + tail, with base cut at a character boundary just enough for the whole to fit both
// limits. When tail alone does not fit, the whole text is cut instead.
std::string FitName(std::string_view base, std::string_view tail);

// A name cut to fit both limits while keeping its extension; short names come back unchanged.
std::string CutLongName(std::string_view name);
// The same, keeping the string when it is short enough (most names are).
std::string CutLongName(std::string&& name);

} // namespace norvanta
