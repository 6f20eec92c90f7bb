// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Unicode conversions of the Convert rule (normal forms, any script to Latin, plain ASCII),
// through ICU; used by the new-name pipeline.

#include <string>

namespace norvanta {

// Composed (NFC) and decomposed (NFD) normal forms: names from macOS arrive decomposed and look
// the same as composed ones while they sort and match apart. Invalid UTF-8 is kept as it is.
std::string ToNfc(const std::string& text);
std::string ToNfd(const std::string& text);
// Every script in Latin letters (Cyrillic, Greek, kana, Hangul, Arabic, Han as pinyin...), accents
// kept; and the same with accents and other non-ASCII letters turned into ASCII, whatever is left
// dropped.
std::string AnyToLatin(const std::string& text);
std::string ToPlainAscii(const std::string& text);

} // namespace norvanta
