// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

namespace norvanta::test {

// A small reader for the JSON lines the command line writes: one flat object a line, its members
// strings or whole numbers (kept as their digits). Lone \udcXX escapes give back the byte XX, as
// Python's "surrogateescape" does. Fails the test on anything malformed.
std::vector<std::map<std::string, std::string>> ParseJsonLines(const std::string& text);

} // namespace norvanta::test
