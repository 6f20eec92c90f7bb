// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/new_name.h"

#include "base/utf8.h"
#include "rules/chinese_transform.h"
#include "rules/regex.h"
#include "rules/replace_meta.h"
#include "rules/script_rule.h"
#include "rules/unicode_transform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/random.h>

namespace norvanta {

namespace {

// Computes the name a row's file would get from its path, its row index and the options.
// ComputeNewFileName carries one working string through a fixed order: case, transform, new name,
// extension, find and replace, inserted texts, deletions, serial number, template, forbidden
// characters, script. GetNewFileName wraps it and compares a per-thread count of unanswered
// content reads before and after; the readers set by KnownContentOnly raise that count, and a
// change gives the pending name. Failures travel as strings starting with a NUL byte, so callers
// test for them before using a result as a name.
void AsciiUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// A word starts after anything but a letter, a digit, an apostrophe or a byte of a non-ASCII
// character ("l'été" and "don't" stay one word each); the rest of a word is left as it is.
void UpperFirstOfEachWord(std::string& text) {
    bool inWord = false;
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool lower = u >= 'a' && u <= 'z';
        if (lower && !inWord) c = static_cast<char>(u - 'a' + 'A');
        // Judged by the character before its change, with digits opening a word as letters do:
        // "2nd don't" becomes "2nd Don't", as the "n" already stands inside a word.
        inWord = lower || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '\'' || u >= 0x80;
    }
}

// Bytes of non-ASCII characters lie outside A to Z, so UTF-8 text stays whole and a letter such as
// É keeps its case.
void AsciiLower(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Removes characters at or below U+0020 from both ends.
std::string_view TrimControl(std::string_view text) {
    // A text of blanks alone gives an empty view, which ComputeNewFileName takes as no value set.
    // The view points into the caller's text and must not outlive it.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

// Deletes up to `count` characters from the 1-based character position `start`; a start below 1
// or beyond the end plus one deletes nothing.
void DeleteChars(std::string& text, int64_t start, int64_t count) {
    // Positions count characters while the string holds UTF-8 bytes, hence the conversion. A count
    // that runs past the end stops there: start 4 and count 9 on "abcde" leave "abc".
    const int64_t length = static_cast<int64_t>(utf8::Length(text));
    if (start < 1 || start > length + 1 || count <= 0) return;
    const size_t from = utf8::ByteOffset(text, static_cast<size_t>(start - 1));
    size_t to = from;
    for (int64_t i = 0; i < count && to < text.size(); ++i)
        to += utf8::CharLength(text, to);
    text.erase(from, to - from);
}

// The predicate sees whole code points, so a test can never match one byte of a longer character.
// `kept` is where the run not copied yet begins: for "a1b" with a digit test, "a" is copied at
// position 1, kept becomes 2, and the tail "b" follows after the loop.
template <typename Predicate> void DeleteWhere(std::string& text, Predicate remove) {
    // Kept characters are copied in runs, and a name that loses none keeps its string.
    std::string out;
    size_t kept = 0;
    bool removed = false;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = 1;
        const auto byte = static_cast<unsigned char>(text[pos]);
        const char32_t c = byte < 0x80 ? char32_t{byte} : utf8::Decode(text, pos, &length);
        if (remove(c)) {
            out.append(text, kept, pos - kept);
            kept = pos + length;
            removed = true;
        }
        pos += length;
    }
    if (!removed) return;
    out.append(text, kept);
    text = std::move(out);
}

// Each width of a mark is a code point of its own, so "!" and "！" need a case each.
bool IsDeletedSymbol(char32_t c) {
    switch (c) {
    case U'？':
    case U'!':
    case U'！':
    case U',':
    case U'；':
    case U':':
    case U'%':
    case U'&':
    case U'#':
    case U'=':
    case U'【':
    case U'】':
        return true;
    default:
        return false;
    }
}

// Applies one find line to the working text. `find` must not be empty: with ReplaceAll on, the
// exact-case loop would match an empty text at each position and never end. ComputeNewFileName
// skips such lines.
void ReplacePair(const RenameOptions& options, std::string& working, const std::string& find,
                 const std::string& replacement) {
    if (options.UseRegex) {
        // The flags are those the option check compiles with, so both work on the same pattern.
        // ReplaceAll plays no part in this branch.
        const pcre2_code* code = CompiledRegex(find, options.MatchCase ? 0u : uint32_t{kRegexCaseless});
        RegexReplaceAllByFirstMatch(code, working, replacement);
        return;
    }
    if (options.MatchCase) {
        size_t pos = 0;
        while ((pos = working.find(find, pos)) != std::string::npos) {
            working.replace(pos, find.size(), replacement);
            // Searching on after the inserted text keeps a replacement that holds the find text
            // from being replaced again: "a" to "aa" turns "aba" into "aabaa" and stops.
            pos += replacement.size();
            if (!options.ReplaceAll) break;
        }
        return;
    }
    // Matching without case goes through the regex engine, and the literal flag keeps characters
    // such as "." and "*" in the find text plain.
    const pcre2_code* code = CompiledRegex(find, kRegexCaseless | kRegexLiteral);
    if (auto replaced = RegexReplaceLiteral(code, working, replacement, options.ReplaceAll))
        working = std::move(*replaced);
}

std::string ApplyTransform(TransformMode transform, const std::string& base) {
    switch (transform) {
    case TransformMode::SimplifiedToTraditional:
        return CHS2CHT(base);
    case TransformMode::TraditionalToSimplified:
        return CHT2CHS(base);
    case TransformMode::ChineseNumberToNumber:
        return ChineseNumberToNumber(base);
    case TransformMode::NumberToChineseNumber:
        return NumberToChineseNumber(base);
    case TransformMode::Pinyin:
        return ChineseToPinyin(base, true, "");
    case TransformMode::PinyinInitials:
        return ChineseToPinyinFirst(base, true, "");
    case TransformMode::ComposedForm:
        return ToNfc(base);
    case TransformMode::DecomposedForm:
        return ToNfd(base);
    case TransformMode::AnyToLatin:
        return AnyToLatin(base);
    case TransformMode::PlainAscii:
        return ToPlainAscii(base);
    // ComputeNewFileName filters these two out before the call. Named here instead of under a
    // default, they let a compiler warn when a new mode has no case.
    case TransformMode::Unselected:
    case TransformMode::None:
        break;
    }
    return base;
}

// One look-up per byte: find_first_of would search the nine characters for each byte.
constexpr auto kInvalidByte = [] {
    // Indexed through unsigned char, as a plain char may be negative from 0x80 up. Those entries
    // stay false, so the bytes of a multi-byte UTF-8 character never match.
    std::array<bool, 256> table{};
    for (char c : kInvalidFileNameChars)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool HasInvalidFileNameChar(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return kInvalidByte[static_cast<unsigned char>(c)]; });
}

// rfind, through memrchr: rfind steps back one byte at a time.
size_t LastOf(std::string_view text, char c) {
    // An empty view may hold a null pointer, which must not reach memrchr.
    if (text.empty()) return std::string_view::npos;
    const auto* found = static_cast<const char*>(memrchr(text.data(), c, text.size()));
    return found ? static_cast<size_t>(found - text.data()) : std::string_view::npos;
}

} // namespace

