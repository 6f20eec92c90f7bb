// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's version, for --version and the About window.

#include <string_view>

namespace norvanta {

// The version of this build, from the project version in CMake ("2.1.0").
std::string_view ProgramVersion();

} // namespace norvanta
