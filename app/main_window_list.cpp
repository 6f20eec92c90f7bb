// The file list side of the window: the view's columns and status bar, adding and importing,
// renaming and undo through the core.
#include "app/dialogs.h"
#include "app/file_time_dialog.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/modal_window.h"
#include "app/plan_marks.h"
#include "app/qt_text.h"
#include "app/settings_dialog.h"
#include "app/tool_icons.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "filelist/list_text.h"
#include "filelist/row_names.h"
#include "info/about_window.h"
#include "info/donate_window.h"
#include "info/help_window.h"
#include "rename/rename_file_list.h"
#include "rules/new_name.h"
#include "rules/option_check.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace norvanta {

// ---- Listener: what the file list asks of the view ----

void MainWindow::ListViewCountChanged(size_t rowCount) {
    m_model->ResetRowCount(rowCount);
}

void MainWindow::ListViewRepaint() {
    m_model->Repaint();
}

void MainWindow::StatusBarRowCount(size_t rowCount) {
    m_statusPanel->setText(QString::number(rowCount) + QLatin1Char(' ') + ToQ(Text(texts::kItems)));
}

void MainWindow::StatusBarCheckedCount(size_t rowCount, size_t checkedCount) {
    const std::string items = Text(texts::kItems);
    m_statusPanel->setText(
        ToQ(FormatText("%d %s，%s %d %s", {std::to_string(rowCount), items, Text(texts::kSelected),
                                           std::to_string(checkedCount), items})));
}

void MainWindow::StatusBarFilteredCount(size_t rowCount) {
    m_statusPanel->setText(QString::number(rowCount) + ToQ(Text(texts::kItems)));
}

void MainWindow::ExtensionBoxesChanged() {
    for (QCheckBox* box : m_extensionBoxes)
        delete box;
    m_extensionBoxes.clear();
    auto* layout = static_cast<QHBoxLayout*>(m_panel3->layout());
    const auto& boxes = m_files.ExtensionBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        auto* box = new QCheckBox(ToQ(boxes[i].Caption), m_panel3);
        box->setChecked(boxes[i].Checked);
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
            m_files.SetExtensionBoxChecked(i, checked);
            ComboBoxFilterChange();
        });
        layout->insertWidget(layout->count() - 1, box);
        m_extensionBoxes.push_back(box);
    }
}

void MainWindow::TextModeRefresh() {
    AddFileNameToMemo();
}

void MainWindow::TextModeClear() {
    m_textMode->ClearMemo();
    ShowTextModeLines();
}

