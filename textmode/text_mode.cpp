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
            out += name[i++];
        }
    }
    name = std::move(out);
}

// ---- Case-less literal search -------------------------------------------------------------------

// The C library's Unicode tables, independent of the process locale; null when the system
// lacks a UTF-8 locale, and then only ASCII letters are upper-cased.
locale_t Utf8Locale() {
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t{})) return l;
        }
        return locale_t{};
    }();
    return locale;
}

char32_t UpperChar(char32_t c) {
    if (c < 0x80) return c >= U'a' && c <= U'z' ? c - 32 : c;
    const locale_t locale = Utf8Locale();
    if (!locale) return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

// Characters of a text as comparison keys with their byte offsets (one more offset at the end).
// A byte that is not UTF-8 gets a key above the Unicode range, so it equals only itself.
struct KeyedText {
    std::vector<char32_t> Keys;
    std::vector<size_t> Offsets;
};

void BuildKeys(std::string_view text, bool upper, KeyedText& out) {
    out.Keys.clear();
    out.Offsets.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length = 1;
        const char32_t c = utf8::Decode(text, pos, &length);
        if (length == 0) length = 1;
        char32_t key;
        if (c == utf8::kInvalid) {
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
        out.append(line, copyFrom, scratch.Offsets[i] - copyFrom);
        out += replacement;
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

int Match(const pcre2_code* code, std::string_view subject, size_t start, uint32_t options,
          pcre2_match_data* data) {
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, options,
                       data, RegexLimits());
}

// Replaces every match of the line; the first match is already in `data`. Empty matches advance
// as Perl does: retry non-empty at the same place, else step over one character.
std::optional<std::string> ReplaceMatches(const pcre2_code* code, std::string_view line, int firstResult,
                                          std::string_view replacement, pcre2_match_data* data) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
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
        if (start < copyFrom || end < start || end > line.size()) return std::nullopt;
        out.append(line, copyFrom, start - copyFrom);
        out += text;
        copyFrom = end;

        size_t from = end;
        uint32_t options = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        int rc;
        while (true) {
            rc = Match(code, line, from, options, data);
            if (rc != PCRE2_ERROR_NOMATCH) break;
            if (options == 0 || from >= line.size()) break;
            from += utf8::CharLength(line, from);
            options = 0;
        }
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return std::nullopt;
    }
    out.append(line, copyFrom);
    return out;
}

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
    while (start < text.size()) {
        const size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            put(text.substr(start));
            break;
        }
        put(text.substr(start, brk - start));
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
    size_t size = lines.size() + 1;
    for (const std::string& line : lines)
        size += line.size();
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    if (!lines.empty() && lines.back().empty()) text += '\n';
    return text;
}

LineReplaceResult ReplaceTextLines(const std::vector<std::string>& lines, std::string_view search,
                                   std::string_view replacement, bool regex, bool matchCase) {
    if (search.empty()) return {lines, false};
    if (regex) return ReplaceRegex(lines, search, replacement, matchCase);

    LineReplaceResult result;
    result.Lines.reserve(lines.size());
    const bool upper = !matchCase;
    KeyedText searchKeys;
    BuildKeys(search, upper, searchKeys);
    KeyedText scratch;
    for (const std::string& line : lines)
        result.Lines.push_back(ReplaceLiteral(line, searchKeys, replacement, upper, scratch));
    return result;
}

// ---- TextModeEditor -----------------------------------------------------------------------------

TextModeEditor::TextModeEditor(FileListModel& model, OptionsProvider options, NameContext context)
    : m_model(model), m_options(std::move(options)), m_context(std::move(context)) {}

bool TextModeEditor::EnterTextPage() {
    m_textPageActive = true;
    const bool changed = RefillLines();
    m_model.SetCustomNamesInUse(false);
    return changed;
}

bool TextModeEditor::RefillLines() {
    if (!m_textPageActive) return false;
    const RenameOptions options = m_options();
    const bool ignoreExt = options.IgnoreExt;
    const size_t rows = m_model.RowCount();
    std::vector<std::string> lines;
    lines.reserve(rows);
    const RowNameFunction newName = ListNewNames(m_model, options, m_context);
    std::string path;
    for (size_t i = 0; i < rows; ++i) {
        path.assign(m_model.Path(i));
        std::string name = newName(i, path, m_model.IsChecked(i));
        if (ignoreExt && !name.empty()) name.resize(name.size() - SplitFileName(name).Ext.size());
        if (HasLineBreak(name)) name = ShowLineBreaks(name);
        lines.push_back(std::move(name));
    }
    return SetLines(std::move(lines), options);
}

bool TextModeEditor::ClearLines() {
    if (m_lines.empty()) return false;
    m_lines.clear();
    // With no lines the text-changed step writes nothing; it only refreshes the view.
    if (m_model.RowCount() > 0) m_model.UpdateListViewCount();
    return true;
}

void TextModeEditor::ApplyNameEdits(std::string_view memoText) {
    SplitMemoLinesInto(memoText, m_lines);
    WriteCustomNames(m_options());
}

std::string TextModeEditor::ShownNewName(size_t row, const RenameOptions& options) const {
    const bool customNames = m_textPageActive || m_model.CustomNamesInUse();
    return ListNewNames(m_model, options, m_context, customNames)(row, std::string(m_model.Path(row)),
                                                                  m_model.IsChecked(row));
}

ReplaceResult TextModeEditor::ReplaceInLines() {
    const RenameOptions options = m_options();
    ReplaceResult result;
    if (m_searchText.empty()) {
        result.MemoChanged = SetLines(m_textReplaceUndo, options);
        return result;
    }
    m_textReplaceUndo = m_lines;
    LineReplaceResult replaced =
        ReplaceTextLines(m_lines, m_searchText, m_replaceText, m_textRegexOn, m_textMatchCaseOn);
    result.RegexFailed = replaced.Failed;
    // The memo is emptied and then given the new lines: two text changes.
    const bool emptied = SetLines({}, options);
    const bool filled = SetLines(std::move(replaced.Lines), options);
    result.MemoChanged = emptied || filled;
    return result;
}

ReplaceResult TextModeEditor::Replace() {
    const ReplaceResult result = ReplaceInLines();
    m_cancelReplaceEnabled = true;
    return result;
}

ReplaceResult TextModeEditor::UndoReplace() {
    m_searchText.clear();
    m_replaceText.clear();
    const ReplaceResult result = ReplaceInLines();
    m_cancelReplaceEnabled = false;
    return result;
}

bool TextModeEditor::SetLines(std::vector<std::string> lines, const RenameOptions& options) {
    if (lines == m_lines) return false;
    m_lines = std::move(lines);
    WriteCustomNames(options);
    return true;
}

void TextModeEditor::WriteCustomNames(const RenameOptions& options) {
    const size_t rows = m_model.RowCount();
    if (rows == 0) return;
    const size_t count = std::min(rows, m_lines.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string_view path = m_model.Path(i);
        const std::string_view ext = options.IgnoreExt ? SplitFileName(path).Ext : std::string_view{};
        // One allocation per row in the common case: the name moves into the table.
        std::string name;
        name.reserve(m_lines[i].size() + ext.size());
        name += m_lines[i];
        RestoreLineBreaks(name);
        name += ext;
        if (name.find_first_of(kInvalidFileNameChars) != std::string::npos)
            name = ReplaceForbiddenFileNameChars(std::move(name), path, m_context);
        m_model.SetCustomName(path, std::move(name));
    }
    m_model.UpdateListViewCount();
}

} // namespace norvanta
