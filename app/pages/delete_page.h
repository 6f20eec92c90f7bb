// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Delete option page.

#include "app/pages/option_page.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace norvanta {

// Page "删除": a text, characters at a position or next to a found text, classes of characters.
class DeletePage : public OptionPage {
    Q_OBJECT
public:
    explicit DeletePage(QTabWidget* pages);

    void FillItems(const LanguageTable& language, const TagDescriptionList& tags, bool pictureTool) override;
    void ConnectLayout() override;
    void SetRanges() override;

public slots:
    // The count applies only to the directions that delete a number of characters.
    void ComboBoxDeleteDirectionChange();

private:
    QComboBox* m_deleteText = nullptr;
    QSpinBox* m_deletePosition = nullptr;
    QSpinBox* m_deletePositionNum = nullptr;
    QCheckBox* m_deleteFromRight = nullptr;
    QComboBox* m_deleteFindText = nullptr;
    QComboBox* m_deleteDirection = nullptr;
    QSpinBox* m_deleteTextNum = nullptr;
    QCheckBox* m_deleteBlank = nullptr;
    QCheckBox* m_deleteNumber = nullptr;
    QCheckBox* m_deleteLowercase = nullptr;
    QCheckBox* m_deleteUppercase = nullptr;
    QCheckBox* m_deleteSymbol = nullptr;
    QCheckBox* m_includeSelf = nullptr;
    QCheckBox* m_deleteChinese = nullptr;
};

} // namespace norvanta
