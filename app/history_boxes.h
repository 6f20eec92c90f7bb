// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The input history of the option pages' combo boxes, read and saved through the core.

#include <QObject>

#include <vector>

class QComboBox;
class QKeyEvent;
class QWidget;

namespace norvanta {

class SettingsFile;

// The combo boxes that remember what was typed into them: leaving one keeps its text as the
// newest entry, Alt+Delete drops the chosen entry, and the entries live in the settings file.
class HistoryBoxes : public QObject {
    Q_OBJECT
public:
    // Finds the boxes among the window's controls by their names.
    explicit HistoryBoxes(QWidget* window);

    void Load(const SettingsFile& settings);
    void Save(SettingsFile& settings, int recordsCount, bool pictureTool) const;
    // From now on the boxes keep what is typed.
    void Connect();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddComboboxItem(QComboBox* box);
    bool DeleteComboboxItem(QComboBox* box, QKeyEvent* key);

    std::vector<QComboBox*> m_boxes;
};

} // namespace norvanta
