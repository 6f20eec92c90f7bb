// SPDX-License-Identifier: GPL-3.0-or-later
#include "textmode/text_mode.h"

#include "base/utf8.h"
#include "filelist/row_names.h"
#include "rules/new_name.h"
#include "rules/regex.h"

#include <algorithm>
#include <cstdint>
#include <locale.h>
#include <memory>
#include <optional>
#include <utility>
#include <wctype.h>

namespace norvanta {

namespace {

// ---- Line breaks inside names -------------------------------------------------------------------

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Each break is one byte and its symbol takes three in UTF-8, so the result grows by two bytes a
// break: "a\nb" goes from 3 bytes to 5. The 4 spare bytes therefore cover two breaks before the
// string must grow again.
std::string ShowLineBreaks(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 4);
    for (char c : name) {
        if (c == '\n') {
            out += kLineFeedSymbol;
        } else if (c == '\r') {
            out += kCarriageReturnSymbol;
        } else {
            out += c;
        }
    }
    return out;
}

void RestoreLineBreaks(std::string& name) {
    // Both symbols start with the same lead byte; one search skips names without either.
    if (name.find('\xE2') == std::string::npos) return;
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const std::string_view rest = std::string_view(name).substr(i);
        if (rest.starts_with(kLineFeedSymbol)) {
            out += '\n';
            i += kLineFeedSymbol.size();
        } else if (rest.starts_with(kCarriageReturnSymbol)) {
            out += '\r';
            i += kCarriageReturnSymbol.size();
        } else {
            // Bytes are copied singly, without decoding. A symbol cannot be found in the middle of
            // another valid character, because its lead byte E2 is never a continuation byte in
            // UTF-8.
            out += name[i++];
        }
    }
    name = std::move(out);
}

// ---- Case-less literal search -------------------------------------------------------------------

// The C library's Unicode tables, independent of the process locale; null when the system
// lacks a UTF-8 locale, and then only ASCII letters are upper-cased.
locale_t Utf8Locale() {
    // Built on the first call and kept for the life of the process; the handle is not freed.
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t{})) return l;
        }
        return locale_t{};
    }();
    return locale;
}

// One character gives one character, so upper-casing never changes the number of keys and the
// offsets in KeyedText stay aligned. ASCII is settled by arithmetic ('a' 0x61 less 32 is 'A'
// 0x41), without needing the locale.
char32_t UpperChar(char32_t c) {
    if (c < 0x80) return c >= U'a' && c <= U'z' ? c - 32 : c;
    const locale_t locale = Utf8Locale();
    if (!locale) return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

// Characters of a text as comparison keys with their byte offsets (one more offset at the end).
// A byte that is not UTF-8 gets a key above the Unicode range, so it equals only itself.
struct KeyedText {
    // Key i stands for the bytes from Offsets[i] up to Offsets[i + 1]. ReplaceLiteral relies on
    // this to turn a hit among the keys into a byte range of the line.
    std::vector<char32_t> Keys;
    std::vector<size_t> Offsets;
};

// With `upper`, "aé" (3 bytes) gives the keys 'A' and U+00C9 and the offsets 0, 1, 3. The vectors
// are cleared rather than replaced, so one scratch object passed for line after line keeps its
// capacity.
void BuildKeys(std::string_view text, bool upper, KeyedText& out) {
    out.Keys.clear();
    out.Offsets.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length = 1;
        const char32_t c = utf8::Decode(text, pos, &length);
        // A length of zero would leave `pos` in place and the loop would never end.
        if (length == 0) length = 1;
        char32_t key;
        if (c == utf8::kInvalid) {
            // Byte 0xFF becomes 0x1100FF. Valid characters stop at 0x10FFFF, so such a key can
            // match neither a real character nor a different stray byte.
            key = 0x110000 + static_cast<unsigned char>(text[pos]);
        } else {
            key = upper ? UpperChar(c) : c;
        }
        out.Keys.push_back(key);
        out.Offsets.push_back(pos);
        pos += length;
    }
    out.Offsets.push_back(text.size());
}

