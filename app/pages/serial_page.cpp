// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/serial_page.h"

#include "app/pages/controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace norvanta {

SerialPage::SerialPage(QTabWidget* pages) : OptionPage(pages, "TabSheet5", "序号") {
    auto* g = new QGridLayout(this);
    m_serialNumber = NamedCheck(this, "CheckBoxSerialNumber", "序号");
    auto* labelStart = NamedLabel(this, "LabelStartNumber", "起始值：");
    m_startNumber = NamedSpin(this, "SpinEditStartNumber");
    auto* labelStep = NamedLabel(this, "LabelIncreaNumber", "增量：");
    m_increaNumber = NamedSpin(this, "SpinEditIncreaNumber");
    auto* labelWidth = NamedLabel(this, "LabelNumberLength", "位数：");
    m_numberLength = NamedSpin(this, "SpinEditNumberLength");
    m_restartCounter = NamedCheck(this, "CheckBoxRestartCounter", "每个新名称重新计数");
    g->addWidget(m_serialNumber, 0, 0, 1, 2);
    g->addWidget(labelStart, 1, 0);
    g->addWidget(m_startNumber, 1, 1);
    g->addWidget(labelStep, 2, 0);
    g->addWidget(m_increaNumber, 2, 1);
    g->addWidget(labelWidth, 3, 0);
    g->addWidget(m_numberLength, 3, 1);
    g->addWidget(m_restartCounter, 4, 0, 1, 3);
    // The third column and the empty sixth row take the spare space, which keeps the controls
    // together at the top left.
    g->setColumnStretch(2, 1);
    g->setRowStretch(5, 1);
}

void SerialPage::ConnectLayout() {
    for (QCheckBox* box : {m_serialNumber, m_restartCounter})
        connect(box, &QCheckBox::toggled, this, &OptionPage::changed);
    for (QSpinBox* spin : {m_startNumber, m_increaNumber, m_numberLength})
        connect(spin, &QSpinBox::textChanged, this, &OptionPage::changed);
}

// Ranges come before values because a spin box clamps what it is given. No signals are blocked, so
// moving the three boxes from 0 to 1 emits changed() for each. A step or width of 0 stays allowed.
void SerialPage::SetRanges() {
    m_numberLength->setRange(0, 255);
    for (QSpinBox* spin : {m_startNumber, m_increaNumber})
        spin->setRange(0, 1000000);
    for (QSpinBox* spin : {m_startNumber, m_increaNumber, m_numberLength})
        spin->setValue(1);
}

} // namespace norvanta
