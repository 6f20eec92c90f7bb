// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/unicode_transform.h"

#include "rules/new_name.h"
#include "rules/rename_options.h"

#include <gtest/gtest.h>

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
