// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Template option page and its tag list.

#include "app/pages/option_page.h"

class QComboBox;
class QLabel;

class QCheckBox;

namespace norvanta {

// Page "模板": a name template and the preset list it can be kept in; the "？" label shows the
// tags in a note window while the mouse is over it.
class TemplatePage : public OptionPage {
    Q_OBJECT
public:
    explicit TemplatePage(QTabWidget* pages);

    void FillItems(const LanguageTable& language, const TagDescriptionList& tags, bool pictureTool) override;
    void ConnectLayout() override;

    // The note window belongs to the main window (it is no control of the page).
    void CreateTagNote(QWidget* window);
    QWidget* TagNote() const { return m_tagNote; }

public slots:
    void LabelAddTemplateClick();
    void ComboBoxTemplateChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTagNote();

    const LanguageTable* m_language = nullptr;
    TagDescriptionList m_tags;
    QComboBox* m_templateAdd = nullptr;
    QLabel* m_labelAddTemplate = nullptr;
    QComboBox* m_template = nullptr;
    QLabel* m_label27 = nullptr;
    QComboBox* m_missingText = nullptr;
    QComboBox* m_dateShift = nullptr;
    QCheckBox* m_dateUtc = nullptr;
    QWidget* m_tagNote = nullptr;
    QLabel* m_tagNoteLabel = nullptr;
};

} // namespace norvanta
