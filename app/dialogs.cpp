#include "app/dialogs.h"

#include <QFileDialog>
#include <QListView>
#include <QTreeView>

namespace norvanta {
namespace {
std::optional<QMessageBox::StandardButton> g_nextAnswer;
std::optional<QMessageBox::StandardButton> g_autoAnswer;
QString g_lastText;
int g_shown = 0;
std::optional<QStringList> g_nextFiles;
QString g_lastTitle;
} // namespace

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
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

void MessageBox::Critical(QWidget* parent, const QString& title, const QString& text) {
    g_lastText = text;
    ++g_shown;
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
    auto next = g_nextFiles;
    g_nextFiles.reset();
    return next;
}

QStringList FileDialog::GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter) {
    g_lastTitle = title;
    if (auto next = TakeNext()) return *next;
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    g_lastTitle = title;
    if (auto next = TakeNext()) return next->isEmpty() ? QString() : next->first();
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                                    const QString& filter) {
    g_lastTitle = title;
    if (auto next = TakeNext()) return next->isEmpty() ? QString() : next->first();
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

QStringList FileDialog::GetExistingDirectories(QWidget* parent, const QString& title) {
    g_lastTitle = title;
    if (auto next = TakeNext()) return *next;
    // The non-native dialog lets several folders be chosen at once.
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    for (auto* view : dialog.findChildren<QListView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : dialog.findChildren<QTreeView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

void FileDialog::SetNextFileNames(const QStringList& names) {
    g_nextFiles = names;
}
QString FileDialog::LastTitle() {
    return g_lastTitle;
}

} // namespace norvanta
