// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/chinese_transform.h"

#include "base/utf8.h"
#include "rules/chinese_script_map.h"
#include "rules/pinyin_table.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace norvanta {
namespace {

// Converts names between simplified and traditional characters, between Chinese numerals and
// decimal digits, and from characters to pinyin. The public functions at the end are thin entries
// or scanning loops over the helpers here, which take UTF-8 text and return a new string. Script
// conversion tries the small pair table before the loaded character map, and pinyin falls back on
// that same conversion when a character has no reading. Both number directions gather a whole run
// of numerals first, since its value depends on all of it. What cannot be converted is mostly
// copied as it stands, so invalid bytes and out-of-range numbers survive.
struct VariantPair {
    char16_t simplified;
    char16_t traditional;
};

// Applied before the character mapping; the first matching row wins, so a simplified
// character listed twice always takes its first partner.
constexpr std::array<VariantPair, 30> kVariantPairs = {{
    {u'发', u'發'}, {u'发', u'髮'}, {u'面', u'麵'}, {u'里', u'裡'}, {u'干', u'幹'}, {u'干', u'乾'},
    {u'于', u'於'}, {u'复', u'複'}, {u'复', u'復'}, {u'系', u'係'}, {u'只', u'隻'}, {u'斗', u'鬥'},
    {u'谷', u'穫'}, {u'丑', u'醜'}, {u'范', u'範'}, {u'表', u'鍵'}, {u'松', u'鬆'}, {u'舍', u'捨'},
    {u'征', u'徵'}, {u'冲', u'沖'}, {u'筑', u'築'}, {u'咸', u'鹹'}, {u'御', u'禦'}, {u'划', u'劃'},
    {u'据', u'據'}, {u'当', u'當'}, {u'朱', u'硃'}, {u'曲', u'麯'}, {u'么', u'麼'}, {u'后', u'後'},
}};

// Returns the code point itself when no row matches. The caller passes the result on to the loaded
// map either way, so a partner found here is looked up there too.
char32_t ApplyVariantPairs(char32_t cp, bool toTraditional) {
    for (const VariantPair& pair : kVariantPairs) {
        if (toTraditional && cp == pair.simplified) return pair.traditional;
        if (!toTraditional && cp == pair.traditional) return pair.simplified;
    }
    return cp;
}

std::string ConvertScript(const std::string& text, bool toTraditional) {
    const ChineseScriptMap& map = toTraditional ? ChineseScriptMap::SimplifiedToTraditional()
                                                : ChineseScriptMap::TraditionalToSimplified();
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t len;
        const char32_t cp = utf8::Decode(text, pos, &len);
        if (cp == utf8::kInvalid)
            out.append(text, pos, len);
        else
            utf8::Append(out, map.Map(ApplyVariantPairs(cp, toTraditional)));
        pos += len;
    }
    return out;
}

constexpr std::array<std::string_view, 10> kNumeralDigits = {"零", "一", "二", "三", "四",
                                                             "五", "六", "七", "八", "九"};

// The position in kDigits is the digit's value, so the order of that string matters. 两 is accepted
// as a second way to write 2; NumeralForm writes 二.
std::optional<int> NumeralDigitValue(char32_t cp) {
    static constexpr std::u32string_view kDigits = U"零一二三四五六七八九";
    if (cp == U'两') return 2;
    const size_t index = kDigits.find(cp);
    if (index == std::u32string_view::npos) return std::nullopt;
    return static_cast<int>(index);
}

// 0 means "not a unit"; IsNumeral and ConvertNumeralRun rely on that.
int64_t NumeralUnitValue(char32_t cp) {
    switch (cp) {
    case U'十':
        return 10;
    case U'百':
        return 100;
    case U'千':
        return 1000;
    case U'万':
        return 10000;
    case U'亿':
        return 100000000;
    default:
        return 0;
    }
}

bool IsNumeral(char32_t cp) {
    return NumeralDigitValue(cp) || NumeralUnitValue(cp) != 0;
}

