// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/pinyin_table.h"

namespace norvanta {

// Finds the reading of a UTF-16 unit by binary search in a fixed table, so the included entries
// must stay in ascending order of character.
const std::array<PinyinEntry, kPinyinTableSize> kPinyinTable = {{
#include "rules/pinyin_table_data.inc"
}};

std::string_view FindPinyin(char16_t unit) {
    int low = 0;
    int high = static_cast<int>(kPinyinTable.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const PinyinEntry& entry = kPinyinTable[static_cast<std::size_t>(middle)];
        if (entry.character == unit) return entry.reading;
        if (entry.character < unit)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // A unit without an entry gives an empty view.
    return {};
}

} // namespace norvanta