void MainWindow::SortIndicatorChanged(int, int column, bool ascending) {
    auto* header = m_listView->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void MainWindow::DelayedActionRequested(DelayedAction action, int intervalMs) {
    // The list keeps which action is pending; the timer only says when.
    if (action == DelayedAction::None)
        m_timer1->stop();
    else
        m_timer1->start(intervalMs);
}

void MainWindow::RunDelayed() {
    if (m_renaming) {
        // The list must not change under a running rename; try again when it has ended.
        m_timer1->start(100);
        return;
    }
    m_timer1->stop();
    m_files.RunDelayedAction();
}

// ---- View ----

void MainWindow::UpdateListViewCount() {
    m_files.UpdateListViewCount();
}

void MainWindow::UpdateStatusBar(const QString& text) {
    if (text.isEmpty()) {
        m_files.UpdateStatusBar();
        return;
    }
    m_statusPanel->setText(text);
    m_files.AddFilter();
}

void MainWindow::UpdateStatusBar2(size_t count) {
    StatusBarCheckedCount(m_files.RowCount(), count);
}

QString MainWindow::StatusText() const {
    return m_statusPanel->text();
}

void MainWindow::AddColumnToListView(ColumnKind kind, const QString& caption, int index, int width) {
    const int count = m_model->columnCount();
    if (index < 0 || index > count) index = count;
    m_model->InsertColumn(index, kind, caption);
    m_listView->setColumnWidth(index, width);
    m_listView->horizontalHeader()->setSortIndicatorShown(false);
    UpdateListViewCount();
}

void MainWindow::DeleteColumnByName(const QString& caption) {
    m_listView->horizontalHeader()->setSortIndicatorShown(false);
    const auto& columns = m_model->Columns();
    for (int i = 8; i < static_cast<int>(columns.size()); ++i) {
        if (columns[static_cast<size_t>(i)].Caption == caption) {
            m_model->RemoveColumn(i);
            UpdateListViewCount();
            return;
        }
    }
}

void MainWindow::AdjustColumnWidth() {
    // Only the rows on screen are measured (the header's precision is 0).
    for (int c = 2; c < m_model->columnCount(); ++c) {
        m_listView->resizeColumnToContents(c);
        m_listView->setColumnWidth(c, m_listView->columnWidth(c) + 10);
    }
}

void MainWindow::ListView1ContextPopup(const QPoint& pos) {
    if (pos.y() >= 20 + m_listView->horizontalHeader()->height() &&
        !m_listView->horizontalHeader()->geometry().contains(pos))
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ListViewColumnMenu"));
    QAction* autoWidth = menu.addAction(ToQ(DirectText(texts::kAutoWidth)));
    connect(autoWidth, &QAction::triggered, this, &MainWindow::AdjustColumnWidth);
    const SettingsFile settings(m_settingsPath);
    const std::pair<TextKey, BoolSetting> entries[] = {{texts::kCreateTimeColumn, settings::kShowCreateTime},
                                                       {texts::kModifyTimeColumn, settings::kShowModifyTime},
                                                       {texts::kDirectory, settings::kShowDirectory}};
    for (const auto& [key, setting] : entries) {
        QAction* action = menu.addAction(ToQ(DirectText(key)));
        action->setCheckable(true);
        action->setChecked(settings.Read(setting));
        // The handler flips the mark itself.
        connect(action, &QAction::triggered, this, [this, action](bool checked) {
            action->setChecked(!checked);
            MenuItemClick(action);
        });
    }
    menu.exec(m_listView->mapToGlobal(pos) + QPoint(10, 5));
}

void MainWindow::MenuItemClick(QAction* item) {
    auto* menu = qobject_cast<QMenu*>(item->parent());
    const int position = menu ? static_cast<int>(menu->actions().indexOf(item)) : -1;
    if (position < 1 || position > 3) return;
    item->setChecked(!item->isChecked());
    const bool on = item->isChecked();
    const ColumnKind kinds[] = {ColumnKind::CreateTime, ColumnKind::ModifyTime, ColumnKind::Directory};
    const BoolSetting flags[] = {settings::kShowCreateTime, settings::kShowModifyTime,
                                 settings::kShowDirectory};
    const TextKey captions[] = {texts::kCreateTimeColumn, texts::kModifyTimeColumn, texts::kDirectory};
    const size_t k = static_cast<size_t>(position - 1);
    WriteSettingText(m_settingsPath, kSettingSection, flags[k].Key, on ? "1" : "0");
    const QString caption = ToQ(DirectText(captions[k]));
    if (on) {
        if (m_model->ColumnOfKind(kinds[k]) >= 0) return;
        int index = 8;
        for (size_t before = 0; before < k; ++before)
            if (m_model->ColumnOfKind(kinds[before]) >= 0) ++index;
        AddColumnToListView(kinds[k], caption, index, 130);
        const int last = m_model->columnCount() - 1;
        if (kinds[k] == ColumnKind::ModifyTime)
            WriteSettingText(m_settingsPath, kSettingSection, settings::kModifyTimeIndex.Key,
                             std::to_string(last));
        else if (kinds[k] == ColumnKind::Directory)
            WriteSettingText(m_settingsPath, kSettingSection, settings::kDirectoryIndex.Key,
                             std::to_string(last));
    } else {
        const int column = m_model->ColumnOfKind(kinds[k]);
        if (column >= 0) DeleteColumnByName(m_model->Columns()[static_cast<size_t>(column)].Caption);
    }
}

std::string MainWindow::RowCellText(size_t row, ColumnKind kind) {
    if (kind == ColumnKind::NewFileName) return NewNameForRow(row);
    return m_files.CellText(row, kind);
}

void MainWindow::ListView1ColumnClick(int column) {
    const ColumnKind kind = m_model->KindOfColumn(column);
    // The new names are computed from the order before the sort.
    const RowNameFunction newName = ShownNewNames(ReadRenameOptions());
    const RowTextFunction rowName = [this, &newName](size_t row) {
        return newName(row, std::string(m_files.Path(row)), m_files.IsChecked(row));
    };
    if (m_files.ListView1ColumnClick(column, kind, rowName)) UpdateListViewCount();
}

std::vector<size_t> MainWindow::SelectedRows() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::ComboBoxFilterChange() {
    m_files.ComboBoxFilterChange(ToStd(m_filter->currentText()), m_ignoreExt->isChecked());
    ForgetShownNames();
}

void MainWindow::LabelSelectAllClick() {
    m_files.LabelSelectAllClick();
    m_listView->setFocus();
    m_listView->selectAll();
}

void MainWindow::LabelSelectInvertClick() {
    m_files.LabelSelectInvertClick();
}

void MainWindow::ClearList() {
    m_files.ClearList();
}

void MainWindow::BitBtnRefreshClick() {
    m_files.BitBtnRefreshClick();
}

// ---- Text mode: the new names as lines ----

void MainWindow::ShowTextModeLines() {
    m_fillingMemo1 = true;
    m_memo1->setPlainText(ToQ(m_textMode->MemoText()));
    m_fillingMemo1 = false;
}

void MainWindow::AddFileNameToMemo() {
    m_textMode->SetTextPageActive(m_pages->currentIndex() == kTextModePageIndex);
    if (m_textMode->AddFileNameToMemo()) ShowTextModeLines();
}

void MainWindow::Memo1Change() {
    if (m_fillingMemo1) return;
    m_textMode->Memo1Change(ToStd(m_memo1->toPlainText()));
    ForgetShownNames();
}

void MainWindow::TextModeButtonClick(int which) {
    m_textMode->SetSearchText(ToStd(m_textReplace->currentText()));
    m_textMode->SetReplaceText(ToStd(m_textReplaceTo->currentText()));
    ReplaceResult result;
    if (which == 0) {
        result = m_textMode->SpeedButtonTextReplaceClick();
    } else if (which == 1) {
        result = m_textMode->SpeedButtonCancelReplaceClick();
        m_textReplace->setEditText(QString());
        m_textReplaceTo->setEditText(QString());
    } else if (which == 2) {
        m_textMode->SpeedButtonCaseClick();
    } else {
        m_textMode->SpeedButtonTextRegexClick();
    }
    if (result.MemoChanged) ShowTextModeLines();
    ForgetShownNames();
    m_cancelReplace->setEnabled(m_textMode->CancelReplaceEnabled());
    auto* matchCase = findChild<QToolButton*>(QStringLiteral("SpeedButtonCase"));
    auto* regex = findChild<QToolButton*>(QStringLiteral("SpeedButtonTextRegex"));
    matchCase->setChecked(m_textMode->TextMatchCaseOn());
    matchCase->setIcon(ToolIcon(m_textMode->MatchCaseImageIndex()));
    regex->setChecked(m_textMode->TextRegexOn());
    regex->setIcon(ToolIcon(m_textMode->RegexImageIndex()));
}

// ---- Adding and importing ----

void MainWindow::MenuAddFileClick() {
    LockControls(true);
    UpdateStatusBar(ToQ(DirectText(texts::kLoading)));
    const QStringList names = FileDialog::GetOpenFileNames(
        this, ToQ(DirectText(texts::kAddFile)), ToQ(DirectText(texts::kFile)) + QStringLiteral(" (*)"));
    std::vector<std::string> paths;
    for (const QString& name : names)
        paths.push_back(ToPath(name));
    m_files.AddFiles(paths);
    LockControls(false);
}

void MainWindow::MenuAddFileFromDirClick() {
    LockControls(true);
    UpdateStatusBar(ToQ(DirectText(texts::kLoading)));
    const QStringList folders =
        FileDialog::GetExistingDirectories(this, ToQ(DirectText(texts::kSelectFolder)));
    std::vector<std::string> paths;
    for (const QString& folder : folders)
        paths.push_back(ToPath(folder));
    m_files.AddFolders(paths);
    LockControls(false);
}

void MainWindow::MenuItemMenuItemFromClipboardClick() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    m_files.ImportFileList(SplitLines(ToStd(text)));
}

