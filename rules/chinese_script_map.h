// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ChineseScriptMap: simplified and traditional characters, loaded from OpenCC's tables, for
// the Chinese transforms.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace norvanta {

// A one-to-one character mapping between simplified and traditional Chinese, read from an
// OpenCC character dictionary (.ocd2). Each key character maps to the first of its
// candidates; nothing is converted as a phrase.
class ChineseScriptMap {
public:
    // An empty map, which changes nothing, when the file is missing or cannot be read.
    static ChineseScriptMap Load(const std::string& path);

    // Process-wide maps from the OpenCC data folder, loaded once on first use (thread-safe).
    static const ChineseScriptMap& SimplifiedToTraditional();
    static const ChineseScriptMap& TraditionalToSimplified();

    // The counterpart of a code point, or the code point itself when it has none.
    char32_t Map(char32_t codePoint) const;

    std::size_t Size() const { return m_pairs.size(); }

private:
    std::vector<std::pair<char32_t, char32_t>> m_pairs; // sorted by key
};

} // namespace norvanta
