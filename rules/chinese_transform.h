// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Chinese transforms of the rename rules: script conversion, numerals, pinyin and its
// initials.

#include <string>

namespace norvanta {

// The six conversions of the "转换：" drop-down. UTF-8 in, UTF-8 out; no state.
std::string CHS2CHT(const std::string& text);
std::string CHT2CHS(const std::string& text);
std::string ChineseNumberToNumber(const std::string& text);
std::string NumberToChineseNumber(const std::string& text);
std::string ChineseToPinyin(const std::string& text, bool capitalise, const std::string& separator);
std::string ChineseToPinyinFirst(const std::string& text, bool capitalise, const std::string& separator);

} // namespace norvanta