// `search` must hold at least one key and be built with the same `upper` as the line. With no keys
// std::search would report a hit of length zero at the same place again and again. Replacing "aa"
// by "b" in "aaa" hits at key 0, goes on from key 2, finds no second hit and gives "ba".
std::string ReplaceLiteral(std::string_view line, const KeyedText& search, std::string_view replacement,
                           bool upper, KeyedText& scratch) {
    BuildKeys(line, upper, scratch);
    const size_t n = scratch.Keys.size();
    const size_t m = search.Keys.size();
    std::string out;
    out.reserve(line.size());
    size_t copyFrom = 0;
    auto from = scratch.Keys.begin();
    while (true) {
        const auto hit = std::search(from, scratch.Keys.end(), search.Keys.begin(), search.Keys.end());
        if (hit == scratch.Keys.end()) break;
        const size_t i = static_cast<size_t>(hit - scratch.Keys.begin());
        // The text between hits comes from the line itself, not from its keys, so its case and any
        // invalid bytes survive.
        out.append(line, copyFrom, scratch.Offsets[i] - copyFrom);
        out += replacement;
        // When the hit reaches the end of the line, i + m equals n, and the extra last offset is
        // what makes this index valid.
        copyFrom = scratch.Offsets[i + m];
        if (i + m >= n) break;
        from = hit + static_cast<std::ptrdiff_t>(m);
    }
    out.append(line, copyFrom);
    return out;
}

// ---- Regular expressions ------------------------------------------------------------------------

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// The result is one more than the highest group that took part, or a negative code. Zero would
// mean too few offset pairs, which cannot happen here because ReplaceRegex sizes the match data
// from the pattern.
int Match(const pcre2_code* code, std::string_view subject, size_t start, uint32_t options,
          pcre2_match_data* data) {
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, options,
                       data, RegexLimits());
}

// Replaces every match of the line; the first match is already in `data`. Empty matches advance
// as Perl does: retry non-empty at the same place, else step over one character.
std::optional<std::string> ReplaceMatches(const pcre2_code* code, std::string_view line, int firstResult,
                                          std::string_view replacement, pcre2_match_data* data) {
    // The pointer stays the same for the whole function, but every further Match overwrites the
    // offsets behind it. The replacement text must therefore be expanded before the loop runs
    // another match.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // A group numbered at or above `firstResult`, or one that took no part, expands to nothing.
    // For (a)|(b) on "ba" the first match is "b", so "$2" becomes "b" and both matches are
    // replaced by it, giving "bb".
    const std::string text = ExpandGroupReferences(replacement, [&](int k) {
        return k < firstResult && ovector[2 * k] != PCRE2_UNSET
                   ? line.substr(ovector[2 * k], ovector[2 * k + 1] - ovector[2 * k])
                   : std::string_view();
    });
    std::string out;
    out.reserve(line.size() + text.size());
    size_t copyFrom = 0;
    while (true) {
        const size_t start = ovector[0];
        const size_t end = ovector[1];
        // A \K in a lookaround can make PCRE2 report a start after the end, or one before text
        // already copied. The unsigned subtraction below would then wrap, so the line counts as
        // failed.
        if (start < copyFrom || end < start || end > line.size()) return std::nullopt;
        out.append(line, copyFrom, start - copyFrom);
        out += text;
        copyFrom = end;

        // Replacing x* by "-" in "ab": the match at 0 is empty, the anchored non-empty retry
        // fails, and the search steps to 1, then likewise to 2, giving "-a-b-". Without the
        // special options the same empty match would come back forever. `copyFrom` does not move
        // with `from`, so characters stepped over are still copied by the next append.
        size_t from = end;
        uint32_t options = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        int rc;
        while (true) {
            rc = Match(code, line, from, options, data);
            if (rc != PCRE2_ERROR_NOMATCH) break;
            // With no options set, the search has covered the rest of the line and there is no
            // further match. At the end of the line there is no character left to step over.
            if (options == 0 || from >= line.size()) break;
            from += utf8::CharLength(line, from);
            options = 0;
        }
        if (rc == PCRE2_ERROR_NOMATCH) break;
        // Any other negative code, such as a match limit being reached, discards the whole line,
        // including the replacements already made in it.
        if (rc < 0) return std::nullopt;
    }
    out.append(line, copyFrom);
    return out;
}

