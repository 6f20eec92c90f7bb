// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/utf8.h"
#include "rules/chinese_script_map.h"
#include "rules/chinese_transform.h"
#include "rules/pinyin_table.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace norvanta {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

// Uses EXPECT, so a failing row doesn't hide the ones after it, and prints the input because the
// values alone may not tell which row it was.
void ExpectAll(const std::function<std::string(const std::string&)>& convert,
               const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.input), c.expected) << "input: " << c.input;
}

// Fixes the capitals flag and an empty separator, giving the one-argument shape that ExpectAll
// takes.
std::string Pinyin(const std::string& text) {
    return ChineseToPinyin(text, true, "");
}
std::string PinyinFirst(const std::string& text) {
    return ChineseToPinyinFirst(text, true, "");
}

TEST(ChineseScript, VariantPairsComeFirstInEachDirection) {
    ExpectAll(CHS2CHT, {
                           {"发", "發"},
                           {"干", "幹"},
                           {"复", "複"},
                           {"表", "鍵"},
                           {"谷", "穫"},
                           {"里", "裡"},
                           {"后", "後"},
                           {"么", "麼"},
                       });
    // The two directions are not inverses. Both 髮 and 發 become 发, while 发 gives 發 above, so 髮 sent
    // there and back comes out as 發.
    ExpectAll(CHT2CHS, {
                           {"髮", "发"},
                           {"發", "发"},
                           {"乾", "干"},
                           {"復", "复"},
                           {"鍵", "表"},
                           {"穫", "谷"},
                           {"裡", "里"},
                           {"硃", "朱"},
                       });
}

TEST(ChineseScript, MapsCharacterByCharacterNeverByPhrase) {
    // A phrase dictionary would give 頭髮 and 乾淨; the variant pairs fix 发 and 干 here.
    ExpectAll(CHS2CHT, {
                           {"", ""},
                           {"中国", "中國"},
                           {"简体字.txt", "簡體字.txt"},
                           {"头发", "頭發"},
                           {"干净", "幹淨"},
                           {"abc 123", "abc 123"},
                           {"繁體", "繁體"},
                       });
    // Text already in the target script, Latin letters, digits and punctuation pass through
    // unchanged in both directions.
    ExpectAll(CHT2CHS, {
                           {"", ""},
                           {"中國", "中国"},
                           {"簡體字.txt", "简体字.txt"},
                           {"頭髮", "头发"},
                           {"abc 123", "abc 123"},
                           {"简体", "简体"},
                       });
}

TEST(ChineseScript, MissingOrDamagedDictionaryMapsNothing) {
    test::TempDir dir;
    // The text begins like a dictionary header but has no usable data behind it, so this covers a
    // file that opens and then fails to load, next to one that doesn't exist.
    const std::string damaged = dir.WriteFile("STCharacters.ocd2", "OPENCC_MARISA_0.2.5 not a trie");
    for (const std::string& path : {dir / "missing.ocd2", damaged}) {
        const ChineseScriptMap map = ChineseScriptMap::Load(path);
        EXPECT_EQ(map.Size(), 0u) << path;
        // An empty map returns the character it was given, so a failed load leaves text as it is
        // instead of losing it.
        EXPECT_EQ(map.Map(U'国'), U'国') << path;
    }
}

TEST(ChineseScript, InstalledDictionariesMapSingleCharacters) {
    const ChineseScriptMap& toTraditional = ChineseScriptMap::SimplifiedToTraditional();
    const ChineseScriptMap& toSimplified = ChineseScriptMap::TraditionalToSimplified();
    // A loose lower bound: it tells a loaded dictionary from an empty map without tying the test
    // to the exact number of entries installed.
    EXPECT_GT(toTraditional.Size(), 1000u);
    EXPECT_GT(toSimplified.Size(), 1000u);
    EXPECT_EQ(toTraditional.Map(U'国'), U'國');
    EXPECT_EQ(toSimplified.Map(U'國'), U'国');
    EXPECT_EQ(toTraditional.Map(U'a'), U'a');
    EXPECT_EQ(&toTraditional, &ChineseScriptMap::SimplifiedToTraditional()); // loaded once
}

