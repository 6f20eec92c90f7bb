// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dialog that sets the file times of every listed file.

#include "filetime/file_times.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace norvanta {

// The file time dialog (TFormFileTime): sets the three times of every listed file and folder.
class FileTimeDialog : public QDialog {
    Q_OBJECT
public:
    using TimesWriter = std::function<Result<>(const std::string& path, const FileTimes& times)>;

    // rowPaths gives the full path of every shown row, in row order, when the user confirms;
    // clock gives the moment the "now" button sets; writeTimes sets a file's times.
    explicit FileTimeDialog(std::function<std::vector<std::string>()> rowPaths, QWidget* parent = nullptr,
                            std::function<DateTime()> clock = Now, TimesWriter writeTimes = WriteFileTimes);

    FileTimes PickedTimes() const;
    static QDateTime ToQDateTime(DateTime value);
    static DateTime FromQDateTime(const QDateTime& value);

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void SyncTime(const QDateTime& value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetCaptions();

    std::function<std::vector<std::string>()> m_rowPaths;
    std::function<DateTime()> m_clock;
    TimesWriter m_writeTimes;
    std::string m_languageFile;
    bool m_shown = false;
    QDateTimeEdit* m_pickers[3] = {};
    QLabel* m_labels[3] = {};
    QPushButton* m_syncButtons[3] = {};
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_button3 = nullptr;
    QLabel* m_label1 = nullptr;
};

} // namespace norvanta
