// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Settings dialog.

#include <QDialog>

#include "config/settings_file.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace norvanta {

// The settings dialog (TFormSetting): general settings, the interface language, the page the
// main window opens on, and the file-manager entries of the program.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    // Where the file-manager entries live (data and configuration files alike); empty goes back to
    // the user's own folders.
    static void SetDataHomeForTesting(const std::string& dataHome);

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetCaptions(const std::string& languageFile);
    // The boxes stored as a 0/1 integer, each with its key.
    std::vector<std::pair<QCheckBox*, IntSetting>> CheckedSettings() const;
    bool Changed(QCheckBox* box) const; // differs from what the dialog showed

    bool m_shown = false;
    QTabWidget* m_pages = nullptr;
    QWidget* m_general = nullptr;
    QWidget* m_system = nullptr;
    QCheckBox* m_saveSize = nullptr;
    QCheckBox* m_savePosition = nullptr;
    QCheckBox* m_refreshFileList = nullptr;
    QCheckBox* m_clearFileList = nullptr;
    QCheckBox* m_resetOption = nullptr;
    QCheckBox* m_loadLastOption = nullptr;
    QCheckBox* m_recordLog = nullptr;
    QCheckBox* m_askOnConflicts = nullptr;
    QCheckBox* m_contextMenu = nullptr;
    QCheckBox* m_sendTo = nullptr;
    QSpinBox* m_recordsCount = nullptr;
    QComboBox* m_tabIndex = nullptr;
    QComboBox* m_lang = nullptr;
    int m_langShown = -1; // the language in force when shown: kept unless the user picks another
    std::map<QCheckBox*, bool> m_boxesShown;
    int m_recordsShown = 0;
    int m_tabIndexShown = 0;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_folders = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
};

} // namespace norvanta
