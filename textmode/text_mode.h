#pragma once

#include "filelist/file_list.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// File names on Linux may hold line breaks, which would split one row's line in two and shift
// every later line onto the wrong row. The lines show them as these symbols, and writing a line
// back turns the symbols into the breaks again, so an untouched line still gives the file's name.
inline constexpr std::string_view kLineFeedSymbol = "\u2424";       // ␤
inline constexpr std::string_view kCarriageReturnSymbol = "\u240D"; // ␍

// The lines of a memo text: split at "\r\n", "\n" or "\r". An empty last line does not count, so
// a final line break adds no line and "" has no lines; empty lines elsewhere count.
std::vector<std::string> SplitMemoLines(std::string_view text);
// The memo text of the lines, the inverse of SplitMemoLines: lines joined by "\n", with one more
// "\n" when the last line is empty.
std::string JoinMemoLines(const std::vector<std::string>& lines);

struct LineReplaceResult {
    std::vector<std::string> Lines;
    // The expression did not compile or a match failed: Lines holds only the lines finished
    // before that. Nothing is shown to the user for it.
    bool Failed = false;
};

// Find and replace over all lines; `search` must not be empty.
// Literal: every occurrence, left to right without overlap; without matchCase both texts are
// compared after Unicode upper-casing of each character.
// Regular expression (case-less unless matchCase): "$1" to "$6" in the replacement take the
// groups of the line's first match, then every match of the line is replaced by that text
// taken literally.
// Bytes that are not UTF-8 are kept and match only themselves.
LineReplaceResult ReplaceTextLines(const std::vector<std::string>& lines, std::string_view search,
                                   std::string_view replacement, bool regex, bool matchCase);

// What an editor call did to the memo.
struct ReplaceResult {
    // The lines changed: the window shows MemoText() (without calling ApplyNameEdits for it).
    bool MemoChanged = false;
    // The expression did not compile or failed on a line; the memo holds the lines done before.
    bool RegexFailed = false;
};

// The text mode: the new names of all rows as lines, written back into the file list's custom
// names on every change, with find and replace and a one-step undo of the last replace.
//
// The editor owns the lines; the window mirrors them in its text box. Protocol for the window:
// - a change the user makes in the box (typing, pasting), and the memo text of an imported
//   profile: call ApplyNameEdits with the box's whole text;
// - every other call that reports a change (a bool true or ReplaceResult::MemoChanged): put
//   MemoText() into the box with its change signal blocked, since the editor has already
//   written the custom names;
// - FileListListener::TextModeRefresh: RefillLines; TextModeClear: ClearLines.
// Everything runs on one thread.
class TextModeEditor {
public:
    using OptionsProvider = std::function<RenameOptions()>;

    // `options` gives a fresh snapshot of the option pages; it is read on each operation.
    // Computed names use the services of `context`.
    TextModeEditor(FileListModel& model, OptionsProvider options, NameContext context = {});

    // ---- The lines ----------------------------------------------------------------------------

    const std::vector<std::string>& Lines() const { return m_lines; }
    std::string MemoText() const { return JoinMemoLines(m_lines); }

    // ---- The text page ------------------------------------------------------------------------

    bool TextPageActive() const { return m_textPageActive; }
    // The window tells the editor whether the text page is the active option page.
    void SetTextPageActive(bool active) { m_textPageActive = active; }
    // The page became visible: it is active, the lines are refilled and CustomNamesInUse is
    // cleared. True when the lines changed.
    bool EnterTextPage();
    // Refills the lines from the rows while the text page is active; when they differ from
    // the current lines, they are written back as one text change. True when the lines changed.
    bool RefillLines();
    // The list was cleared: the memo becomes empty (there are no rows to write to). True when
    // the lines changed.
    bool ClearLines();

    // The whole text of the box changed: takes its lines and writes them into the custom names
    // of the first rows, then refreshes the list view. Nothing happens when there are no rows.
    void ApplyNameEdits(std::string_view memoText);

    // The new name the list view shows for a row: the custom name while the text page is active
    // or CustomNamesInUse is set (when the row has one), else the computed name.
    std::string ShownNewName(size_t row, const RenameOptions& options) const;

    // ---- Find and replace ---------------------------------------------------------------------

    const std::string& SearchText() const { return m_searchText; }
    void SetSearchText(std::string text) { m_searchText = std::move(text); }
    const std::string& ReplaceText() const { return m_replaceText; }
    void SetReplaceText(std::string text) { m_replaceText = std::move(text); }

    bool TextRegexOn() const { return m_textRegexOn; }
    bool TextMatchCaseOn() const { return m_textMatchCaseOn; }
    void SetTextRegexOn(bool on) { m_textRegexOn = on; }
    void SetTextMatchCaseOn(bool on) { m_textMatchCaseOn = on; }
    void ToggleRegex() { m_textRegexOn = !m_textRegexOn; }
    void ToggleMatchCase() { m_textMatchCaseOn = !m_textMatchCaseOn; }

    // Replaces over all lines with the search and replacement texts, keeping the lines before
    // it for undo; with an empty search text, the lines become those kept for undo instead.
    ReplaceResult ReplaceInLines();
    // ReplaceInLines, after which the replace can be undone.
    ReplaceResult Replace();
    // Both texts become empty, ReplaceInLines brings back the kept lines, then
    // the undo button is disabled.
    ReplaceResult UndoReplace();
    bool CancelReplaceEnabled() const { return m_cancelReplaceEnabled; }
    const std::vector<std::string>& TextReplaceUndo() const { return m_textReplaceUndo; }

private:
    // Sets the lines; when they differ, runs the text-changed step. True when they differed.
    bool SetLines(std::vector<std::string> lines, const RenameOptions& options);
    void WriteCustomNames(const RenameOptions& options);

    FileListModel& m_model;
    OptionsProvider m_options;
    NameContext m_context;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_textReplaceUndo;
    std::string m_searchText;
    std::string m_replaceText;
    bool m_textPageActive = false;
    bool m_textRegexOn = false;
    bool m_textMatchCaseOn = false;
    bool m_cancelReplaceEnabled = false;
};

} // namespace norvanta
