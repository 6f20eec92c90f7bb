// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/whole_page.h"

#include "app/pages/controls.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace norvanta {

// Lays out the filter, the file name group and the extension group, and reports edits by two
// signals: changed for the naming options and filterChanged for the filter box. In both naming
// groups the radio buttons compete with an edit box, and eventFilter unticks them when that box
// takes the focus. ConnectLayout installs that filter and makes the connections, so until it has
// run the page reports nothing and the radios stay ticked.
WholePage::WholePage(QTabWidget* pages) : OptionPage(pages, "TabSheet1", "整体") {
    auto* pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(6, 4, 6, 4);
    auto* group3 = Named<QGroupBox>(this, "GroupBox3");
    group3->setTitle(U("过滤"));
    {
        auto* l = new QHBoxLayout(group3);
        l->setContentsMargins(6, 2, 6, 2);
        m_filter = NamedCombo(group3, "ComboBoxFilter", true);
        m_label25 = HintLabel(group3, "Label25", "?");
        l->addWidget(m_filter, 1);
        l->addWidget(m_label25);
    }
    auto* group1 = Named<QGroupBox>(this, "GroupBox1");
    group1->setTitle(U("文件名"));
    {
        auto* g = new QGridLayout(group1);
        // Qt makes radio buttons with the same parent exclude each other, so group1 here and
        // group2 below keep the two choices independent.
        m_radioUppercase = NamedRadio(group1, "RadioUppercase", "全部大写");
        m_radioLowercase = NamedRadio(group1, "RadioLowercase", "全部小写");
        m_radioFirstUppercase = NamedRadio(group1, "RadioFirstUppercase", "首字母大写");
        m_radioRandomNumber = NamedRadio(group1, "RadioRandomNumber", "随机数");
        m_radioIncreaseNumber = NamedRadio(group1, "RadioIncreaseNumber", "数字递增");
        auto* labelFileName = NamedLabel(group1, "LabelFileName", "改为：");
        m_fileName = NamedCombo(group1, "ComboBoxFileName", true, kNameMaxLength);
        m_radioNoChange1 = NamedRadio(group1, "RadioNoChange1", "保持不变");
        auto* labelTransform = NamedLabel(group1, "LabelTransform", "转换：");
        m_transform = NamedCombo(group1, "ComboBoxTransform", false);
        g->addWidget(m_radioUppercase, 0, 0);
        g->addWidget(m_radioLowercase, 0, 1);
        g->addWidget(m_radioFirstUppercase, 0, 2);
        g->addWidget(m_radioRandomNumber, 1, 0);
        g->addWidget(m_radioIncreaseNumber, 1, 1);
        g->addWidget(m_radioNoChange1, 1, 2);
        g->addWidget(labelFileName, 2, 0);
        g->addWidget(m_fileName, 2, 1, 1, 2);
        g->addWidget(labelTransform, 3, 0);
        g->addWidget(m_transform, 3, 1, 1, 2);
    }
    auto* group2 = Named<QGroupBox>(this, "GroupBox2");
    group2->setTitle(U("扩展名"));
    {
        auto* g = new QGridLayout(group2);
        g->setContentsMargins(6, 2, 6, 2);
        g->setVerticalSpacing(2);
        m_radioUppercaseExt = NamedRadio(group2, "RadioUppercaseExt", "全部大写");
        m_radioLowercaseExt = NamedRadio(group2, "RadioLowercaseExt", "全部小写");
        auto* labelExt = NamedLabel(group2, "LabelExtName", "改为：");
        m_extName = NamedCombo(group2, "ComboBoxExtName", true, kExtNameMaxLength);
        m_radioNoChange2 = NamedRadio(group2, "RadioNoChange2", "保持不变");
        m_radioDeleteExt = NamedRadio(group2, "RadioDeleteExt", "删除");
        g->addWidget(m_radioUppercaseExt, 0, 0);
        g->addWidget(m_radioLowercaseExt, 0, 1);
        g->addWidget(m_radioNoChange2, 1, 0);
        g->addWidget(m_radioDeleteExt, 1, 1);
        g->addWidget(labelExt, 2, 0);
        g->addWidget(m_extName, 2, 1);
    }
    // Added to the page after group1, so despite its name this column comes second, to the right
    // of the file name group in a left-to-right layout.
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(2);
    leftColumn->addWidget(group3);
    leftColumn->addWidget(group2);
    // Stretch 3 to 2: of 500 spare pixels the file name group gets about 300 and the other column
    // 200.
    pageLayout->addWidget(group1, 3);
    pageLayout->addLayout(leftColumn, 2);
}

