// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace norvanta::test {

// Runs a program found on PATH with the arguments as given (no shell); its exit status, -1 when it
// could not be started. Output goes to /dev/null.
int RunTool(const std::vector<std::string>& arguments);

} // namespace norvanta::test