// The value of a run with units, or nothing when it is below 1 or leaves the signed 32-bit
// range; 64-bit arithmetic keeps every intermediate step exact.
std::optional<int64_t> ReadNumeralValue(std::u32string_view run) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t total = 0;
    int64_t digit = 0;
    for (const char32_t cp : run) {
        if (const auto value = NumeralDigitValue(cp)) {
            digit = *value;
            continue;
        }
        const int64_t unit = NumeralUnitValue(cp);
        // A ten with no digit before it counts as one ten: 十二 gives 10, then 2, so 12. The other
        // units get no such implied one, so 百 alone sums to 0 and is refused at the end.
        if (unit == 10 && digit == 0) digit = 1;
        if (unit < 10000) {
            total += digit * unit;
        } else {
            // 万 and 亿 multiply everything read so far, not just the last digit: in 十二万 the total
            // is 10 and the digit 2, giving 12 * 10000 = 120000.
            total = (total + digit) * unit;
        }
        digit = 0;
        // Checked after every unit, so the next multiplication starts from at most 2^31 - 1 plus a
        // digit; times 10^8 that still fits 64 bits.
        if (total > kMax) return std::nullopt;
    }
    // A digit with no unit after it is still pending here: 一百零五 leaves total 100 and digit 5, so
    // 105.
    const int64_t value = total + digit;
    if (value < 1 || value > kMax) return std::nullopt;
    return value;
}

// `run` must hold numerals only, and `original` is the same run as UTF-8, given back when the
// value is out of range.
std::string ConvertNumeralRun(std::u32string_view run, std::string_view original) {
    bool hasUnit = false;
    for (const char32_t cp : run)
        hasUnit = hasUnit || NumeralUnitValue(cp) != 0;
    // Without units the run is read digit by digit, which keeps leading zeros and has no length
    // limit: 零零七 becomes 007. The dereference holds because a numeral that is not a unit has a
    // digit value.
    if (!hasUnit) {
        std::string digits;
        for (const char32_t cp : run)
            digits += static_cast<char>('0' + *NumeralDigitValue(cp));
        return digits;
    }
    const auto value = ReadNumeralValue(run);
    return value ? std::to_string(*value) : std::string(original);
}

struct NumeralUnit {
    int64_t value;
    std::string_view text;
};

// Ascending, because NumeralForm walks it from the end down to the largest unit that fits; index 0
// must stay the ones, which it treats apart.
constexpr std::array<NumeralUnit, 6> kNumeralUnits = {{
    {1, ""},
    {10, "十"},
    {100, "百"},
    {1000, "千"},
    {10000, "万"},
    {100000000, "亿"},
}};

// Expects n >= 0. Takes the count of each unit from the largest down and spells that count by
// calling itself, which ends because the count is smaller than n: 120000 is 12 of 万, so 一十二万.
std::string NumeralForm(int64_t n) {
    if (n == 0) return std::string(kNumeralDigits[0]);
    std::string s;
    for (size_t row = kNumeralUnits.size(); row-- > 0;) {
        const int64_t q = n / kNumeralUnits[row].value;
        n %= kNumeralUnits[row].value;
        if (q > 0) {
            if (row > 0) {
                s += NumeralForm(q);
                s += kNumeralUnits[row].text;
            } else {
                // At the ones the remainder of the ten above is left, so q is at most 9 and
                // indexes the digit table directly.
                s += kNumeralDigits[static_cast<size_t>(q)];
            }
        } else if (!s.empty() && n > 0 && !s.ends_with(kNumeralDigits[0])) {
            // One 零 stands for a whole gap between written parts: 1005 skips hundreds and tens but
            // gives 一千零五. With nothing left below (n is 0), as in 2000, none is added.
            s += kNumeralDigits[0];
        }
    }
    return s;
}

