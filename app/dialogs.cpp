// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs.h"

#include "config/settings_file.h"
#include "widgets/qt_text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

namespace norvanta {
namespace {
// Used up by the first box that asks and ranks above g_autoAnswer, which stays until it is
// replaced.
std::optional<QMessageBox::StandardButton> g_nextAnswer;
std::optional<QMessageBox::StandardButton> g_autoAnswer;
QString g_lastText;
// Counts answered boxes too, whether or not a window opened.
int g_shown = 0;
// Unset means a real dialog opens; set but empty means the dialog counts as cancelled.
std::optional<QStringList> g_nextFiles;
QString g_lastTitle;
} // namespace

// With Yes stored as the next answer and No as the automatic one, the first call gives Yes and
// later calls give No. An unset result tells the caller to open the box.
std::optional<QMessageBox::StandardButton> MessageBox::TakeAnswer() {
    if (g_nextAnswer) {
        auto answer = g_nextAnswer;
        g_nextAnswer.reset();
        return answer;
    }
    return g_autoAnswer;
}

QMessageBox::StandardButton MessageBox::Question(QWidget* parent, const QString& title, const QString& text) {
    g_lastText = text;
    ++g_shown;
    if (auto answer = TakeAnswer()) return *answer;
    // No is the default button, so a hasty Enter declines.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

QMessageBox::StandardButton
MessageBox::Choose(QWidget* parent, const QString& title, const QString& text,
                   const std::vector<std::pair<QMessageBox::StandardButton, QString>>& buttons) {
    g_lastText = text;
    ++g_shown;
    if (auto answer = TakeAnswer()) return *answer;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    for (const auto& [button, label] : buttons)
        box.addButton(button)->setText(label);
    // Escape and the window's close button act as the last listed button, so callers must put the
    // harmless choice last.
    if (!buttons.empty()) box.setEscapeButton(box.button(buttons.back().first));
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    // If the box ends without a recognised button, the last listed one is the answer. An empty
    // list has no such button, so the raw value is returned.
    return answer != QMessageBox::NoButton || buttons.empty() ? answer : buttons.back().first;
}

void MessageBox::Critical(QWidget* parent, const QString& title, const QString& text) {
    g_lastText = text;
    ++g_shown;
    // The value of the answer does not matter here: its presence suppresses the box, and a
    // one-shot answer is used up by it.
    if (TakeAnswer()) return;
    QMessageBox::critical(parent, title, text);
}

void MessageBox::Information(QWidget* parent, const QString& title, const QString& text) {
    g_lastText = text;
    ++g_shown;
    if (TakeAnswer()) return;
    QMessageBox::information(parent, title, text);
}

void MessageBox::SetNextAnswer(QMessageBox::StandardButton answer) {
    g_nextAnswer = answer;
}
void MessageBox::SetAutoAnswer(std::optional<QMessageBox::StandardButton> answer) {
    g_autoAnswer = answer;
}
QString MessageBox::LastText() {
    return g_lastText;
}
int MessageBox::ShownCount() {
    return g_shown;
}

std::optional<QStringList> FileDialog::TakeNext() {
    // Copied before the reset, so one stored list serves exactly one dialog.
    auto next = g_nextFiles;
    g_nextFiles.reset();
    return next;
}

QString FileDialog::StartFolder() {
    const QString last = ToQ(ReadSetting(SettingsFilePath(), settings::kLastFolder));
    // A remembered folder that has since been deleted or renamed falls back to the home folder.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QDir::homePath();
}

void FileDialog::Remember(const QString& chosen) {
    if (chosen.isEmpty()) return;
    // The last path part is dropped: "/a/b/c.txt" gives "/a/b", and the folder "/a/b" gives "/a".
    const QString folder = QFileInfo(chosen).absolutePath();
    // An unchanged folder costs no write to the settings file.
    if (folder == ToQ(ReadSetting(SettingsFilePath(), settings::kLastFolder))) return;
    // A folder that cannot be remembered is not worth a message.
    (void)WriteSettingText(SettingsFilePath(), settings::kLastFolder.Section, settings::kLastFolder.Key,
                           ToStd(folder));
}

QStringList FileDialog::GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter) {
    g_lastTitle = title;
    QStringList names;
    if (auto next = TakeNext())
        names = *next;
    else
        names = QFileDialog::getOpenFileNames(parent, title, StartFolder(), filter);
    // Stored paths are remembered just like picked ones, so they move the start folder too. The
    // first name stands for all, as one dialog picks from one folder.
    if (!names.isEmpty()) Remember(names.first());
    return names;
}

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    g_lastTitle = title;
    QString name;
    if (auto next = TakeNext())
        name = next->isEmpty() ? QString() : next->first();
    else
        name = QFileDialog::getOpenFileName(parent, title, StartFolder(), filter);
    // A cancelled dialog leaves the name empty, which Remember ignores, so the earlier folder is
    // kept.
    Remember(name);
    return name;
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                                    const QString& filter) {
    g_lastTitle = title;
    QString name;
    if (auto next = TakeNext()) {
        name = next->isEmpty() ? QString() : next->first();
    } else {
        // A bare proposed name is placed in the start folder, not the working folder.
        const QString start =
            QDir::isAbsolutePath(proposed) ? proposed : QDir(StartFolder()).filePath(proposed);
        name = QFileDialog::getSaveFileName(parent, title, start, filter);
    }
    Remember(name);
    return name;
}

QStringList FileDialog::GetExistingDirectories(QWidget* parent, const QString& title) {
    g_lastTitle = title;
    QStringList folders;
    if (auto next = TakeNext()) {
        folders = *next;
    } else {
        // The non-native dialog lets several folders be chosen at once.
        QFileDialog dialog(parent, title, StartFolder());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // The views exist as child widgets just in Qt's own dialog, so the option above has to be
        // set before this search. Both the list and the detail view are switched, since the user
        // can change between them.
        for (auto* view : dialog.findChildren<QListView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (auto* view : dialog.findChildren<QTreeView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (dialog.exec() == QDialog::Accepted) folders = dialog.selectedFiles();
    }
    // The chosen folders' parent: their siblings are the likely next choice.
    if (!folders.isEmpty()) Remember(folders.first());
    return folders;
}

void FileDialog::SetNextFileNames(const QStringList& names) {
    g_nextFiles = names;
}
QString FileDialog::LastTitle() {
    return g_lastTitle;
}

} // namespace norvanta