TEST(ChineseNumber, ToNumber) {
    // Digits joined by units are summed: 三千五 is 3 × 1000 + 5 = 3005, not 3500. Digits without
    // units are copied one by one, so 零零七 keeps its zeros. 十 with no digit before it counts as
    // ten, but 百 alone is left as it is. 〇 is not taken as a numeral and splits its run, which
    // gives 2〇24.
    ExpectAll(ChineseNumberToNumber, {
                                         {"", ""},
                                         {"十五", "15"},
                                         {"二十", "20"},
                                         {"一百零五", "105"},
                                         {"三千五", "3005"},
                                         {"一万二千", "12000"},
                                         {"十万", "100000"},
                                         {"两百", "200"},
                                         {"一二三", "123"},
                                         {"零零七", "007"},
                                         {"两个", "2个"},
                                         {"万一", "1"},
                                         {"百", "百"},
                                         {"第十章", "第10章"},
                                         {"二〇二四", "2〇24"},
                                         {"第三集 第十二集", "第3集 第12集"},
                                         {"零", "0"},
                                         {"零十", "10"},
                                         {"二十亿", "2000000000"},
                                     });
}

TEST(ChineseNumber, RunsOutsideTheSigned32BitRangeStayUnchanged) {
    // A later 万 multiplies the whole sum so far: (210000 + 4748) × 10000 + 3647 = 2147483647, the
    // largest signed 32-bit value, and one more leaves the run as it was. By the same reckoning
    // 一亿五千万 is (100000000 + 5000) × 10000, far out of range. Each run is judged by itself: 三十亿
    // stays while the 五 after the b becomes 5.
    ExpectAll(ChineseNumberToNumber,
              {
                  {"二十一万四千七百四十八万三千六百四十七", "2147483647"},
                  {"二十一万四千七百四十八万三千六百四十八", "二十一万四千七百四十八万三千六百四十八"},
                  {"一亿五千万", "一亿五千万"},
                  {"一亿亿亿亿", "一亿亿亿亿"},
                  {"a三十亿b五", "a三十亿b5"},
              });
}

TEST(ChineseNumber, FromNumber) {
    // Ten is written 一十, not 十, and a gap between places is closed by one 零, as in 10001. Leading
    // zeros are dropped, so 007 gives 七 and 000 gives 零. The limit is the value, not the length:
    // 25 digits that amount to 1 are converted, while 9223372036854775808, one above the signed
    // 64-bit maximum, stays as digits.
    ExpectAll(NumberToChineseNumber, {
                                         {"", ""},
                                         {"0", "零"},
                                         {"10", "一十"},
                                         {"15", "一十五"},
                                         {"105", "一百零五"},
                                         {"1005", "一千零五"},
                                         {"1010", "一千零一十"},
                                         {"10001", "一万零一"},
                                         {"100000", "一十万"},
                                         {"123456", "一十二万三千四百五十六"},
                                         {"1200000", "一百二十万"},
                                         {"100000005", "一亿零五"},
                                         {"1000000000", "一十亿"},
                                         {"007", "七"},
                                         {"000", "零"},
                                         {"2024年3月", "二千零二十四年三月"},
                                         {"99999999999999999999", "99999999999999999999"},
                                         {"0000000000000000000000001", "一"},
                                         {"9223372036854775808", "9223372036854775808"},
                                         {"a1b22", "a一b二十二"},
                                     });
    // The largest signed 64-bit value must still be converted. The exact numerals are left open;
    // it is enough that the text changed and holds no digit.
    const std::string largest = NumberToChineseNumber("9223372036854775807");
    EXPECT_NE(largest, "9223372036854775807");
    EXPECT_EQ(largest.find_first_of("0123456789"), std::string::npos);
}

// Each step must really convert: the numerals hold no digit and the way back gives the digits.
void ExpectRoundTrip(int64_t n) {
    const std::string digits = std::to_string(n);
    const std::string numerals = NumberToChineseNumber(digits);
    // A failed ASSERT leaves only this helper, so the calling loops test HasFatalFailure to stop
    // at the first bad number.
    ASSERT_EQ(numerals.find_first_of("0123456789"), std::string::npos) << digits << " -> " << numerals;
    ASSERT_EQ(ChineseNumberToNumber(numerals), digits) << numerals;
}

TEST(ChineseNumber, RoundTripBelowOneHundredMillion) {
    // Steps 1, 10, 37, 118 and so on reach the large values in a few steps; the second loop then
    // takes every number up to 20000. The bound matters: 150000000 becomes 一亿五千万, which
    // ChineseNumberToNumber leaves unchanged, so such values would not come back.
    for (int64_t n = 1; n < 100000000 && !HasFatalFailure(); n = n * 3 + 7)
        ExpectRoundTrip(n);
    for (int64_t n = 1; n <= 20000 && !HasFatalFailure(); ++n)
        ExpectRoundTrip(n);
}