// The value of a run of ASCII digits, or nothing above the signed 64-bit range.
std::optional<int64_t> ReadDecimal(std::string_view digits) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const char c : digits) {
        const int d = c - '0';
        // Tested before multiplying, since signed overflow is undefined. The bound is exact:
        // 9223372036854775807 passes, while the same number ending in 8 is refused.
        if (value > (kMax - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// One item per character: a found reading (or its first letter), "?" for a CJK unit without
// one, and everything else as it stands. A character outside the BMP stays whole, and an
// invalid byte is one item of its own, copied unchanged.
std::string JoinPinyin(const std::string& text, bool capitalise, const std::string& separator,
                       bool firstLetterOnly) {
    std::string out;
    out.reserve(text.size() * 2);
    bool first = true;
    for (size_t pos = 0; pos < text.size();) {
        size_t len;
        const char32_t cp = utf8::Decode(text, pos, &len);
        if (!first) out += separator;
        first = false;
        // The range lies inside the BMP, so the cast to char16_t loses nothing.
        if (cp != utf8::kInvalid && cp >= 0x4E00 && cp <= 0x9FFF) {
            std::string_view reading = FindPinyin(static_cast<char16_t>(cp));
            // The table holds simplified characters: a traditional one is read as its simplified
            // form (臺 as 台).
            if (reading.empty()) {
                const std::string simplified = ConvertScript(text.substr(pos, len), false);
                size_t simplifiedLength = 0;
                const char32_t other = utf8::Decode(simplified, 0, &simplifiedLength);
                // The second lookup is made only for a different character in the same range that
                // is the whole converted text.
                if (other != cp && other >= 0x4E00 && other <= 0x9FFF &&
                    simplifiedLength == simplified.size())
                    reading = FindPinyin(static_cast<char16_t>(other));
            }
            if (reading.empty()) {
                out += '?';
            } else {
                const size_t start = out.size();
                out += firstLetterOnly ? reading.substr(0, 1) : reading;
                // Plain ASCII arithmetic: it relies on readings starting with a lowercase a-z
                // letter. `start` was taken before the append, so it marks that letter.
                if (capitalise) out[start] = static_cast<char>(out[start] - 'a' + 'A');
            }
        } else {
            out.append(text, pos, len);
        }
        pos += len;
    }
    return out;
}

} // namespace

std::string CHS2CHT(const std::string& text) {
    return ConvertScript(text, true);
}

// Several traditional characters can share one simplified form (發 and 髮 both give 发), so
// converting back need not restore the text.
std::string CHT2CHS(const std::string& text) {
    return ConvertScript(text, false);
}

// Collects neighbouring numerals in `run` and remembers the byte where they began. In 第十二章 the run
// covers bytes 3 to 9 and is written as 12 once 章 is reached.
std::string ChineseNumberToNumber(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::u32string run;
    size_t runStart = 0;
    const auto flush = [&](size_t end) {
        if (run.empty()) return;
        out += ConvertNumeralRun(run, std::string_view(text).substr(runStart, end - runStart));
        run.clear();
    };
    for (size_t pos = 0; pos < text.size();) {
        size_t len;
        const char32_t cp = utf8::Decode(text, pos, &len);
        if (cp != utf8::kInvalid && IsNumeral(cp)) {
            if (run.empty()) runStart = pos;
            run += cp;
        } else {
            // The pending run goes out before the character that ended it, which keeps the order
            // of the text.
            flush(pos);
            out.append(text, pos, len);
        }
        pos += len;
    }
    // A run that reaches the end of the text has no following character to flush it.
    flush(text.size());
    return out;
}

std::string NumberToChineseNumber(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t pos = 0; pos < text.size();) {
        // Going byte by byte is fine in UTF-8: the bytes of a multi-byte character are all 0x80 or
        // above and cannot look like digits.
        if (!IsAsciiDigit(text[pos])) {
            out += text[pos++];
            continue;
        }
        size_t end = pos;
        while (end < text.size() && IsAsciiDigit(text[end]))
            ++end;
        const std::string_view run = std::string_view(text).substr(pos, end - pos);
        // The run is read as a number, so leading zeros are dropped: 007 becomes 七. A run above
        // the 64-bit range keeps its digits.
        const auto value = ReadDecimal(run);
        out += value ? NumeralForm(*value) : std::string(run);
        pos = end;
    }
    return out;
}

std::string ChineseToPinyin(const std::string& text, bool capitalise, const std::string& separator) {
    return JoinPinyin(text, capitalise, separator, false);
}

// Takes one letter of a reading, not its whole initial: zhong gives z.
std::string ChineseToPinyinFirst(const std::string& text, bool capitalise, const std::string& separator) {
    return JoinPinyin(text, capitalise, separator, true);
}

} // namespace norvanta
