// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/unicode_transform.h"

#include "base/utf8.h"
#include "metadata/library_readers.h"
#include "rules/chinese_transform.h"

#include <algorithm>

namespace norvanta {

namespace {

// Wraps the reader module's Unicode conversions behind four functions that return the input itself
// when a conversion cannot run. ToNfc and ToNfd share Normalized, AnyToLatin and ToPlainAscii
// share Latin, and a flag picks the variant.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Pinyin(const std::string& han) {
    return ChineseToPinyin(han, false, " ");
}

// ICU sits in the module of readers; without it the text stays as it is.
std::string Normalized(const std::string& text, bool composed) {
    if (!utf8::IsValid(text)) return text;
    const LibraryReaders* readers = LoadLibraryReaders();
    return readers == nullptr ? text : readers->Normalize(text, composed);
}

std::string Latin(const std::string& text, bool ascii) {
    // Pure ASCII needs no conversion, so the module is not loaded for it. Invalid UTF-8 also comes
    // back unchanged, so even ToPlainAscii can return non-ASCII bytes.
    if (IsAscii(text) || !utf8::IsValid(text)) return text;
    const LibraryReaders* readers = LoadLibraryReaders();
    // Pinyin is handed over as a callback, which keeps the Chinese conversion on this side of the
    // module.
    return readers == nullptr ? text : readers->ToLatin(text, ascii, &Pinyin);
}

} // namespace

std::string ToNfc(const std::string& text) {
    return Normalized(text, true);
}

std::string ToNfd(const std::string& text) {
    return Normalized(text, false);
}

std::string AnyToLatin(const std::string& text) {
    return Latin(text, false);
}

std::string ToPlainAscii(const std::string& text) {
    return Latin(text, true);
}

} // namespace norvanta