TEST(ChinesePinyin, FullReadings) {
    // Each character has one reading whatever its neighbours, so 银行 gives YinXing although the
    // word for bank is read yinhang. The ü is written v, as in LvSe. U+9FA5 has no reading and
    // turns into a question mark, whereas digits are kept.
    ExpectAll(Pinyin, {
                          {"", ""},
                          {"中国", "ZhongGuo"},
                          {"绿色", "LvSe"},
                          {"银行", "YinXing"},
                          {"照片2024", "ZhaoPian2024"},
                          // Traditional characters are read as their simplified forms.
                          {"發", "Fa"},
                          {"臺灣資料", "TaiWanZiLiao"},
                          {"一龠", "YiYue"},
                          {"\xE9\xBE\xA5", "?"}, // U+9FA5, not in GB2312
                      });
    EXPECT_EQ(ChineseToPinyin("中国", false, ""), "zhongguo");
    // The separator goes between single characters, Latin letters and spaces included: the items
    // are zhong, guo, a, a space and b.
    EXPECT_EQ(ChineseToPinyin("中国a b", false, "-"), "zhong-guo-a- -b");
    EXPECT_EQ(ChineseToPinyin("嗯", true, " "), "N");
}

TEST(ChinesePinyin, FirstLetters) {
    // Only characters with a reading are shortened to its first letter; digits stay whole, and
    // traditional characters are again read through their simplified forms.
    ExpectAll(PinyinFirst, {
                               {"", ""},
                               {"中国", "ZG"},
                               {"照片2024", "ZP2024"},
                               {"臺灣資料", "TWZL"},
                               {"女", "N"},
                           });
    EXPECT_EQ(ChineseToPinyinFirst("中国", false, "_"), "z_g");
}

// FindPinyin takes a 16-bit character, and these code points need two UTF-16 units. Handling the
// units one at a time would put the separator inside a character and yield invalid UTF-8.
TEST(ChinesePinyin, CharactersOutsideTheBmpStayWhole) {
    // U+20BB7 is one item, kept as a valid four-byte character.
    EXPECT_EQ(ChineseToPinyin("\xF0\xA0\xAE\xB7中", true, "-"), "\xF0\xA0\xAE\xB7-Zhong");
    EXPECT_EQ(ChineseToPinyinFirst("a\xF0\x9F\x98\x80", true, "-"), "a-\xF0\x9F\x98\x80");
    EXPECT_TRUE(utf8::IsValid(ChineseToPinyin("\xF0\xA0\xAE\xB7\xF0\x9F\x98\x80", true, "")));
}