// Only the last dot counts, and a leading one starts no extension: "/d/a.tar.gz" gives "a.tar" and
// ".gz", while ".bashrc" is all base name. The three views point into `path`, so they are valid
// only as long as its text is.
NameParts SplitFileName(std::string_view path) {
    const size_t slash = LastOf(path, '/');
    const std::string_view fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = LastOf(fileName, '.');
    if (dot == std::string_view::npos || dot == 0) return {fileName, fileName, {}};
    return {fileName, fileName.substr(0, dot), fileName.substr(dot)};
}

std::string FailedName(char kind, std::string_view detail) {
    // Made with an explicit length, since a plain string literal would end at the NUL.
    std::string name(1, '\0');
    name += kind;
    name += detail;
    return name;
}

// The result is a view into one of the two arguments, so both must outlive it.
std::string_view ShownNewName(std::string_view name, std::string_view path) {
    return IsFailedName(name) ? SplitFileName(path).FileName : name;
}

namespace {

// getrandom may deliver fewer bytes than asked for, or -1 when a signal interrupts it. Only
// delivered bytes move `filled`, and the loop asks for the rest.
void FillRandom(unsigned char* bytes, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t n = getrandom(bytes + filled, size - filled, 0);
        if (n > 0) filled += static_cast<size_t>(n);
    }
}