// Each line is a subject of its own, so ^ and $ refer to that line and a match cannot run into the
// next. One match data block serves all lines, which works because ReplaceMatches is done with a
// line's offsets before the next line is matched.
LineReplaceResult ReplaceRegex(const std::vector<std::string>& lines, std::string_view search,
                               std::string_view replacement, bool matchCase) {
    LineReplaceResult result;
    const pcre2_code* code = CompiledRegex(search, matchCase ? 0u : uint32_t{kRegexCaseless});
    if (!code) {
        result.Failed = true;
        return result;
    }
    MatchData data(pcre2_match_data_create_from_pattern(code, nullptr));
    if (!data) {
        result.Failed = true;
        return result;
    }
    result.Lines.reserve(lines.size());
    for (const std::string& line : lines) {
        const int rc = Match(code, line, 0, 0, data.get());
        if (rc == PCRE2_ERROR_NOMATCH) {
            result.Lines.push_back(line);
            continue;
        }
        std::optional<std::string> replaced;
        // An error code leaves `replaced` empty, so a failed first match and a failure inside
        // ReplaceMatches end the same way: the loop stops and `Lines` is shorter than the input.
        if (rc > 0) replaced = ReplaceMatches(code, line, rc, replacement, data.get());
        if (!replaced) {
            result.Failed = true;
            break;
        }
        result.Lines.push_back(std::move(*replaced));
    }
    return result;
}

} // namespace

// ---- Free functions -----------------------------------------------------------------------------

namespace {

// Splits into `lines`, reusing the strings already there, so a keystroke in a long memo does not
// allocate every line anew.
void SplitMemoLinesInto(std::string_view text, std::vector<std::string>& lines) {
    // Counts the lines written so far; slots past it still hold text from an earlier split until
    // the resize at the end drops them.
    size_t count = 0;
    auto put = [&](std::string_view line) {
        if (count < lines.size()) {
            lines[count].assign(line);
        } else {
            lines.emplace_back(line);
        }
        ++count;
    };
    size_t start = 0;
    // The loop ends as soon as a break was the last thing in the text, so "a\n" gives one line,
    // while "a\n\nb" gives "a", "" and "b".
    while (start < text.size()) {
        const size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            put(text.substr(start));
            break;
        }
        put(text.substr(start, brk - start));
        // "\r\n" is skipped as one break of two bytes; stepping over the "\r" alone would make an
        // extra empty line out of the "\n".
        start = brk + (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1);
    }
    lines.resize(count);
}

} // namespace

std::vector<std::string> SplitMemoLines(std::string_view text) {
    std::vector<std::string> lines;
    SplitMemoLinesInto(text, lines);
    return lines;
}

std::string JoinMemoLines(const std::vector<std::string>& lines) {
    // n lines need n - 1 breaks between them and perhaps one at the end, so this is enough for any
    // input, including no lines.
    size_t size = lines.size() + 1;
    for (const std::string& line : lines)
        size += line.size();
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    // {"a", ""} joined plainly would be "a\n", which splits back into one line. The extra break
    // makes it "a\n\n", which gives both lines again.
    if (!lines.empty() && lines.back().empty()) text += '\n';
    return text;
}

LineReplaceResult ReplaceTextLines(const std::vector<std::string>& lines, std::string_view search,
                                   std::string_view replacement, bool regex, bool matchCase) {
    // This early return also upholds ReplaceLiteral's need for a search text with at least one
    // key.
    if (search.empty()) return {lines, false};
    if (regex) return ReplaceRegex(lines, search, replacement, matchCase);

    LineReplaceResult result;
    result.Lines.reserve(lines.size());
    const bool upper = !matchCase;
    KeyedText searchKeys;
    // The search text is keyed once for all lines, and with the same `upper` as the lines, since
    // keys are compared for plain equality.
    BuildKeys(search, upper, searchKeys);
    KeyedText scratch;
    for (const std::string& line : lines)
        result.Lines.push_back(ReplaceLiteral(line, searchKeys, replacement, upper, scratch));
    return result;
}

// ---- TextModeEditor -----------------------------------------------------------------------------

namespace {

// Lines replaced at a time: a million rows are never all held as lines.
constexpr size_t kReplaceChunk = 4096;

} // namespace