TEST(ChineseTransforms, InvalidBytesAreKeptByEveryFunction) {
    using Convert = std::function<std::string(const std::string&)>;
    struct Row {
        const char* name;
        Convert convert;
        std::string input;
        std::string expected;
    };
    // The byte 0xFF occurs nowhere in valid UTF-8.
    const std::string bad = "\xFF";
    const std::string cut = "\xE4\xB8"; // a three-byte character cut short
    // U+D800 written as three bytes: the pattern is well formed, but UTF-8 forbids surrogates, so
    // a decoder that checks the pattern alone would accept it.
    const std::string surrogate = "\xED\xA0\x80";
    // Bad bytes are copied through and also end a number: 十 and 五 with 0xFF between them give 10
    // and 5, not 15. They sit before, between and after convertible characters, so losing one's
    // place after an error would show.
    const Row rows[] = {
        {"CHS2CHT", CHS2CHT, bad + "发" + cut, bad + "發" + cut},
        {"CHT2CHS", CHT2CHS, surrogate + "發" + bad, surrogate + "发" + bad},
        {"ChineseNumberToNumber", ChineseNumberToNumber, "十" + bad + "五" + cut, "10" + bad + "5" + cut},
        {"NumberToChineseNumber", NumberToChineseNumber, "1" + bad + "2" + cut, "一" + bad + "二" + cut},
        {"ChineseToPinyin", Pinyin, "中" + bad + surrogate, "Zhong" + bad + surrogate},
        {"ChineseToPinyinFirst", PinyinFirst, cut + "国", cut + "G"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.convert(row.input), row.expected) << row.name;
    // A separator goes between stray bytes like between characters.
    EXPECT_EQ(ChineseToPinyin(bad + cut, true, "-"), bad + "-\xE4-\xB8");
}

TEST(PinyinTable, IsSortedUniqueAndWellFormed) {
    // Fatal on purpose, since front() and back() below need a table that isn't empty. 6763 is the
    // number of Chinese characters in GB2312.
    ASSERT_EQ(kPinyinTable.size(), 6763u);
    EXPECT_EQ(kPinyinTable.front().character, u'一');
    EXPECT_EQ(kPinyinTable.back().character, u'龠');
    std::set<std::string> readings;
    for (size_t i = 0; i < kPinyinTable.size(); ++i) {
        const PinyinEntry& entry = kPinyinTable[i];
        if (i > 0) {
            // Strictly rising neighbours prove the order and the absence of duplicates in one
            // pass.
            EXPECT_LT(kPinyinTable[i - 1].character, entry.character) << i;
        }
        const std::string reading = entry.reading;
        EXPECT_GE(reading.size(), 1u) << i;
        EXPECT_LE(reading.size(), 6u) << i;
        EXPECT_EQ(reading.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << reading;
        // Looks each entry up again through the public function, so an entry that is present but
        // can't be found fails too.
        EXPECT_EQ(FindPinyin(entry.character), reading);
        readings.insert(reading);
    }
    // Pins the number of distinct syllables: a misspelt reading that passes the letter and length
    // checks would usually add one to the set.
    EXPECT_EQ(readings.size(), 400u);
    for (const char* single : {"a", "e", "o", "n"})
        EXPECT_TRUE(readings.count(single)) << single;
}

// Whether a code point is a Chinese character of GB2312 levels 1 and 2 (rows 16 to 87),
// asked of the C library's converter.
bool IsGb2312Hanzi(iconv_t cd, char32_t cp) {
    std::string in;
    utf8::Append(in, cp);
    char out[8];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    // Puts the converter back into its initial state, so that a character that failed before can't
    // influence this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Failure here is an ordinary answer: GB2312 has no code for this character.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    const auto lead = static_cast<unsigned char>(out[0]);
    // The lead byte is the row number plus 0xA0, so rows 16 to 87 are 0xB0 to 0xF7. This shuts out
    // the symbols and foreign letters in the lower rows.
    return outPtr - out == 2 && lead >= 0xB0 && lead <= 0xF7;
}

TEST(PinyinTable, HoldsExactlyTheGb2312Characters) {
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    // iconv_open reports failure as -1, not null. The converter belongs to the system's C library,
    // so its absence skips the test instead of failing it.
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no GB2312 converter";
    size_t count = 0;
    // Covers the whole CJK Unified Ideographs block and checks both ways: a GB2312 character
    // missing from the table fails, and so does an extra one in it.
    for (char32_t cp = 0x4E00; cp <= 0x9FFF; ++cp) {
        const bool inGb2312 = IsGb2312Hanzi(cd, cp);
        count += inGb2312;
        EXPECT_EQ(!FindPinyin(static_cast<char16_t>(cp)).empty(), inGb2312)
            << std::hex << static_cast<uint32_t>(cp);
    }
    iconv_close(cd);
    // Guards the comparison itself: a converter that knew fewer characters could otherwise agree
    // with an equally short table.
    EXPECT_EQ(count, 6763u);
}

TEST(PinyinTable, NamedReadings) {
    // Many of these characters have several readings, and this fixes the one the table holds, such
    // as zhang for 长 and xing for 行. The last row covers v for ü, also inside a syllable as in
    // lve, and the one-letter reading n.
    const std::map<std::string, std::string> named = {
        {"长", "zhang"}, {"行", "xing"},  {"重", "zhong"}, {"乐", "le"},   {"还", "hai"},  {"都", "dou"},
        {"只", "zhi"},   {"觉", "jue"},   {"调", "diao"},  {"率", "lv"},   {"朝", "chao"}, {"差", "cha"},
        {"参", "can"},   {"藏", "cang"},  {"曾", "ceng"},  {"弹", "dan"},  {"单", "dan"},  {"便", "bian"},
        {"传", "chuan"}, {"解", "jie"},   {"种", "zhong"}, {"数", "shu"},  {"着", "zhe"},  {"得", "de"},
        {"地", "di"},    {"了", "le"},    {"的", "de"},    {"和", "he"},   {"为", "wei"},  {"好", "hao"},
        {"会", "hui"},   {"少", "shao"},  {"空", "kong"},  {"结", "jie"},  {"落", "luo"},  {"应", "ying"},
        {"相", "xiang"}, {"省", "sheng"}, {"血", "xue"},   {"给", "gei"},  {"系", "xi"},   {"角", "jiao"},
        {"兴", "xing"},  {"将", "jiang"}, {"降", "jiang"}, {"当", "dang"}, {"没", "mei"},  {"处", "chu"},
        {"场", "chang"}, {"分", "fen"},   {"间", "jian"},  {"教", "jiao"}, {"几", "ji"},   {"强", "qiang"},
        {"色", "se"},    {"似", "shi"},   {"属", "shu"},   {"宿", "su"},   {"提", "ti"},   {"厦", "sha"},
        {"绿", "lv"},    {"女", "nv"},    {"略", "lve"},   {"嗯", "n"},
    };
    for (const auto& [character, reading] : named)
        EXPECT_EQ(ChineseToPinyin(character, false, ""), reading) << character;
}

} // namespace
} // namespace norvanta