// The tags and the picture flag are not needed here. Extensions are added as they are, while the
// transform names are taken from the language table.
void WholePage::FillItems(const LanguageTable& language, const TagDescriptionList&, bool) {
    for (const auto& item : ExtNameItems())
        m_extName->addItem(ToQ(item));
    for (const auto& item : TransformItems(language.AsTextLookup()))
        m_transform->addItem(ToQ(item));
    // Puts the choice on the first entry, whatever was chosen before the call.
    m_transform->setCurrentIndex(0);
}

void WholePage::SetKeyedTexts(const LanguageTable& language) {
    m_label25->setToolTip(ToQ(language.Lookup(texts::kSupportRegular)));
}

// toggled is sent for unticking too: moving the choice from RadioUppercase to RadioLowercase emits
// changed twice, once for each button, so receivers must cope with repeats.
void WholePage::ConnectLayout() {
    // "保持不变" is what unticking the others leaves; only a choice changes the names.
    for (QRadioButton* radio :
         {m_radioUppercase, m_radioLowercase, m_radioFirstUppercase, m_radioRandomNumber,
          m_radioIncreaseNumber, m_radioUppercaseExt, m_radioLowercaseExt, m_radioDeleteExt})
        connect(radio, &QRadioButton::toggled, this, &OptionPage::changed);
    for (QComboBox* box : {m_fileName, m_extName}) {
        connect(box, &QComboBox::currentTextChanged, this, &OptionPage::changed);
        box->installEventFilter(this);
        // The focus event can be delivered to the combo box or to the line edit inside it, so both
        // are watched; a box that is not editable has no line edit.
        if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
    }
    connect(m_transform, &QComboBox::currentIndexChanged, this, &OptionPage::changed);
    // The filter decides which rows are shown, not how they are named, so it has a signal of its
    // own.
    connect(m_filter, &QComboBox::currentTextChanged, this, &WholePage::filterChanged);
}

QString WholePage::FilterText() const {
    return m_filter->currentText();
}

bool WholePage::eventFilter(QObject* watched, QEvent* event) {
    // Focus alone triggers the unticking below, before a single letter is typed.
    if (event->type() != QEvent::FocusIn) return OptionPage::eventFilter(watched, event);
    // Typing a name or an extension replaces the choice of its group.
    auto* box = qobject_cast<QComboBox*>(watched);
    // When the line edit was the one watched, its parent leads back to the combo box. Anything
    // else leaves box null, which matches neither group.
    if (!box && watched->parent()) box = qobject_cast<QComboBox*>(watched->parent());
    if (box == m_fileName) {
        // RadioNoChange1 is in the list as well, so the group ends with no tick at all. Qt does
        // not let setChecked(false) clear the ticked button of an exclusive group, hence the
        // helper.
        for (QRadioButton* radio : {m_radioUppercase, m_radioLowercase, m_radioFirstUppercase,
                                    m_radioRandomNumber, m_radioIncreaseNumber, m_radioNoChange1})
            UncheckRadio(radio);
        // RadioNoChange1 is not connected to changed, so if it was the ticked one, this is the
        // only report of the switch to the typed name.
        emit changed();
    } else if (box == m_extName) {
        for (QRadioButton* radio :
             {m_radioUppercaseExt, m_radioLowercaseExt, m_radioNoChange2, m_radioDeleteExt})
            UncheckRadio(radio);
        // Needed for RadioNoChange2 in the same way. The file name group keeps its choice: with
        // RadioLowercase ticked, entering the extension box clears only the extension radios.
        emit changed();
    }
    // The focus event is not swallowed here, so the box can still take the focus as usual.
    return OptionPage::eventFilter(watched, event);
}

} // namespace norvanta