// The model is held by reference and must outlive the editor. The options provider is not called
// here; until the first fill m_computed is empty and there are no lines.
TextModeEditor::TextModeEditor(FileListModel& model, OptionsProvider options, NameContext context)
    : m_model(model), m_options(std::move(options)), m_context(std::move(context)) {}

// A set m_computed is the sign that the lines are filled; the methods that read or change lines
// test it rather than the page flag.
size_t TextModeEditor::LineCount() const {
    return m_computed ? m_model.RowCount() : 0;
}

// Needs m_computed to be set. Line, SetLine, SetLines and ReplaceInLines check that before they
// get here. The name is worked out anew on each call, which is why ReplaceInLines keeps the
// results for its chunk.
std::string TextModeEditor::ComputedName(size_t row) const {
    const std::string path(m_model.Path(row));
    std::string name = m_computed(row, path, m_model.IsChecked(row));
    // A row the script fails keeps its own name here, as in the list.
    if (IsFailedName(name)) name = norvanta::ShownNewName(name, path);
    return name;
}

// Takes the name by value because it cuts and rewrites it. NameOfLine goes the opposite way:
// symbols back to breaks, then an extension added.
std::string TextModeEditor::LineOf(std::string name) const {
    if (m_ignoreExt && !name.empty()) name.resize(name.size() - SplitFileName(name).Ext.size());
    if (HasLineBreak(name)) name = ShowLineBreaks(name);
    return name;
}

std::string TextModeEditor::Line(size_t row) const {
    if (!m_computed || row >= m_model.RowCount()) return {};
    const std::string* custom = m_model.CustomName(m_model.Path(row));
    return LineOf(custom ? *custom : ComputedName(row));
}

std::vector<std::string> TextModeEditor::Lines() const {
    std::vector<std::string> lines;
    const size_t count = LineCount();
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i)
        lines.push_back(Line(i));
    return lines;
}

std::optional<std::string> TextModeEditor::NameOfLine(size_t row, std::string_view line) const {
    return NameOfLine(row, line, ComputedName(row));
}

// The extension added is that of the row's path, and it comes after the symbols are restored
// because it is already in its raw form. The comparison with the computed name comes last, on the
// finished name, so a line that differs only by characters replaced on the way still counts as the
// computed name and yields nothing.
std::optional<std::string> TextModeEditor::NameOfLine(size_t row, std::string_view line,
                                                      const std::string& computed) const {
    const std::string_view path = m_model.Path(row);
    const std::string_view ext = m_ignoreExt ? SplitFileName(path).Ext : std::string_view{};
    std::string name;
    name.reserve(line.size() + ext.size());
    name += line;
    RestoreLineBreaks(name);
    name += ext;
    if (name.find_first_of(kInvalidFileNameChars) != std::string::npos)
        name = ReplaceForbiddenFileNameChars(std::move(name), path, m_context);
    // A line put back to the computed name is no name of the user's.
    if (name == computed) return std::nullopt;
    return name;
}

bool TextModeEditor::StoreName(size_t row, std::optional<std::string> name) {
    return StoreName(row, std::move(name), m_model.CustomName(m_model.Path(row)));
}

// Returns true only if the model's entry really changed, which decides whether the view is
// repainted and whether a replace records an undo. `custom` must be the row's present entry: it
// chooses between adding, changing and removing.
bool TextModeEditor::StoreName(size_t row, std::optional<std::string> name, const std::string* custom) {
    const std::string_view path = m_model.Path(row);
    if (!name) {
        if (!custom) return false;
        m_model.RemoveCustomName(path);
        return true;
    }
    if (custom && *custom == *name) return false;
    if (custom)
        m_model.SetCustomName(path, std::move(*name));
    else
        m_model.AddCustomName(path, std::move(*name));
    return true;
}

bool TextModeEditor::SetLine(size_t row, std::string_view line) {
    // Writing back exactly what the line shows is no edit, so a line that was only visited gives
    // the row no name.
    if (!m_computed || row >= m_model.RowCount() || line == Line(row)) return false;
    const bool changed = StoreName(row, NameOfLine(row, line));
    Refreshed(changed);
    return changed;
}

