// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Insert option page.

#include "app/pages/option_page.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace norvanta {

// Page "添加": prefix, suffix, text at a position and text next to a found text.
class InsertPage : public OptionPage {
    Q_OBJECT
public:
    explicit InsertPage(QTabWidget* pages);

    void FillItems(const LanguageTable& language, const TagDescriptionList& tags, bool pictureTool) override;
    void ConnectLayout() override;
    void SetRanges() override;

private:
    // A picked description stands for its tag: the box shows the tag the rules will read.
    void TagBoxPicked(QComboBox* box);

    TagDescriptionList m_tags;
    QComboBox* m_insertPrefix = nullptr;
    QComboBox* m_insertSuffix = nullptr;
    QSpinBox* m_insertPosition = nullptr;
    QCheckBox* m_insertFromRight = nullptr;
    QComboBox* m_insertPositionText = nullptr;
    QComboBox* m_insertFindText = nullptr;
    QComboBox* m_insertDirection = nullptr;
    QComboBox* m_insertText = nullptr;
};

} // namespace norvanta