void MainWindow::MenuItemMenuItemFromTxtClick() {
    const QString path = FileDialog::GetOpenFileName(
        this, ToQ(DirectText(texts::kMenuItem2)), ToQ(DirectText(texts::kFile)) + QStringLiteral(" (*.txt)"));
    if (path.isEmpty()) return;
    if (auto lines = ReadListFile(ToPath(path))) m_files.ImportFileList(*lines);
}

void MainWindow::MenuItemToClipboardClick() {
    QApplication::clipboard()->setText(ToQ(m_files.GetListViewFileListText(ColumnKind::FilePath)));
}

void MainWindow::MenuItemToTxtClick() {
    const QString path =
        FileDialog::GetSaveFileName(this, ToQ(DirectText(texts::kExportFileListToTxt)),
                                    ToQ(ProposeExportFileName()), QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty()) return;
    if (const Result<> written = m_files.ExportFileListToTxt(ToPath(path)); !written)
        MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(written.error().Message));
}

void MainWindow::ToolButtonCopyClick() {
    QApplication::clipboard()->setText(ToQ(m_files.GetListViewFileListText(ColumnKind::FileName)));
}

// ---- Rename and undo ----

class MainWindowRenameHost : public RenameHost {
public:
    explicit MainWindowRenameHost(MainWindow& window) : m_window(window) {}
    void ShowItemCount() override { m_window.UpdateStatusBar(); }
    void ShowStatusText(const std::string& text) override { m_window.UpdateStatusBar(ToQ(text)); }
    void ShowProgress(size_t done, size_t total) override {
        // Large runs keep the window painting and show how far they are.
        if (total < kProgressRows) return;
        QProgressBar* bar = m_window.m_progressBar;
        if (!bar->isVisible()) {
            bar->setRange(0, 1000);
            bar->setVisible(true);
            m_clock.start();
        }
        if (done < total && m_clock.isValid() && m_clock.elapsed() < 40) return;
        bar->setValue(static_cast<int>(done * 1000 / std::max<size_t>(total, 1)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_clock.restart();
    }
    void SaveLastOptions() override { m_window.ExportOption(m_window.m_settingsPath); }
    PostRenameSettings ReadSettings() override { return ReadPostRenameSettings(m_window.m_settingsPath); }
    void SetUndoEnabled(bool enabled) override { m_window.m_buttonCancelRename->setEnabled(enabled); }
    void ResetRenameOption() override { m_window.ResetRenameOption(); }
    void UpdateListViewCount() override { m_window.UpdateListViewCount(); }

    static constexpr size_t kProgressRows = 3000;

private:
    MainWindow& m_window;
    QElapsedTimer m_clock;
};

void MainWindow::MenuRenameClick() {
    if (m_renaming) return;
    MainWindowRenameHost host(*this);
    if (m_files.RowCount() == 0) {
        host.ShowItemCount();
        return;
    }
    const RenameOptions options = ReadRenameOptions();
    // Half the rules are not run: nothing is renamed while one cannot work.
    if (!ShowOptionProblem(CheckRenameOptions(options))) return;
    if (!ConfirmConflicts(options)) return;
    m_renaming = true;
    ReName(m_files, ListNewNames(m_files, options, m_nameContext), options.SameName, host,
           LanguageFileLookup(m_languagePath), RenameLogPath());
    m_progressBar->setVisible(false);
    m_renaming = false;
    // The files moved: what was planned no longer holds.
    m_planMarks->Forget();
    ShowPlanMarks();
}

void MainWindow::MenuCancelRenameClick() {
    if (m_files.RenamedList().empty()) return;
    const auto answer =
        MessageBox::Question(this, QStringLiteral("Norvanta"), ToQ(DirectText(texts::kCancelRenameQuestion)));
    if (answer != QMessageBox::Yes) return;
    // Runs once the current event has been handled.
    QTimer::singleShot(0, this, &MainWindow::CancelRenameThread);
}

void MainWindow::CancelRenameThread() {
    if (m_renaming) return;
    m_renaming = true;
    MainWindowRenameHost host(*this);
    norvanta::CancelRenameThread(m_files, host, LanguageFileLookup(m_languagePath));
    m_progressBar->setVisible(false);
    m_renaming = false;
    m_planMarks->Forget();
    ShowPlanMarks();
}

// ---- Other windows ----

void MainWindow::MenuSetClick() {
    SettingsDialog dialog(this);
    ModalWindow::Exec(dialog);
}

void MainWindow::MenuItemFileTimeClick() {
    FileTimeDialog dialog([this] { return m_files.FileList(); }, this);
    ModalWindow::Exec(dialog);
}

void MainWindow::MenuHelpClick() {
    HelpWindow window(this);
    ModalWindow::Exec(window);
}

void MainWindow::MenuDonateClick() {
    DonateWindow window(this);
    ModalWindow::Exec(window);
}

void MainWindow::MenuAboutClick() {
    AboutWindow window(this);
    ModalWindow::Exec(window);
}

} // namespace norvanta