bool TextModeEditor::SetLines(size_t row, const std::vector<std::string>& lines) {
    if (!m_computed) return false;
    bool changed = false;
    // StoreName stands before `|| changed` so that it runs for every differing line; the other way
    // round, the first change would short-circuit the rest. The repaint waits until the whole
    // block is stored.
    for (size_t i = 0; i < lines.size() && row + i < m_model.RowCount(); ++i)
        if (lines[i] != Line(row + i)) changed = StoreName(row + i, NameOfLine(row + i, lines[i])) || changed;
    Refreshed(changed);
    return changed;
}

void TextModeEditor::Refreshed(bool changed) {
    // The rows stay as they are: their cells are drawn again.
    if (changed) m_model.RepaintListView();
}

// Passing true only sets the flag; filling is left to EnterTextPage or RefillLines. Leaving the
// page keeps the hand-given names, since those live in the model.
void TextModeEditor::SetTextPageActive(bool active) {
    m_textPageActive = active;
    if (active) return;
    // Nothing of the lines is kept off the page, nor the undo of a replace over them (at a
    // million rows, a hundred megabytes).
    m_computed = nullptr;
    // Swapping with an empty vector frees the memory, whereas clear() would keep the capacity.
    std::vector<Undone>().swap(m_textReplaceUndo);
    m_cancelReplaceEnabled = false;
}

bool TextModeEditor::EnterTextPage() {
    // Must come before RefillLines, which does nothing while the page is inactive.
    m_textPageActive = true;
    RefillLines();
    m_model.SetCustomNamesInUse(false);
    return true;
}

bool TextModeEditor::RefillLines() {
    if (!m_textPageActive) return false;
    const RenameOptions options = m_options();
    // Set from the same snapshot as m_computed, so the cutting of extensions and the computed
    // names follow the same options until the next fill.
    m_ignoreExt = options.IgnoreExt;
    m_computed = ListNewNames(m_model, options, m_context, false);
    return true;
}

// There is nothing to release: LineCount follows the model's row count, so the lines vanish with
// the rows. The result only says whether lines were filled.
bool TextModeEditor::ClearLines() {
    return m_computed != nullptr;
}

template <class Work> void TextModeEditor::WithLines(Work&& work) {
    // Off the page the lines are filled for this one call only.
    const bool filledHere = !m_computed;
    if (filledHere) {
        // The flag is raised just for RefillLines, which refuses to fill an inactive page, and is
        // put back before `work` runs.
        const bool active = m_textPageActive;
        m_textPageActive = true;
        RefillLines();
        m_textPageActive = active;
    }
    work();
    if (filledHere) m_computed = nullptr;
}

// A memo of two lines over five rows touches rows 0 and 1 at most; the others keep their names.
void TextModeEditor::ApplyNameEdits(std::string_view memoText) {
    if (m_model.RowCount() == 0) return;
    WithLines([&] { SetLines(0, SplitMemoLines(memoText)); });
}

// The text has a line for every row, computed names included, because ApplyNameEdits assigns lines
// by position and a gap would shift the later ones.
std::string TextModeEditor::ProfileText() {
    if (m_model.CustomNameCount() == 0 || m_model.RowCount() == 0) return {};
    std::string text;
    WithLines([&] { text = MemoText(); });
    return text;
}

// Works from the options passed in, not from the filled lines, so it also answers while the text
// page is inactive.
std::string TextModeEditor::ShownNewName(size_t row, const RenameOptions& options) const {
    const std::string path(m_model.Path(row));
    std::string name = ListNewNames(m_model, options, m_context)(row, path, m_model.IsChecked(row));
    if (IsFailedName(name)) name = norvanta::ShownNewName(name, path);
    return name;
}

