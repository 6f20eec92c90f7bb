// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/insert_page.h"

#include "app/pages/controls.h"
#include "config/input_history.h"
#include "config/language.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace norvanta {

InsertPage::InsertPage(QTabWidget* pages) : OptionPage(pages, "TabSheet3", "添加") {
    auto* g = new QGridLayout(this);
    auto* labelPrefix = NamedLabel(this, "LabelInsertPrefix", "前缀:");
    m_insertPrefix = NamedCombo(this, "ComboBoxInsertPrefix", true);
    auto* labelSuffix = NamedLabel(this, "LabelInsertSuffix", "后缀:");
    m_insertSuffix = NamedCombo(this, "ComboBoxInsertSuffix", true);
    auto* labelPosition = NamedLabel(this, "LabelInsertPosition", "位置:");
    m_insertPosition = NamedSpin(this, "SpinEditInsertPosition");
    m_insertFromRight = NamedCheck(this, "CheckBoxInsertFromRight", "从右往左");
    m_insertPositionText = NamedCombo(this, "ComboBoxInsertPositionText", true);
    auto* labelFind = NamedLabel(this, "LabelInsertFindText", "文本:");
    m_insertFindText = NamedCombo(this, "ComboBoxInsertFindText", true);
    m_insertDirection = NamedCombo(this, "ComboBoxInsertDirection", false);
    m_insertText = NamedCombo(this, "ComboBoxInsertText", true);
    g->addWidget(labelPrefix, 0, 0);
    g->addWidget(m_insertPrefix, 0, 1, 1, 3);
    g->addWidget(labelSuffix, 1, 0);
    g->addWidget(m_insertSuffix, 1, 1, 1, 3);
    g->addWidget(labelPosition, 2, 0);
    g->addWidget(m_insertPosition, 2, 1);
    g->addWidget(m_insertFromRight, 2, 2);
    g->addWidget(m_insertPositionText, 2, 3);
    g->addWidget(labelFind, 3, 0);
    g->addWidget(m_insertFindText, 3, 1);
    g->addWidget(m_insertDirection, 3, 2);
    g->addWidget(m_insertText, 3, 3);
    // Columns 1 and 3 share the spare width equally; the labels and column 2 keep their size.
    g->setColumnStretch(3, 1);
    g->setColumnStretch(1, 1);
}

void InsertPage::FillItems(const LanguageTable& language, const TagDescriptionList& tags, bool pictureTool) {
    // Kept for TagBoxPicked, which turns a chosen description into its tag by this list, so
    // FillItems has to come before the first pick.
    m_tags = tags;
    const TextLookup lookup = language.AsTextLookup();
    for (const auto& item : InsertDirectionItems(lookup))
        m_insertDirection->addItem(ToQ(item));
    m_insertDirection->setCurrentIndex(1);
    // The object name given in the constructor is the key to the built-in entries, so renaming a
    // box there changes what is looked up. m_insertFindText gets no entries here and no tag
    // handling in ConnectLayout.
    for (QComboBox* box : {m_insertPrefix, m_insertSuffix, m_insertPositionText, m_insertText})
        for (const auto& item : BuiltInHistoryItems(ToStd(box->objectName()), lookup, pictureTool))
            box->addItem(ToQ(item));
}

void InsertPage::ConnectLayout() {
    connect(m_insertFromRight, &QCheckBox::toggled, this, &OptionPage::changed);
    connect(m_insertPosition, &QSpinBox::textChanged, this, &OptionPage::changed);
    for (QComboBox* box :
         {m_insertPrefix, m_insertSuffix, m_insertPositionText, m_insertText, m_insertFindText})
        connect(box, &QComboBox::currentTextChanged, this, &OptionPage::changed);
    connect(m_insertDirection, &QComboBox::currentIndexChanged, this, &OptionPage::changed);
    // Choosing a description from a tag box's list shows the bare tag.
    for (QComboBox* box : {m_insertPrefix, m_insertSuffix, m_insertPositionText, m_insertText})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int index) {
            // -1 means no entry is selected, so nothing was picked.
            if (index < 0) return;
            TagBoxPicked(box);
            // TagBoxPicked swaps the text with signals blocked, so this is what tells listeners of
            // the bare tag.
            emit changed();
        });
}

void InsertPage::SetRanges() {
    m_insertPosition->setRange(0, 255);
    // A fresh spin box shows no text until its value changes once.
    QSignalBlocker block(m_insertPosition);
    // Ends at 0 after a real change to 1; the blocker keeps both steps from reaching changed, even
    // if ConnectLayout ran before.
    m_insertPosition->setValue(1);
    m_insertPosition->setValue(0);
}

void InsertPage::TagBoxPicked(QComboBox* box) {
    const std::string text = ToStd(box->currentText());
    const std::string tag = TagFromDescription(m_tags, text);
    // The text came back unchanged, so there is nothing to swap and the selection stays as it is.
    if (tag == text) return;
    // Without the blocker, clearing and refilling the box would emit changed for an empty text and
    // then for the tag.
    QSignalBlocker block(box);
    // This empties the line too, so the tag has to be set after it. With no entry selected,
    // picking the same one again counts as a change of index and is converted again.
    box->setCurrentIndex(-1);
    box->setEditText(ToQ(tag));
}

} // namespace norvanta
