// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole-name option page (case, new name, extension).

#include "app/pages/option_page.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace norvanta {

// Page "整体": the filter, the whole file name and the extension.
class WholePage : public OptionPage {
    Q_OBJECT
public:
    explicit WholePage(QTabWidget* pages);

    void FillItems(const LanguageTable& language, const TagDescriptionList& tags, bool pictureTool) override;
    void SetKeyedTexts(const LanguageTable& language) override;
    // Also installs the event filter, so without this call neither the signals nor the unticking
    // of radio buttons work.
    void ConnectLayout() override;

    QString FilterText() const;

signals:
    // The filter expression changed: the rows shown are chosen again.
    void filterChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls belong to Qt's parent tree and go with the page; these pointers only refer to
    // them and must not be deleted.
    QComboBox* m_filter = nullptr;
    QLabel* m_label25 = nullptr;
    QRadioButton* m_radioUppercase = nullptr;
    QRadioButton* m_radioLowercase = nullptr;
    QRadioButton* m_radioFirstUppercase = nullptr;
    QRadioButton* m_radioRandomNumber = nullptr;
    QRadioButton* m_radioIncreaseNumber = nullptr;
    QRadioButton* m_radioNoChange1 = nullptr;
    QComboBox* m_fileName = nullptr;
    QComboBox* m_transform = nullptr;
    QRadioButton* m_radioUppercaseExt = nullptr;
    QRadioButton* m_radioLowercaseExt = nullptr;
    QRadioButton* m_radioNoChange2 = nullptr;
    QRadioButton* m_radioDeleteExt = nullptr;
    QComboBox* m_extName = nullptr;
};

} // namespace norvanta