// The high half of each byte comes first, so 0x4F becomes "4f" and the text is twice as long as
// the input.
std::string HexOf(const unsigned char* bytes, size_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

// Each step can be undone (a shifted xor, a product with an odd number), so different inputs never
// give the same output. Changing a shift or a factor changes the names drawn from a given seed.
uint64_t MixBits(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// FNV-1a over the text, started from the key: the key decides everything that follows.
uint64_t KeyedHash(uint64_t key, std::string_view text) {
    uint64_t hash = MixBits(key) ^ 0xCBF29CE484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    // The multiplications carry bits only upwards; the closing mix lets the last characters reach
    // the low bits too.
    return MixBits(hash ^ text.size());
}

} // namespace

// Nothing is remembered between calls, so two calls for one row give different names. Callers that
// need agreement go through a context's RandomText.
std::string RandomName() {
    std::array<unsigned char, 16> bytes{};
    FillRandom(bytes.data(), bytes.size());
    return HexOf(bytes.data(), bytes.size());
}

RandomSeed NewRandomSeed() {
    std::array<unsigned char, 16> bytes{};
    FillRandom(bytes.data(), bytes.size());
    RandomSeed seed;
    // Copied, not cast: a byte array need not be aligned for a 64-bit read.
    std::memcpy(&seed.High, bytes.data(), 8);
    std::memcpy(&seed.Low, bytes.data() + 8, 8);
    return seed;
}

std::string StableRandomName(const RandomSeed& seed, std::string_view path, std::string_view slot) {
    // The slot and the path as one text, kept apart by a byte no path holds.
    std::string key(slot);
    key += '\0';
    key += path;
    // Two hashes of 64 bits fill the 16 bytes. The constant keeps the halves apart even when High
    // and Low are equal, as the same key would give the same half twice.
    const uint64_t words[2] = {KeyedHash(seed.High, key), KeyedHash(seed.Low ^ 0x5851F42D4C957F2Dull, key)};
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), words, sizeof words);
    return HexOf(bytes.data(), bytes.size());
}

// The function holds its own copy of the seed and no other state, so it may outlive the caller,
// and neither the order nor the number of calls changes a name.
std::function<std::string(const std::string&, std::string_view)> StableRandomNames(RandomSeed seed) {
    return
        [seed](const std::string& path, std::string_view slot) { return StableRandomName(seed, path, slot); };
}

std::string RandomNameFor(const NameContext& context, const std::string& path, std::string_view slot) {
    // An unset std::function tests false; calling it would throw.
    return context.RandomText ? context.RandomText(path, slot) : RandomName();
}

