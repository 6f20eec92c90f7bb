// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Page "脚本": the script rule's editor (Memo2), its examples and recent scripts, and the
// script's problem under it. The main window wires it like the other option pages.

#include "app/pages/option_page.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace norvanta {

class SettingsFile;

// A code editor: fixed-width font, line numbers in a margin, Tab indents the line or the selected
// lines and Shift+Tab takes one indent back, Enter keeps the line's indent, Ctrl+Tab leaves.
class ScriptEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget* parent);

    int LineNumberWidth() const;
    // Marks the line (1-based; 0: none) as the one in error.
    void MarkLine(int line);

signals:
    void leftEditor();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class LineNumberArea;
    void PaintLineNumbers(QPaintEvent* event);
    void UpdateMargin();
    // Indents (or takes one indent from) every line the selection touches, as one edit.
    void IndentLines(bool back);

    QWidget* m_lineNumbers = nullptr;
    int m_markedLine = 0;
};

class ScriptPage : public OptionPage {
    Q_OBJECT
public:
    explicit ScriptPage(QTabWidget* pages);

    // A reset keeps the script.
    void Reset(const Profile& defaults) override;
    void SetKeyedTexts(const LanguageTable& language) override;
    void ConnectLayout() override;
    void ClearScript();

    // The recent scripts of the input history.
    void LoadHistory(const SettingsFile& settings);
    void SaveHistory(SettingsFile& settings, int recordsCount) const;

    // The first row the script fails, as the plan found it (empty: none); shown when the script
    // itself compiles.
    void ShowRowProblem(const QString& text, int line);
    QString ProblemText() const;

private:
    void ScriptChanged();
    void ShowProblem();
    void FillExamples();
    void InsertExample(int index);

    ScriptEditor* m_memo2 = nullptr;
    QComboBox* m_examples = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_problem = nullptr;
    // The page's texts in the interface language, kept: the page outlives no language table, but
    // it fills its list again when the editor loses the focus, also while the window closes.
    std::string m_insertExampleText;
    std::string m_recentItemText;
    std::string m_problemOnLineText;
    std::vector<std::string> m_exampleTitles;
    std::vector<std::string> m_recent;
    QString m_compileProblem;
    int m_compileLine = 0;
    QString m_rowProblem;
    int m_rowLine = 0;
};

} // namespace norvanta
