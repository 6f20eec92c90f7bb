// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's file dialogs and message boxes, with the hooks tests answer them by.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace norvanta {

// Message boxes with a seam: a test sets the next answer and no dialog opens.
class MessageBox {
public:
    static QMessageBox::StandardButton Question(QWidget* parent, const QString& title, const QString& text);
    // A question whose buttons carry texts of their own; the answer is the standard button a
    // text stands for, and closing the box answers as the last button does.
    static QMessageBox::StandardButton
    Choose(QWidget* parent, const QString& title, const QString& text,
           const std::vector<std::pair<QMessageBox::StandardButton, QString>>& buttons);
    static void Critical(QWidget* parent, const QString& title, const QString& text);
    static void Information(QWidget* parent, const QString& title, const QString& text);

    static void SetNextAnswer(QMessageBox::StandardButton answer);
    // Every box that would open while set is answered with this, and none opens.
    static void SetAutoAnswer(std::optional<QMessageBox::StandardButton> answer);
    static QString LastText();
    static int ShownCount();

private:
    static std::optional<QMessageBox::StandardButton> TakeAnswer();
};

// File dialogs with a seam: a test sets the next chosen paths (an empty list cancels).
class FileDialog {
public:
    static QStringList GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter);
    static QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter);
    static QString GetSaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                                   const QString& filter);
    static QStringList GetExistingDirectories(QWidget* parent, const QString& title);

    static void SetNextFileNames(const QStringList& names);
    static QString LastTitle();
    // Where the dialogs open: the folder of the user's last choice, else the home folder.
    static QString StartFolder();

private:
    static std::optional<QStringList> TakeNext();
    // Keeps the folder that holds the choice (a file, or a folder) for the next dialog.
    static void Remember(const QString& chosen);
};

} // namespace norvanta