// The search text selects the mode: empty restores the names kept in m_textReplaceUndo, anything
// else runs a new replace. Nothing happens while the lines are not filled.
ReplaceResult TextModeEditor::ReplaceInLines() {
    ReplaceResult result;
    if (!m_computed) return result;
    if (m_searchText.empty()) {
        // The names the rows had before the last replace, which stays there to be brought back.
        for (const Undone& undone : m_textReplaceUndo) {
            // Undo entries are found by path, not by row number, so they survive reordering; files
            // no longer in the list are passed over.
            if (!m_model.Contains(undone.Path)) continue;
            const std::string* custom = m_model.CustomName(undone.Path);
            // A row that had a hand-given name gets it back. One without had its computed name, so
            // removing the entry is enough.
            if (undone.CustomName) {
                if (custom && *custom == *undone.CustomName) continue;
                m_model.SetCustomName(undone.Path, *undone.CustomName);
            } else {
                if (!custom) continue;
                m_model.RemoveCustomName(undone.Path);
            }
            result.MemoChanged = true;
        }
        Refreshed(result.MemoChanged);
        return result;
    }
    // Only one step is kept: a new replace forgets the previous one even if it then finds nothing.
    m_textReplaceUndo.clear();
    const size_t rows = m_model.RowCount();
    std::vector<std::string> chunk;
    // The computed names of the chunk's rows, made once for the line and the comparison after.
    std::vector<std::string> computed;
    std::vector<bool> hasComputed;
    // The rows' hand-given names as found (the table's entries stay where they are while it grows).
    std::vector<const std::string*> customs;
    // A replace over all lines may name every row: the table grows once, not twenty times.
    m_model.ReserveCustomNames(rows);
    // Only the rows done already gain names meanwhile: with none before, none is looked up.
    const bool hadNames = m_model.CustomNameCount() > 0;
    // 10000 rows are handled as 0 to 4095, 4096 to 8191 and 8192 to 9999. A failed expression ends
    // the loop after its chunk.
    for (size_t begin = 0; begin < rows && !result.RegexFailed; begin += kReplaceChunk) {
        const size_t end = std::min(rows, begin + kReplaceChunk);
        chunk.clear();
        computed.assign(end - begin, std::string());
        hasComputed.assign(end - begin, false);
        customs.assign(end - begin, nullptr);
        for (size_t i = begin; i < end; ++i) {
            const std::string* custom = hadNames ? m_model.CustomName(m_model.Path(i)) : nullptr;
            customs[i - begin] = custom;
            if (!custom) {
                computed[i - begin] = ComputedName(i);
                hasComputed[i - begin] = true;
            }
            // LineOf works on a copy, so `computed` keeps the full name for the comparison in
            // NameOfLine.
            chunk.push_back(LineOf(custom ? *custom : computed[i - begin]));
        }
        LineReplaceResult replaced =
            ReplaceTextLines(chunk, m_searchText, m_replaceText, m_textRegexOn, m_textMatchCaseOn);
        result.RegexFailed = replaced.Failed;
        // After a failure `replaced.Lines` is shorter than the chunk. If the line at index 10
        // fails, the results for indexes 0 to 9 are still stored.
        for (size_t j = 0; j < replaced.Lines.size(); ++j) {
            if (replaced.Lines[j] == chunk[j]) continue;
            const size_t row = begin + j;
            const std::string_view path = m_model.Path(row);
            const std::string* custom = customs[j];
            // Copied before StoreName, which may change or remove the very entry `custom` points
            // to.
            Undone undone{std::string(path), custom ? std::optional<std::string>(*custom) : std::nullopt};
            // Rows with a hand-given name get their computed name only now, when their line has
            // changed and the comparison needs it.
            if (!hasComputed[j]) computed[j] = ComputedName(row);
            if (StoreName(row, NameOfLine(row, replaced.Lines[j], computed[j]), custom)) {
                m_textReplaceUndo.push_back(std::move(undone));
                result.MemoChanged = true;
            }
        }
    }
    Refreshed(result.MemoChanged);
    return result;
}

ReplaceResult TextModeEditor::Replace() {
    const ReplaceResult result = ReplaceInLines();
    // Set whatever the result was, even when no line changed.
    m_cancelReplaceEnabled = true;
    return result;
}

ReplaceResult TextModeEditor::UndoReplace() {
    // Emptying the search text is what turns the following ReplaceInLines into a restore, so it
    // must come first.
    m_searchText.clear();
    m_replaceText.clear();
    const ReplaceResult result = ReplaceInLines();
    m_cancelReplaceEnabled = false;
    return result;
}

} // namespace norvanta
