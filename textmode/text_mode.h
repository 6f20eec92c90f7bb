// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text mode: the new names of all rows as lines, with find and replace over them.

#include "filelist/file_list.h"
#include "filelist/row_names.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstddef>
#include <functional>
#include <optional>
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

// What an editor call did to the lines.
struct ReplaceResult {
    // Some lines changed (and with them the rows' hand-given names): the view draws them again.
    bool MemoChanged = false;
    // The expression did not compile or failed on a line; the lines from there on are as they were.
    bool RegexFailed = false;
};

// The text mode: the new names of all rows as lines, one line a row, with find and replace and a
// one-step undo of the last replace.
//
// The lines are not held: line i is drawn from row i when it is asked for, its hand-given name
// where it has one, else its computed name (as it was when the lines were last filled). Editing a
// line gives the row a hand-given name, unless the line is the computed name again, which drops
// it; so the hand-given names are the lines the user changed, and nothing else. A million rows
// cost no more than the ones on the screen.
//
// Protocol for the window: it shows LineCount() lines, each as Line(i), and passes each line the
// user changes to SetLine (a pasted block to SetLines); an imported profile's memo text goes to
// ApplyNameEdits. A call that reports a change (a bool true or ReplaceResult::MemoChanged): draw
// the lines again. FileListListener::TextModeRefresh: RefillLines; TextModeClear: ClearLines.
// Everything runs on one thread.
class TextModeEditor {
public:
    using OptionsProvider = std::function<RenameOptions()>;

    // `options` gives a fresh snapshot of the option pages; it is read on each operation.
    // Computed names use the services of `context`.
    TextModeEditor(FileListModel& model, OptionsProvider options, NameContext context = {});

    // The services (and the random names) the computed names use from the next fill on.
    void SetNameContext(NameContext context) { m_context = std::move(context); }

    // ---- The lines ----------------------------------------------------------------------------

    // One line for each row while the lines are filled (the text page is active), else none.
    size_t LineCount() const;
    // The row's name as a line: without its extension when "忽略扩展名" is checked, line breaks
    // shown as symbols.
    std::string Line(size_t row) const;
    // Every line, for a copy of all of them (and for tests).
    std::vector<std::string> Lines() const;
    std::string MemoText() const { return JoinMemoLines(Lines()); }

    // The user changed line `row`: the row's hand-given name follows it. True when it changed.
    bool SetLine(size_t row, std::string_view line);
    // Lines from `row` on (a pasted block); lines past the last row are ignored. True when one
    // changed.
    bool SetLines(size_t row, const std::vector<std::string>& lines);

    // ---- The text page ------------------------------------------------------------------------

    bool TextPageActive() const { return m_textPageActive; }
    // The window tells the editor whether the text page is the active option page. Leaving it
    // lets the lines go, and the undo of the last replace with them.
    void SetTextPageActive(bool active);
    // The page became visible: it is active, the lines are filled and CustomNamesInUse is
    // cleared. True (the lines are drawn anew).
    bool EnterTextPage();
    // Fills the lines from the rows (and the options as they are now) while the text page is
    // active. True when there are lines to draw again.
    bool RefillLines();
    // The list was cleared: no rows, so no lines. True when there were lines.
    bool ClearLines();

    // A whole memo text (an imported profile's): its lines go to the first rows, as SetLines.
    // Nothing happens when there are no rows.
    void ApplyNameEdits(std::string_view memoText);

    // The memo text a profile keeps: every line while hand-given names are in force (so that
    // the profile gives the rows the names the run would), else nothing: a profile carries rules.
    std::string ProfileText();

    // The new name the list view shows for a row: its hand-given name, else the computed one.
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

    // Replaces over all lines with the search and replacement texts, keeping what the changed
    // rows had before for undo; with an empty search text, the kept names come back instead.
    ReplaceResult ReplaceInLines();
    // ReplaceInLines, after which the replace can be undone.
    ReplaceResult Replace();
    // Both texts become empty, ReplaceInLines brings back the kept names, then the undo button
    // is disabled.
    ReplaceResult UndoReplace();
    bool CancelReplaceEnabled() const { return m_cancelReplaceEnabled; }
    // How many rows the undo of the last replace would give back their names.
    size_t TextReplaceUndoCount() const { return m_textReplaceUndo.size(); }

private:
    struct Undone {
        std::string Path;
        std::optional<std::string> CustomName;
    };
    // The row's hand-given name for the line; nothing when the line is the computed name.
    std::optional<std::string> NameOfLine(size_t row, std::string_view line) const;
    std::optional<std::string> NameOfLine(size_t row, std::string_view line,
                                          const std::string& computed) const;
    // A name as its line shows it.
    std::string LineOf(std::string name) const;
    bool StoreName(size_t row, std::optional<std::string> name);
    // The same when the row's entry (`custom`, or none) was looked up already.
    bool StoreName(size_t row, std::optional<std::string> name, const std::string* custom);
    std::string ComputedName(size_t row) const;
    void Refreshed(bool changed);
    // Runs `work` with the lines filled, filling them for it alone when the page is not active.
    template <class Work> void WithLines(Work&& work);

    FileListModel& m_model;
    OptionsProvider m_options;
    NameContext m_context;
    // The computed names while the lines are filled, with the options they were filled under.
    RowNameFunction m_computed;
    bool m_ignoreExt = true;
    std::vector<Undone> m_textReplaceUndo;
    std::string m_searchText;
    std::string m_replaceText;
    bool m_textPageActive = false;
    bool m_textRegexOn = false;
    bool m_textMatchCaseOn = false;
    bool m_cancelReplaceEnabled = false;
};

} // namespace norvanta
