// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Text mode page.

#include "app/pages/option_page.h"
#include "app/pages/text_lines_view.h"

class QComboBox;
class QToolButton;

namespace norvanta {

// The text page's index among the option pages.
inline constexpr int kTextModePageIndex = 6;

// Page "文本模式": every new name as a line of Memo1, with find and replace over the lines.
// The text mode's editor lives in the core; this page shows its lines and its state.
class TextModePage : public OptionPage {
    Q_OBJECT
public:
    explicit TextModePage(QTabWidget* pages);

    // A reset keeps the lines: they are the names, not an option.
    void Reset(const Profile& defaults) override;
    void SetKeyedTexts(const LanguageTable& language) override;
    void ConnectLayout() override;

    // Where the lines come from and where the user's edits go.
    void SetLineSource(TextLinesModel::Source source);
    // The lines are drawn anew from the source (their number too).
    void ShowLines();
    // Every line, one a line (for a copy of them all, and for tests).
    QString Lines() const;
    void ClearLines();
    TextLinesView* LinesView() const { return m_memo1; }
    QString SearchText() const;
    QString ReplaceText() const;
    void ClearReplaceTexts();
    // The replace bar as the editor's state: the undo button, and the two switches with their
    // pictures.
    void ShowReplaceState(bool cancelEnabled, bool matchCase, bool regex);

signals:
    // The user changed the lines.
    void linesEdited();
    void textReplaceClicked();
    void cancelReplaceClicked();
    void matchCaseClicked();
    void regexClicked();

private:
    QComboBox* m_textReplace = nullptr;
    QComboBox* m_textReplaceTo = nullptr;
    QToolButton* m_replace = nullptr;
    QToolButton* m_cancelReplace = nullptr;
    QToolButton* m_matchCase = nullptr;
    QToolButton* m_regex = nullptr;
    TextLinesView* m_memo1 = nullptr;
};

} // namespace norvanta
