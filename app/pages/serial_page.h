// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The serial-number option page.

#include "app/pages/option_page.h"

class QCheckBox;
class QSpinBox;

namespace norvanta {

// Page "序号": the serial number's start, step and width.
class SerialPage : public OptionPage {
    Q_OBJECT
public:
    explicit SerialPage(QTabWidget* pages);

    void ConnectLayout() override;
    void SetRanges() override;

private:
    QCheckBox* m_serialNumber = nullptr;
    QSpinBox* m_startNumber = nullptr;
    QSpinBox* m_increaNumber = nullptr;
    QSpinBox* m_numberLength = nullptr;
    QCheckBox* m_restartCounter = nullptr;
};

} // namespace norvanta
