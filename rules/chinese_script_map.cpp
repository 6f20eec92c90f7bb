// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/chinese_script_map.h"

#include "base/utf8.h"

#include "metadata/library_readers.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace norvanta {
namespace {

// The code point of a text that is exactly one character.
std::optional<char32_t> SingleCodePoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t len;
    const char32_t cp = utf8::Decode(text, 0, &len);
    if (cp == utf8::kInvalid || len != text.size()) return std::nullopt;
    return cp;
}

} // namespace

ChineseScriptMap ChineseScriptMap::Load(const std::string& path) {
    ChineseScriptMap result;
    const LibraryReaders* readers = LoadLibraryReaders();
    if (readers == nullptr) return result;
    const auto keep = [](void* context, std::string_view keyText, std::string_view valueText) {
        const auto key = SingleCodePoint(keyText);
        const auto value = SingleCodePoint(valueText);
        if (key && value && *key != *value)
            static_cast<ChineseScriptMap*>(context)->m_pairs.emplace_back(*key, *value);
    };
    if (!readers->ReadCharacterDictionary(path, keep, &result)) {
        // A damaged dictionary counts as a missing one: the mapping changes nothing.
        result.m_pairs.clear();
        return result;
    }
    std::sort(result.m_pairs.begin(), result.m_pairs.end());
    result.m_pairs.erase(std::unique(result.m_pairs.begin(), result.m_pairs.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         result.m_pairs.end());
    return result;
}

// Without the OpenCC data at run time these maps are empty, so only the variant pairs of
// the script conversions apply.
const ChineseScriptMap& ChineseScriptMap::SimplifiedToTraditional() {
    static const ChineseScriptMap map = Load(std::string(NORVANTA_OPENCC_DATA_DIR) + "/STCharacters.ocd2");
    return map;
}

const ChineseScriptMap& ChineseScriptMap::TraditionalToSimplified() {
    static const ChineseScriptMap map = Load(std::string(NORVANTA_OPENCC_DATA_DIR) + "/TSCharacters.ocd2");
    return map;
}

char32_t ChineseScriptMap::Map(char32_t codePoint) const {
    const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), codePoint,
                                     [](const auto& pair, char32_t key) { return pair.first < key; });
    return it != m_pairs.end() && it->first == codePoint ? it->second : codePoint;
}

} // namespace norvanta
