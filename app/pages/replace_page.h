// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Replace option page.

#include "app/pages/option_page.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace norvanta {

// Page "替换": find and replace, one item per line.
class ReplacePage : public OptionPage {
    Q_OBJECT
public:
    explicit ReplacePage(QTabWidget* pages);

    void SetKeyedTexts(const LanguageTable& language) override;
    void ConnectLayout() override;

    // Shows an option problem on the find box (empty: none); true when one was shown before.
    bool ShowProblem(const QString& message);

private:
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_regex = nullptr;
    QCheckBox* m_replaceAll = nullptr;
    QPlainTextEdit* m_memoReplace = nullptr;
    QPlainTextEdit* m_memoReplaceTo = nullptr;
    QLabel* m_label28 = nullptr;
};

} // namespace norvanta
