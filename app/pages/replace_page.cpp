// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/replace_page.h"

#include "app/pages/controls.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace norvanta {

ReplacePage::ReplacePage(QTabWidget* pages) : OptionPage(pages, "TabSheet2", "替换") {
    auto* g = new QGridLayout(this);
    m_matchCase = NamedCheck(this, "CheckBoxMatchCase", "区分大小写");
    m_regex = NamedCheck(this, "CheckBoxRegex", "正则表达式");
    m_replaceAll = NamedCheck(this, "CheckBoxReplaceAll", "替换所有");
    m_memoReplace = NamedMemo(this, "MemoReplace");
    m_memoReplaceTo = NamedMemo(this, "MemoReplaceTo");
    m_label28 = HintLabel(this, "Label28", "?");
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_matchCase);
    checks->addWidget(m_regex);
    checks->addWidget(m_replaceAll);
    checks->addStretch(1);
    checks->addWidget(m_label28);
    g->addLayout(checks, 0, 0, 1, 3);
    g->addWidget(m_memoReplace, 1, 0);
    auto* arrow = Named<QLabel>(this, "LabelReplaceArrow");
    arrow->setText(QStringLiteral("➤"));
    g->addWidget(arrow, 1, 1);
    g->addWidget(m_memoReplaceTo, 1, 2);
    // Matching case and replacing all start switched on. No connection exists yet, so setting them
    // reports nothing.
    m_matchCase->setChecked(true);
    m_replaceAll->setChecked(true);
}

void ReplacePage::SetKeyedTexts(const LanguageTable& language) {
    m_label28->setToolTip(ToQ(language.Lookup(texts::kOneItemPerLine)));
}

void ReplacePage::ConnectLayout() {
    for (QCheckBox* box : {m_matchCase, m_regex, m_replaceAll})
        connect(box, &QCheckBox::toggled, this, &OptionPage::changed);
    for (QPlainTextEdit* memo : {m_memoReplace, m_memoReplaceTo}) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            // The whole memo holds at most 255 characters.
            const QString text = memo->toPlainText();
            // The size counts UTF-16 units, line breaks included. A paste that brings the memo to
            // 300 keeps the first 255.
            if (text.size() > kReplaceMemoMaxLength) {
                // Without the blocker, setPlainText would emit textChanged and enter this handler
                // again, reporting the edit twice.
                QSignalBlocker block(memo);
                memo->setPlainText(text.left(kReplaceMemoMaxLength));
                // setPlainText puts the cursor at the start, which would send further typing to
                // the front of the text.
                memo->moveCursor(QTextCursor::End);
            }
            emit changed();
        });
    }
}

// The old state is read before the tooltip is overwritten. After a message has been shown, a call
// with an empty one clears it and returns true.
bool ReplacePage::ShowProblem(const QString& message) {
    const bool wasShown = !m_memoReplace->toolTip().isEmpty();
    m_memoReplace->setToolTip(message);
    return wasShown;
}

} // namespace norvanta