std::string ReplaceInvalidFileNameChars(std::string_view text) {
    static constexpr std::pair<char, std::string_view> kMap[] = {
        {'\\', "＼"}, {'/', "／"}, {':', "："}, {'*', "＊"}, {'?', "？"},
        {'"', "”"},   {'<', "＜"}, {'>', "＞"}, {'|', "｜"},
    };
    if (!HasInvalidFileNameChar(text)) return std::string(text);
    std::string out;
    // A look-alike takes three bytes in place of one, so the spare eight cover four replacements
    // before the string has to grow.
    out.reserve(text.size() + 8);
    for (char c : text) {
        const auto* hit =
            std::find_if(std::begin(kMap), std::end(kMap), [c](const auto& m) { return m.first == c; });
        if (hit != std::end(kMap)) {
            out += hit->second;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ReplaceForbiddenFileNameChars(std::string text, std::string_view path,
                                          const NameContext& context) {
    // Most names hold none of the nine characters and keep their own string.
    if (!HasInvalidFileNameChar(text)) return text;
    // The folder keeps its closing slash: "/a/b.txt" gives "/a/", and "/b.txt" gives "/" rather
    // than an empty folder. A path without a slash gives the empty one.
    const size_t slash = LastOf(path, '/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    // WindowsSafeNames is tested first and spares the folder look-up. A context without NamingOf
    // is treated as a folder where only "/" is replaced.
    if (context.WindowsSafeNames || (context.NamingOf && context.NamingOf(folder).WindowsNames))
        return ReplaceInvalidFileNameChars(text);
    // A name here holds anything but "/", and the name the file has never holds one: what the
    // rules brought in is all that changes.
    if (text.find('/') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '/')
            out += "／";
        else
            out += c;
    }
    return out;
}

namespace {

// Reads of a file's content that a KnownContentOnly context could not answer, on this thread.
thread_local uint64_t t_unknownContent = 0;

// The order of the steps below is part of the result: moving one changes the names that existing
// options give. An unchecked row leaves at once with its present name, before any reader or script
// runs.
std::string ComputeNewFileName(const RenameOptions& options, const std::string& path, int64_t index,
                               bool checked, const NameContext& context) {
    const NameParts parts = SplitFileName(path);
    if (!checked) return std::string(parts.FileName);

    const std::string_view baseName = parts.BaseName;
    std::string working(baseName);
    std::string ext(parts.Ext);

    switch (options.NameCase) {
    case NameCaseMode::Uppercase:
        AsciiUpper(working);
        break;
    case NameCaseMode::Lowercase:
        AsciiLower(working);
        break;
    case NameCaseMode::FirstUppercase:
        if (!working.empty() && working[0] >= 'a' && working[0] <= 'z')
            working[0] = static_cast<char>(working[0] - 'a' + 'A');
        break;
    case NameCaseMode::EachWordUppercase:
        UpperFirstOfEachWord(working);
        break;
    case NameCaseMode::RandomName:
        working = RandomNameFor(context, path, "name");
        break;
    case NameCaseMode::IndexNumber:
        // Uses the row index itself, not the counter that may restart for each name: row 0 becomes
        // "1".
        working = std::to_string(index + 1);
        break;
    case NameCaseMode::NoChange:
        break;
    }

    // Starts from the original base name, so a transform discards what the name case made of it.
    if (options.Transform != TransformMode::None && options.Transform != TransformMode::Unselected)
        working = ApplyTransform(options.Transform, std::string(baseName));

    // A new name that is not blank wins over both case and transform. It is taken as typed, with
    // no tags replaced.
    if (const std::string_view newName = TrimControl(options.NewName); !newName.empty()) working = newName;

    if (options.ExtCase == ExtCaseMode::Uppercase) AsciiUpper(ext);
    if (options.ExtCase == ExtCaseMode::Lowercase) AsciiLower(ext);
    if (options.ExtCase == ExtCaseMode::DeleteExt) ext.clear();
    // Comes after the extension case, so a typed extension keeps its own case and wins even over
    // DeleteExt. The dot is optional: "jpg" and ".jpg" both give ".jpg".
    if (const std::string_view newExt = TrimControl(options.NewExt); !newExt.empty()) {
        ext = newExt;
        if (newExt[0] != '.') ext.insert(0, 1, '.');
    }

    // With IgnoreExt off the extension joins the working text here, so the find lines, deletions
    // and positions below count it: for "a.txt" they see five characters instead of one.
    if (!options.IgnoreExt) {
        working += ext;
        ext.clear();
    }

    // Each line works on the result of the one before: "a" to "b" followed by "b" to "c" turns "a"
    // into "c".
    for (size_t i = 0; i < options.FindList.size(); ++i) {
        if (options.FindList[i].empty()) continue;
        static const std::string kEmpty;
        // The replacement list may be shorter than the find list; a line without a partner deletes
        // what it finds.
        const std::string& replacement = i < options.ReplaceList.size() ? options.ReplaceList[i] : kEmpty;
        ReplacePair(options, working, options.FindList[i], replacement);
    }

    // Counters restart for each new name only where the caller knows the rows before this one.
    const int64_t counter =
        options.RestartCounterPerName && context.CounterIndex ? context.CounterIndex(index) : index;
    // Most rule sets leave these empty, and an empty text has no tags.
    const auto meta = [&](const std::string& text, std::string_view slot) {
        return text.empty() ? std::string() : ReplaceMeta(options, text, path, counter, context, slot);
    };
    // All four texts are expanded before any is inserted, so their tags see the path and never the
    // edited name. The slot names keep the random text of one option apart from another's.
    const std::string prefix = meta(options.Prefix, "Prefix");
    const std::string suffix = meta(options.Suffix, "Suffix");
    const std::string positionText = meta(options.InsertPositionText, "InsertPositionText");
    const std::string insertText = meta(options.InsertText, "InsertText");

    if (!positionText.empty()) {
        const int64_t length = static_cast<int64_t>(utf8::Length(working));
        // `p` is the 1-based character the text goes in front of. On "abcde", position 2 gives p =
        // 3 from the left ("ab|cde") and p = 4 from the right ("abc|de"). A position outside the
        // name inserts nothing.
        const int64_t p =
            options.InsertFromRight ? length - options.InsertPosition + 1 : options.InsertPosition + 1;
        if (p >= 1 && p <= length + 1)
            working.insert(utf8::ByteOffset(working, static_cast<size_t>(p - 1)), positionText);
    }

    if (!options.InsertFindText.empty()) {
        // Only the first match takes the text; without a match nothing is inserted.
        const size_t found = working.find(options.InsertFindText);
        if (found != std::string::npos) {
            if (options.InsertDirection == InsertDirectionMode::Before)
                working.insert(found, insertText);
            else if (options.InsertDirection == InsertDirectionMode::After)
                working.insert(found + options.InsertFindText.size(), insertText);
        }
    }

    // Prefix and suffix go on before the deletions, which therefore remove matching characters
    // from them as well.
    working.insert(0, prefix);
    working += suffix;

    if (!options.DeleteText.empty()) {
        // The search goes on at the join but does not look back across it: deleting "ab" from
        // "aabb" leaves "ab".
        for (size_t pos = 0; (pos = working.find(options.DeleteText, pos)) != std::string::npos;)
            working.erase(pos, options.DeleteText.size());
    }
    if (options.DeleteBlank) DeleteWhere(working, [](char32_t c) { return c == U' '; });
    if (options.DeleteNumber) DeleteWhere(working, [](char32_t c) { return c >= U'0' && c <= U'9'; });
    if (options.DeleteLowercase) DeleteWhere(working, [](char32_t c) { return c >= U'a' && c <= U'z'; });
    if (options.DeleteUppercase) DeleteWhere(working, [](char32_t c) { return c >= U'A' && c <= U'Z'; });
    if (options.DeleteSymbol) DeleteWhere(working, IsDeletedSymbol);
    // The range is inclusive, and ideographs outside it, such as those of the extension blocks,
    // stay.
    if (options.DeleteChinese) DeleteWhere(working, [](char32_t c) { return c >= 0x4E00 && c <= 0x9FA5; });

    if (options.DeletePositionCount > 0) {
        const int64_t length = static_cast<int64_t>(utf8::Length(working));
        const int64_t p = options.DeletePosition;
        const int64_t c = options.DeletePositionCount;
        // From the right, the position names the last character of the run: on "abcde", position 1
        // and count 2 give 5 - 1 - 2 + 2 = 4 and delete "de". A run that would begin before the
        // first character deletes nothing.
        DeleteChars(working, options.DeleteFromRight ? length - p - c + 2 : p, c);
    }

    if (!options.DeleteFindText.empty()) {
        const size_t foundByte = working.find(options.DeleteFindText);
        if (foundByte != std::string::npos) {
            // The search returns a byte offset, while DeleteChars wants a 1-based character
            // position. The cases below are traced with "abcdXYef" and find text "XY": f = 5,
            // fLength = 2, length = 8.
            const int64_t f = static_cast<int64_t>(utf8::CharIndex(working, foundByte)) + 1;
            const int64_t fLength = static_cast<int64_t>(utf8::Length(options.DeleteFindText));
            const int64_t k = options.DeleteTextCount;
            const int64_t length = static_cast<int64_t>(utf8::Length(working));
            const bool self = options.IncludeSelf;
            switch (options.DeleteDirection) {
            case DeleteDirectionMode::Left: {
                // The start is held at 1 when fewer than k characters stand before the match. With
                // k = 3, s is 2 and "bcd" goes, leaving "aXYef", or "aef" with the match itself.
                const int64_t s = std::max<int64_t>(1, f - k);
                DeleteChars(working, s, f - s + (self ? fLength : 0));
                break;
            }
            case DeleteDirectionMode::Right:
                // With k = 1, deleting from 5 takes "XYe" and leaves "abcdf"; without the match,
                // deleting from 7 takes "e" and leaves "abcdXYf".
                if (self)
                    DeleteChars(working, f, fLength + k);
                else
                    DeleteChars(working, f + fLength, k);
                break;
            case DeleteDirectionMode::LeftToStart:
                // Four characters go and leave "XYef"; with the match it is six, leaving "ef".
                DeleteChars(working, 1, f - 1 + (self ? fLength : 0));
                break;
            case DeleteDirectionMode::RightToEnd:
                // From 5 there are 8 - 5 + 1 = 4 characters to the end; from 7 there are 2, which
                // leaves "abcdXY".
                if (self)
                    DeleteChars(working, f, length - f + 1);
                else
                    DeleteChars(working, f + fLength, length - (f + fLength) + 1);
                break;
            case DeleteDirectionMode::Unselected:
                break;
            }
        }
    }

    // Replaces the working text whole, so the results of the steps above are gone. A template
    // still reaches the number through <self>.
    if (options.SerialNumber) working = GetSerialNumberByIndex(options, counter, 0, 0, 0);

    if (!options.Template.empty()) {
        std::string text = options.Template;
        const auto replaceAll = [&text](std::string_view tag, std::string_view value) {
            // Moving past the inserted value keeps a name that itself holds the tag from being
            // expanded without end.
            for (size_t pos = 0; (pos = text.find(tag, pos)) != std::string::npos; pos += value.size())
                text.replace(pos, tag.size(), value);
        };
        // Picture tags of a file that is no picture give the missing-data text (ReplaceMeta), not
        // the name: "<pdate>_<name>" must not write the name twice.
        replaceAll("<name>", baseName);
        replaceAll("<self>", working);
        std::string named = ReplaceMeta(options, text, path, counter, context, "Template");
        // Tags without data may leave nothing, and a name of the extension alone would hide the file.
        working = named.empty() ? std::string(baseName) : std::move(named);
    }

    if (options.IgnoreExt) working += ext;

    working = ReplaceForbiddenFileNameChars(std::move(working), path, context);
    // The script sees the name after the rules and with forbidden characters already replaced. It
    // gets the plain row index, not the restarting counter.
    if (!options.Script.empty()) {
        ScriptOutcome outcome =
            RunScript(options.Script, ScriptRow{working, path, index, context.RowCount}, context);
        // A failed script gives up the whole name instead of falling back to what the rules made.
        // An outcome with neither failure nor name keeps the rules' name.
        if (outcome.Failure) return FailedName(static_cast<char>(*outcome.Failure), outcome.Detail);
        // Its names are made fit for a file name as the rules' are.
        if (outcome.Name) {
            // Refused because a leading NUL marks a failed name, and the system's file calls would
            // end the name at the first one.
            if (outcome.Name->find('\0') != std::string::npos)
                return FailedName(static_cast<char>(ScriptFailure::NotAName), "string with a NUL byte");
            working = ReplaceForbiddenFileNameChars(std::move(*outcome.Name), path, context);
        }
    }
    return working;
}

} // namespace

std::string GetNewFileName(const RenameOptions& options, const std::string& path, int64_t index, bool checked,
                           const NameContext& context) {
    // Compared rather than reset to zero, so counts left by earlier rows on this thread do no
    // harm.
    const uint64_t unknownBefore = t_unknownContent;
    std::string name = ComputeNewFileName(options, path, index, checked, context);
    // Computed without data still to be read: no name yet, rather than a wrong one.
    if (t_unknownContent != unknownBefore) return PendingName();
    return name;
}

// The count belongs to the calling thread, so a reader must call this on the thread that runs
// GetNewFileName, not on a helper thread.
void NoteUnknownContent() {
    ++t_unknownContent;
}

std::string PendingName() {
    return FailedName(kContentPending, {});
}

// Replaces three readers in its own copy of the context; clock, file times, counters, random text
// and folder naming stay as the caller set them.
NameContext KnownContentOnly(NameContext context) {
    context.ReadMetadata = [](const std::string& path) -> std::shared_ptr<const MediaMetadata> {
        std::shared_ptr<const MediaMetadata> known = KnownMediaMetadata(path);
        if (known) return known;
        ++t_unknownContent;
        // An empty object instead of null lets the computation run to its end; GetNewFileName then
        // drops that result for the pending name.
        return std::make_shared<const MediaMetadata>();
    };
    context.ReadHash = [](const std::string& path, HashKind kind) -> std::optional<std::string> {
        KnownHash known = KnownFileHash(path, kind);
        // Read without a digest counts as an answer, so a row is not left waiting for data that
        // has already been tried.
        if (!known.Read) ++t_unknownContent;
        return std::move(known.Digest);
    };
    context.ReadPictureInfo = [](const std::string& path) -> std::optional<PictureInfo> {
        KnownPicture known = KnownPictureInfo(path);
        if (!known.Read) ++t_unknownContent;
        return std::move(known.Info);
    };
    return context;
}

} // namespace norvanta
