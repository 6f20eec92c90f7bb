// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/unicode_transform.h"

#include "rules/new_name.h"
#include "rules/rename_options.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>
#include <unicode/translit.h>
#include <unicode/utf8.h>
#include <vector>

namespace norvanta {
namespace {

TEST(UnicodeTransform, NormalFormsScriptsAndAscii) {
    struct Case {
        const char* Label;
        std::string (*Convert)(const std::string&);
        std::string Text;
        std::string Expected;
    };
    const std::string decomposed = "Cafe\xCC\x81"; // e + combining acute
    const std::string composed = "Caf\xC3\xA9";    // é
    const Case cases[] = {
        {"NFC composes", ToNfc, decomposed, composed},
        {"NFC keeps composed", ToNfc, composed, composed},
        {"NFD decomposes", ToNfd, composed, decomposed},
        {"invalid UTF-8 kept", ToNfc,
         "a\xFF"
         "b",
         "a\xFF"
         "b"},
        {"Cyrillic to Latin", AnyToLatin, "Москва", "Moskva"},
        {"Greek to ASCII", ToPlainAscii, "Αθήνα", "Athena"},
        {"kana to ASCII", ToPlainAscii, "ひらがな", "hiragana"},
        {"Hangul to ASCII", ToPlainAscii, "서울", "seoul"},
        {"accents to ASCII", ToPlainAscii, "Crème brûlée", "Creme brulee"},
        {"ASCII stays", ToPlainAscii, "IMG_0001 (2)", "IMG_0001 (2)"},
        {"invalid UTF-8 kept by scripts", ToPlainAscii, "\xFFx", "\xFFx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(c.Convert(c.Text), c.Expected);
    }
}

// The ASCII table is filled as characters are first met, from whichever thread meets them.
TEST(UnicodeTransform, PlainAsciiFromSeveralThreadsAtOnce) {
    const std::vector<std::string> names = {"Tiếng Việt",  "Đà Nẵng ảnh", "Hồ Chí Minh", "Łódź",
                                            "Ørsted Æble", "Щука и ёж",   "Ǆemal ǈ",     "€ „x“ — ½"};
    const std::vector<std::string> expected = {"Tieng Viet",   "Da Nang anh", "Ho Chi Minh", "Lodz",
                                               "Orsted AEble", "Suka i ez",   "DZemal Lj",   " ,,x\" -  1/2"};
    std::vector<std::vector<std::string>> got(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < names.size(); ++i)
                got[t].push_back(ToPlainAscii(names[(i + t) % names.size()]));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < got.size(); ++t)
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(got[t][i], expected[(i + t) % names.size()]) << names[(i + t) % names.size()];
}

// What ICU's own transliterators make of text in Latin, Cyrillic and common characters: the
// Cyrillic letters in Latin ones, then those in ASCII, what has no ASCII form left out.
std::string IcuPlainAscii(const std::string& text) {
    static const std::unique_ptr<icu::Transliterator> icu = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance("Cyrillic-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        return made;
    }();
    icu::UnicodeString converted = icu::UnicodeString::fromUTF8(text);
    icu->transliterate(converted);
    std::string out;
    converted.toUTF8String(out);
    std::erase_if(out, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return out;
}

std::string Utf8(UChar32 c) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, c, error);
    EXPECT_FALSE(error) << c;
    return std::string(buffer, static_cast<size_t>(length));
}

// Plain ASCII of these scripts is taken from tables rather than ICU's rule engine, for speed:
// it must give what ICU gives for every character of their blocks, alone, beside letters and
// marks of either script, two Cyrillic letters at a time, and in random mixtures.
TEST(UnicodeTransform, PlainAsciiOfLatinAndCyrillicIsIcusOwn) {
    std::vector<std::string> characters;
    for (const auto& [first, last] : {std::pair{0x80, 0x36F}, std::pair{0x400, 0x4FF},
                                      std::pair{0x1E00, 0x1EFF}, std::pair{0x2000, 0x20CF}})
        for (UChar32 c = first; c <= last; ++c)
            characters.push_back(Utf8(c));
    const std::string beside[] = {"",  "a",      "Z",      "7",      " ",      "_", "=",
                                  "ж", "Ж",      "\u00E9", "\u0301", "\u0308", "ß", "\u0153",
                                  "ё", "\u0483", "\u1EA0", "\u2013", "ʹ",      "ÿ"};
    int differences = 0;
    const auto check = [&differences](const std::string& text) {
        const std::string icu = IcuPlainAscii(text);
        const std::string ours = ToPlainAscii(text);
        if (ours != icu && ++differences <= 20)
            ADD_FAILURE() << '"' << text << "\" gives \"" << ours << "\", ICU \"" << icu << '"';
    };
    for (const std::string& c : characters) {
        check(c);
        for (const std::string& other : beside) {
            check(other + c);
            check(c + other);
        }
    }
    for (UChar32 first = 0x400; first <= 0x4FF; ++first)
        for (UChar32 second = 0x400; second <= 0x4FF; ++second)
            check(Utf8(first) + Utf8(second));
    std::mt19937 random(20240701);
    for (const char* ascii : {"a", "Q", "0", " ", "-", "."})
        characters.emplace_back(ascii);
    std::uniform_int_distribution<size_t> pick(0, characters.size() - 1), length(2, 12);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (size_t n = length(random); n > 0; --n)
            text += characters[pick(random)];
        check(text);
    }
    EXPECT_EQ(differences, 0);
}

// The Convert rule's new items reach the name through the pipeline, extension aside.
TEST(UnicodeTransform, ConvertItemsRenameTheBaseName) {
    RenameOptions options;
    options.Transform = TransformMode::PlainAscii;
    EXPECT_EQ(GetNewFileName(options, "/f/Привет мир.TXT", 0, true, NameContext{}), "Privet mir.TXT");
    options.Transform = TransformMode::ComposedForm;
    EXPECT_EQ(GetNewFileName(options, "/f/Cafe\xCC\x81.txt", 0, true, NameContext{}), "Caf\xC3\xA9.txt");
}

} // namespace
} // namespace norvanta
