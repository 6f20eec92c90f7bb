#include "rules/unicode_transform.h"

#include "base/utf8.h"
#include "rules/chinese_transform.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unordered_map>

namespace norvanta {

namespace {

std::string Utf8Of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string Normalized(const std::string& text, bool composed) {
    if (!utf8::IsValid(text)) return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* form =
        composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString normalized = form->normalize(icu::UnicodeString::fromUTF8(text), status);
    return U_FAILURE(status) ? text : Utf8Of(normalized);
}

// A transliterator is costly to make and not to be shared between threads: each thread keeps
// one per script (and "Latin-ASCII"), made when first needed; null when ICU has none.
icu::Transliterator* ThreadTransliterator(const std::string& id) {
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Transliterator>> made;
    auto [it, inserted] = made.try_emplace(id);
    if (inserted) {
        UErrorCode status = U_ZERO_ERROR;
        it->second.reset(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) it->second.reset();
    }
    return it->second.get();
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Each run of one script through that script's own transliterator: "Any-Latin" finds the runs
// itself but costs several times as much per name. Han goes through the pinyin table, whose
// readings the pinyin rule gives too.
icu::UnicodeString InLatinLetters(const std::string& text) {
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString out;
    for (int32_t i = 0; i < source.length();) {
        UErrorCode status = U_ZERO_ERROR;
        const UChar32 first = source.char32At(i);
        const UScriptCode script = uscript_getScript(first, &status);
        int32_t end = i + U16_LENGTH(first);
        while (end < source.length()) {
            const UChar32 next = source.char32At(end);
            UErrorCode nextStatus = U_ZERO_ERROR;
            const UScriptCode other = uscript_getScript(next, &nextStatus);
            // Marks and punctuation go with the run they are in.
            if (other != script && other != USCRIPT_INHERITED && other != USCRIPT_COMMON) break;
            end += U16_LENGTH(next);
        }
        icu::UnicodeString run(source, i, end - i);
        if (script == USCRIPT_HAN) {
            std::string utf8;
            run.toUTF8String(utf8);
            out += icu::UnicodeString::fromUTF8(ChineseToPinyin(utf8, false, " "));
        } else if (script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
            const std::string id = std::string(uscript_getName(script)) + "-Latin";
            if (icu::Transliterator* convert = ThreadTransliterator(id))
                convert->transliterate(run);
            else if (icu::Transliterator* any = ThreadTransliterator("Any-Latin"))
                any->transliterate(run);
            out += run;
        } else {
            out += run;
        }
        i = end;
    }
    return out;
}

} // namespace

std::string ToNfc(const std::string& text) {
    return Normalized(text, true);
}

std::string ToNfd(const std::string& text) {
    return Normalized(text, false);
}

std::string AnyToLatin(const std::string& text) {
    if (IsAscii(text) || !utf8::IsValid(text)) return text;
    return Utf8Of(InLatinLetters(text));
}

std::string ToPlainAscii(const std::string& text) {
    if (IsAscii(text) || !utf8::IsValid(text)) return text;
    icu::UnicodeString latin = InLatinLetters(text);
    if (icu::Transliterator* ascii = ThreadTransliterator("Latin-ASCII")) ascii->transliterate(latin);
    std::string out = Utf8Of(latin);
    // What has no ASCII form is left out.
    std::erase_if(out, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return out;
}

} // namespace norvanta
