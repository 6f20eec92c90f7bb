// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/delete_page.h"

#include "app/pages/controls.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace norvanta {

// Only builds and places the controls. FillItems adds the entries of the direction box, SetRanges
// the limits of the spin boxes, and ConnectLayout the signals; each widget is a child of the page,
// which deletes it.
DeletePage::DeletePage(QTabWidget* pages) : OptionPage(pages, "TabSheet4", "删除") {
    auto* g = new QGridLayout(this);
    auto* labelText = NamedLabel(this, "LabelDeleteText", "文本:");
    m_deleteText = NamedCombo(this, "ComboBoxDeleteText", true);
    auto* labelPosition = NamedLabel(this, "LabelDeletePosition", "位置:");
    m_deletePosition = NamedSpin(this, "SpinEditDeletePosition");
    m_deletePositionNum = NamedSpin(this, "SpinEditDeletePositionNum");
    auto* labelPositionNum = NamedLabel(this, "LabelDeletePositionNum", "个字符");
    m_deleteFromRight = NamedCheck(this, "CheckBoxDeleteFromRight", "从右往左");
    auto* labelFind = NamedLabel(this, "LabelDeleteFindText", "文本:");
    m_deleteFindText = NamedCombo(this, "ComboBoxDeleteFindText", true);
    m_deleteDirection = NamedCombo(this, "ComboBoxDeleteDirection", false);
    m_deleteTextNum = NamedSpin(this, "SpinEditDeleteTextNum");
    auto* labelTextNum = NamedLabel(this, "LabelDeleteTextNum", "个字符");
    m_deleteBlank = NamedCheck(this, "CheckBoxDeleteBlank", "空格");
    m_deleteNumber = NamedCheck(this, "CheckBoxDeleteNumber", "数字");
    m_deleteLowercase = NamedCheck(this, "CheckBoxDeleteLowercase", "小写字母");
    m_deleteUppercase = NamedCheck(this, "CheckBoxDeleteUppercase", "大写字母");
    m_deleteSymbol = NamedCheck(this, "CheckBoxDeleteSymbol", "特殊字符");
    m_includeSelf = NamedCheck(this, "CheckBoxIncludeSelf", "包括关键词本身");
    m_deleteChinese = NamedCheck(this, "CheckBoxDeleteChinese", "中文");
    g->addWidget(labelText, 0, 0);
    g->addWidget(m_deleteText, 0, 1, 1, 4);
    g->addWidget(labelPosition, 1, 0);
    g->addWidget(m_deletePosition, 1, 1);
    g->addWidget(m_deletePositionNum, 1, 2);
    g->addWidget(labelPositionNum, 1, 3);
    g->addWidget(m_deleteFromRight, 1, 4);
    g->addWidget(labelFind, 2, 0);
    g->addWidget(m_deleteFindText, 2, 1);
    g->addWidget(m_deleteDirection, 2, 2);
    g->addWidget(m_deleteTextNum, 2, 3);
    g->addWidget(labelTextNum, 2, 4);
    g->addWidget(m_includeSelf, 2, 5);
    auto* classes = new QHBoxLayout;
    for (QCheckBox* box : {m_deleteBlank, m_deleteNumber, m_deleteLowercase, m_deleteUppercase,
                           m_deleteChinese, m_deleteSymbol})
        classes->addWidget(box);
    classes->addStretch(1);
    // The row spans all 6 columns, 0 to 5, so the boxes are not tied one by one to the columns of
    // the rows above.
    g->addLayout(classes, 3, 0, 1, 6);
    g->setColumnStretch(1, 1);
}

void DeletePage::FillItems(const LanguageTable& language, const TagDescriptionList&, bool) {
    m_includeSelf->setText(ToQ(language.Lookup(texts::kIncludeSelf)));
    // Items are appended with no clear before, so a second call would list the directions twice.
    for (const auto& item : DeleteDirectionItems(language.AsTextLookup()))
        m_deleteDirection->addItem(ToQ(item));
    // The second entry is preselected. Adding the first moved the index from -1 to 0 and this
    // moves it to 1, so with ConnectLayout already called both steps would emit changed.
    m_deleteDirection->setCurrentIndex(1);
}

// Call it once: a second call would connect everything twice and emit changed twice for one edit.
void DeletePage::ConnectLayout() {
    for (QCheckBox* box : {m_deleteFromRight, m_deleteBlank, m_deleteNumber, m_deleteLowercase,
                           m_deleteUppercase, m_deleteSymbol, m_deleteChinese, m_includeSelf})
        connect(box, &QCheckBox::toggled, this, &OptionPage::changed);
    for (QSpinBox* spin : {m_deletePosition, m_deletePositionNum, m_deleteTextNum})
        connect(spin, &QSpinBox::textChanged, this, &OptionPage::changed);
    for (QComboBox* box : {m_deleteText, m_deleteFindText})
        connect(box, &QComboBox::currentTextChanged, this, &OptionPage::changed);
    // The direction goes through its own slot, which sets the state of the count box before it
    // emits changed.
    connect(m_deleteDirection, &QComboBox::currentIndexChanged, this,
            &DeletePage::ComboBoxDeleteDirectionChange);
}

void DeletePage::SetRanges() {
    for (QSpinBox* spin : {m_deletePosition, m_deletePositionNum, m_deleteTextNum}) {
        spin->setRange(0, 255);
        // A fresh spin box shows no text until its value changes once.
        QSignalBlocker block(spin);
        // Setting 0 on a box already at 0 is no change, so it goes 0, 1, 0, unheard behind the
        // blocker. Whatever value a box had is lost, so saved values belong after this call.
        spin->setValue(1);
        spin->setValue(0);
    }
}

void DeletePage::ComboBoxDeleteDirectionChange() {
    // Entries 0 and 1 use the count; from entry 2 on it is greyed out. An index of -1, with
    // nothing chosen, also leaves it enabled.
    m_deleteTextNum->setEnabled(m_deleteDirection->currentIndex() < 2);
    emit changed();
}

} // namespace norvanta
