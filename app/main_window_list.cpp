// SPDX-License-Identifier: GPL-3.0-or-later
// The file list side of the window: the view's columns and status bar, adding and importing,
// renaming and undo through the core.
#include "app/dialogs.h"
#include "app/file_time_dialog.h"
#include "app/history_dialog.h"
#include "app/list_panel.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/metadata_warmer.h"
#include "app/pages/switches_page.h"
#include "app/pages/text_mode_page.h"
#include "app/pages/whole_page.h"
#include "app/plan_marks.h"
#include "app/run_worker.h"
#include "app/settings_dialog.h"
#include "app/tool_bar.h"
#include "app/tool_icons.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "filelist/list_text.h"
#include "filelist/row_names.h"
#include "info/about_window.h"
#include "info/donate_window.h"
#include "info/help_window.h"
#include "rename/rename_file_list.h"
#include "rename/rename_plan.h"
#include "rules/new_name.h"
#include "rules/option_check.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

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
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace norvanta {

namespace {

// Freed run buffers go back to the system: a million rows leave hundreds of megabytes in the
// allocator's free lists otherwise (some of them in the run thread's own arena).
void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

// ---- Listener: what the file list asks of the view ----

void MainWindow::ListViewCountChanged(size_t rowCount) {
    m_listPanel->Model()->ResetRowCount(rowCount);
    if (m_handGivenLabel) ShowHandGivenNames();
}

void MainWindow::ListViewRepaint() {
    m_listPanel->Model()->Repaint();
    if (m_handGivenLabel) ShowHandGivenNames();
}

void MainWindow::StatusBarRowCount(size_t rowCount) {
    m_statusPanel->setText(ToQ(RowCountText(rowCount, m_language.AsTextLookup())));
}

void MainWindow::StatusBarCheckedCount(size_t rowCount, size_t checkedCount) {
    m_statusPanel->setText(ToQ(CheckedCountText(rowCount, checkedCount, m_language.AsTextLookup())));
}

void MainWindow::StatusBarFilteredCount(size_t rowCount) {
    m_statusPanel->setText(ToQ(RowCountText(rowCount, m_language.AsTextLookup())));
}

void MainWindow::ExtensionBoxesChanged() {
    m_listPanel->ShowExtensionBoxes();
}

void MainWindow::TextModeRefresh() {
    AddFileNameToMemo();
}

void MainWindow::TextModeClear() {
    // The editor holds the lines and the page only displays them, so the editor is emptied first
    // and the page is then filled from it.
    m_textMode->ClearLines();
    ShowTextModeLines();
}

void MainWindow::SortIndicatorChanged(int, int column, bool ascending) {
    // The previous column is not needed: the panel is told only the new column and its direction.
    m_listPanel->ShowSortIndicator(column, ascending);
}

// Starting a timer that already runs begins its interval anew, so a later request pushes back one
// still waiting.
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
    // A refresh or clear after a big run frees the list it replaced.
    ReleaseFreedMemory();
}

// ---- View ----

void MainWindow::UpdateListViewCount() {
    m_files.UpdateListViewCount();
}

// An empty text means "show the counts", which the list reports back through the StatusBar
// listener methods. An empty message therefore cannot be displayed with this method.
void MainWindow::UpdateStatusBar(const QString& text) {
    if (text.isEmpty()) {
        m_files.UpdateStatusBar();
        return;
    }
    m_statusPanel->setText(text);
    m_files.AddFilter();
}

void MainWindow::UpdateStatusBar2(size_t count) {
    // Borrows the listener's wording, with the current row count and the checked count given by
    // the caller.
    StatusBarCheckedCount(m_files.RowCount(), count);
}

QString MainWindow::StatusText() const {
    return m_statusPanel->text();
}

ListViewModel* MainWindow::Model() const {
    return m_listPanel->Model();
}

ListView* MainWindow::View() const {
    return m_listPanel->View();
}

void MainWindow::AdjustColumnWidth() {
    m_listPanel->AdjustColumnWidth();
}

void MainWindow::ListView1ContextPopup(const QPoint& pos) {
    m_listPanel->ShowColumnMenu(pos);
}

void MainWindow::MenuItemClick(QAction* item) {
    m_listPanel->ToggleOptionalColumn(item);
}

QMenu* MainWindow::ShowRowMenu(const QPoint& viewportPos) {
    return m_listPanel->ShowRowMenu(viewportPos);
}

void MainWindow::ListView1DblClick() {
    m_listPanel->EditNewName();
}

void MainWindow::EditExitHandler() {
    m_listPanel->FinishEdit();
}

void MainWindow::NewNameEdited() {
    // Dropped before the view is told to update, or the next paint could still use names computed
    // before the edit.
    ForgetShownNames();
    UpdateListViewCount();
}

void MainWindow::ListView1ColumnClick(int column) {
    // The rows keep their order while files move.
    if (m_renaming) return;
    const ColumnKind kind = m_listPanel->Model()->KindOfColumn(column);
    m_metadataWarmer->Cancel();
    // A sort by the files' own data reads every file first, off the GUI thread, with progress;
    // a short list whose files are all read sorts at once.
    if (MetadataFieldOfColumn(kind) && (m_files.RowCount() > m_metadataReadAtOnce || !MetadataKnown())) {
        m_pendingSortColumn = column;
        m_progressBar->setRange(0, 1000);
        m_progressBar->setValue(0);
        m_progressBar->setVisible(true);
        UpdateStatusBar(ToQ(DirectText(texts::kReadingMetadata)));
        m_metadataWarmer->Start(m_files.FileList());
        return;
    }
    SortByColumn(column);
}

void MainWindow::SortByColumn(int column) {
    if (m_renaming) return;
    const ColumnKind kind = m_listPanel->Model()->KindOfColumn(column);
    // The new names are computed from the order before the sort.
    const RowNameFunction newName = ShownNewNames(ReadRenameOptions());
    const RowTextFunction rowName = [this, &newName](size_t row) {
        const std::string path(m_files.Path(row));
        std::string name = newName(row, path, m_files.IsChecked(row));
        // A row the script fails sorts by the name it keeps, as it is shown.
        if (IsFailedName(name)) name = ShownNewName(name, path);
        return name;
    };
    if (m_files.SortByColumn(column, kind, rowName)) UpdateListViewCount();
}

bool MainWindow::MetadataReading() const {
    return m_metadataWarmer->Running();
}

void MainWindow::MetadataRead() {
    m_progressBar->setVisible(false);
    // The column is taken and the member reset before sorting, so no finished request is left
    // behind for a later read.
    const int column = m_pendingSortColumn;
    m_pendingSortColumn = -1;
    UpdateStatusBar();
    // -1 means that no sort is waiting. The upper bound is tested again because optional columns
    // can be switched while the files are being read.
    if (column >= 0 && column < m_listPanel->Model()->columnCount()) SortByColumn(column);
}

void MainWindow::ComboBoxFilterChange() {
    m_files.ApplyFilter(ToStd(m_wholePage->FilterText()), m_switchesPage->IgnoreExt());
    // The painted name is remembered by row number, and after filtering the same number may stand
    // for another file.
    ForgetShownNames();
}

void MainWindow::LabelSelectAllClick() {
    m_files.CheckAll();
    // Check marks belong to the list and the selection to the view, so both are set. Inverting,
    // below, changes the check marks only.
    m_listPanel->SelectAllRows();
}

void MainWindow::LabelSelectInvertClick() {
    m_files.InvertChecks();
}

void MainWindow::ClearList() {
    m_files.ClearList();
}

void MainWindow::BitBtnRefreshClick() {
    m_files.Refresh();
    // The folders may have changed behind the list: plan against them afresh, with new random names.
    DrawRandomNames();
    UpdateListViewCount();
}

// ---- Text mode: the new names as lines ----

void MainWindow::ShowTextModeLines() {
    m_textModePage->ShowLines();
}

void MainWindow::AddFileNameToMemo() {
    m_textMode->SetTextPageActive(m_pages->currentIndex() == kTextModePageIndex);
    FollowNameState(ReadRenameOptions());
    if (m_textMode->RefillLines()) ShowTextModeLines();
}

void MainWindow::Memo1Change() {
    // The editor has written the lines into the hand-given names.
    ForgetShownNames();
}

void MainWindow::SpeedButtonTextReplaceClick() {
    // The editor does not read the boxes itself; both texts are handed over before Replace uses
    // them.
    m_textMode->SetSearchText(ToStd(m_textModePage->SearchText()));
    m_textMode->SetReplaceText(ToStd(m_textModePage->ReplaceText()));
    // The memo is rewritten only on a change, but the bar is refreshed either way, since the undo
    // button may have to switch.
    if (m_textMode->Replace().MemoChanged) ShowTextModeLines();
    ShowReplaceState();
}

void MainWindow::SpeedButtonCancelReplaceClick() {
    m_textMode->SetSearchText(ToStd(m_textModePage->SearchText()));
    m_textMode->SetReplaceText(ToStd(m_textModePage->ReplaceText()));
    // The result is kept because the boxes are cleared before the memo is shown. They are cleared
    // even when the undo changed no line.
    const ReplaceResult result = m_textMode->UndoReplace();
    m_textModePage->ClearReplaceTexts();
    if (result.MemoChanged) ShowTextModeLines();
    ShowReplaceState();
}

void MainWindow::SpeedButtonCaseClick() {
    // The switch lives in the editor, and the button is then drawn from it, so the two cannot
    // drift apart.
    m_textMode->ToggleMatchCase();
    ShowReplaceState();
}

void MainWindow::SpeedButtonTextRegexClick() {
    m_textMode->ToggleRegex();
    ShowReplaceState();
}

// The replace bar shows the editor's state; the names may have changed with it.
void MainWindow::ShowReplaceState() {
    ForgetShownNames();
    m_textModePage->ShowReplaceState(m_textMode->CancelReplaceEnabled(), m_textMode->TextMatchCaseOn(),
                                     m_textMode->TextRegexOn());
}

// ---- Adding and importing ----

void MainWindow::MenuAddFileClick() {
    // Locked from before the dialog until the files are added. There is no early return on an
    // empty choice: it passes through AddFiles as an empty list, so the unlock at the end is
    // reached.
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
    // Folders go to their own list method and not to AddFiles; the locking follows the same
    // pattern as for files.
    m_files.AddFolders(paths);
    LockControls(false);
}

void MainWindow::MenuItemMenuItemFromClipboardClick() {
    const QString text = QApplication::clipboard()->text();
    // A clipboard without text, such as one holding an image, leaves the list as it is.
    if (text.isEmpty()) return;
    m_files.ImportFileList(SplitLines(ToStd(text)));
}

void MainWindow::MenuItemMenuItemFromTxtClick() {
    const QString path =
        FileDialog::GetOpenFileName(this, ToQ(WithoutMnemonic(DirectText(texts::kMenuItem2))),
                                    ToQ(DirectText(texts::kFile)) + QStringLiteral(" (*.txt)"));
    if (path.isEmpty()) return;
    if (auto lines = ReadListFile(ToPath(path))) m_files.ImportFileList(*lines);
}

void MainWindow::MenuItemToClipboardClick() {
    // Copies the path column; ToolButtonCopyClick does the same with the file name column.
    QApplication::clipboard()->setText(ToQ(m_files.GetListViewFileListText(ColumnKind::FilePath)));
}

void MainWindow::MenuItemToTxtClick() {
    const QString path =
        FileDialog::GetSaveFileName(this, ToQ(DirectText(texts::kExportFileListToTxt)),
                                    ToQ(ProposeExportFileName()), QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty()) return;
    // The result exists only inside this if statement, and the user hears of the export only when
    // it fails.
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
    void SaveLastOptions() override { m_window.SaveLastOptions(); }
    PostRenameSettings ReadSettings() override { return ReadPostRenameSettings(m_window.m_settingsPath); }
    void SetUndoEnabled(bool enabled) override { m_window.m_buttonCancelRename->setEnabled(enabled); }
    void ResetRenameOption() override { m_window.ResetRenameOption(); }
    void UpdateListViewCount() override { m_window.UpdateListViewCount(); }
    void ShowError(const std::string& message) override {
        MessageBox::Critical(&m_window, QStringLiteral("Norvanta"), ToQ(message));
    }

private:
    MainWindow& m_window;
};

namespace {

size_t& WaitedRunRows() {
    static size_t rows = 1000;
    return rows;
}

// While files move the list only scrolls: clicks, edits, drags and keys that would change the
// rows or their marks are swallowed; moving through the rows still works.
class RunInputGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::KeyPress: {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return false;
            default:
                return true;
            }
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// Commands still open while files move: they read the list or show a window, and change nothing.
bool OpenDuringRun(const QString& name) {
    static const QStringList open = {
        QStringLiteral("MenuItemToClipboard"),
        QStringLiteral("MenuItemToTxt"),
        QStringLiteral("MenuStop"),
        QStringLiteral("MenuHelp"),
        QStringLiteral("MenuDonate"),
        QStringLiteral("MenuAbout"),
    };
    return open.contains(name);
}

} // namespace

// A rename handed to the run worker: the prepared run, the names computed over its own copy of
// the rows (the worker reads nothing of the list), and what it returned.
struct MainWindow::WindowRun {
    PreparedRename Prepared;
    RowNameFunction Names;
    bool ResolveClashes = false;
    TextLookup Text;
    std::string MovedStatus;
    RenameRunResult Result;
    // An undo (or redo) instead: the run it turns back, and what the core did.
    uint64_t UndoId = 0;
    bool ShowRefusal = true; // else the caller waits and shows it
    std::optional<norvanta::Result<ReplayReport>> UndoReport;
};

void MainWindow::SetWaitedRunRows(size_t rows) {
    WaitedRunRows() = rows;
}

void MainWindow::BuildRunControls() {
    m_runWorker = new RunWorker(this);
    connect(m_runWorker, &RunWorker::Advanced, this, &MainWindow::ShowRunProgress);
    connect(m_runWorker, &RunWorker::Finished, this, &MainWindow::RunFinished);
    m_buttonCancelRun = new QToolButton(statusBar());
    m_buttonCancelRun->setObjectName(QStringLiteral("ButtonCancelRun"));
    m_buttonCancelRun->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_buttonCancelRun->setVisible(false);
    connect(m_buttonCancelRun, &QToolButton::clicked, this, &MainWindow::ButtonCancelRunClick);
    statusBar()->addPermanentWidget(m_buttonCancelRun);
}

void MainWindow::MenuRenameClick() {
    if (m_renaming) return;
    MainWindowRenameHost host(*this);
    if (m_files.RowCount() == 0) {
        host.ShowItemCount();
        return;
    }
    const RenameOptions options = ReadRenameOptions();
    // Half the rules are not run: nothing is renamed while one cannot work.
    if (!ShowOptionProblem(options)) return;
    // The random names of the run are the ones shown.
    FollowNameState(options);
    host.ShowItemCount();
    Result<PreparedRename> prepared = PrepareListRename(m_files, WindowHistoryPlace());
    if (!prepared) {
        // Nothing was renamed: without a record of the run there would be no way back.
        if (prepared.error().Code == kInterruptedRunCode)
            AskAboutInterruptedRuns();
        else
            MessageBox::Critical(
                this, QStringLiteral("Norvanta"),
                ToQ(FormatText(DirectText(texts::kJournalFailed), {prepared.error().Message})));
        return;
    }
    auto run = std::make_shared<WindowRun>();
    run->Prepared = std::move(*prepared);
    NameContext context = m_nameContext;
    context.RowCount = static_cast<int64_t>(run->Prepared.Rows.size());
    run->Names = ComputedNewNames(options, std::move(context), [rows = &run->Prepared.Rows](size_t row) {
        return std::string((*rows)[row].Path);
    });
    run->ResolveClashes = options.SameName;
    run->Text = LanguageFileLookup(m_languagePath);
    run->MovedStatus = RowStatusText(RowResult::Succeeded, run->Text);
    const bool waited = run->Prepared.Rows.size() < WaitedRunRows();
    // A sort waiting for metadata would reorder the rows under the run.
    m_metadataWarmer->Cancel();
    m_pendingSortColumn = -1;
    m_run = run;
    m_renaming = true;
    if (!waited) {
        m_planMarks->KeepPlanOnly();
        LockForRun(true);
        UpdateStatusBar(ToQ(DirectText(texts::kRenameUnderWay)));
        m_progressBar->setRange(0, 1000);
        m_progressBar->setValue(0);
        m_progressBar->setVisible(true);
        m_buttonCancelRun->setText(ToQ(DirectText(texts::kButtonCancelRun)));
        m_buttonCancelRun->setEnabled(true);
        m_buttonCancelRun->setVisible(true);
    }
    const bool askOnConflicts = SettingsFile(m_settingsPath).Read(settings::kAskOnConflicts) == 1;
    m_runWorker->Start([this, run, askOnConflicts, options](const RunControl& control,
                                                            const ProgressFunction& progress) {
        RunControl asking = control;
        // Asked of the run's own plan, made against the folders as they are now: the question
        // counts what the run then does.
        asking.Confirm = [this, askOnConflicts, &options](const RenamePlan& plan) {
            const size_t pending = CountPending(plan);
            const size_t conflicts = CountConflicts(plan);
            if (pending == 0 && (conflicts == 0 || !askOnConflicts)) return true;
            size_t first = 0;
            while (first < plan.Rows.size() && !IsConflict(plan, first))
                ++first;
            // The run waits for the answer, so its plan stays while the window looks at it.
            return m_runWorker->AskOnWindow([&] {
                // Names that wait for their files' content: the run waits for them too.
                if (NamesKnownForRun(plan, options) &&
                    (conflicts == 0 || !askOnConflicts || ConfirmConflicts(conflicts, first)))
                    return true;
                // The marks show the rows the run stopped at.
                m_planMarks->Adopt(m_files, options, m_nameContext, std::make_shared<const RenamePlan>(plan));
                ShowPlanMarks();
                return false;
            });
        };
        run->Result =
            CarryOutListRename(run->Prepared, run->Names, run->ResolveClashes, run->Text, progress, asking);
    });
    if (waited) m_runWorker->Wait();
}

void MainWindow::ShowRunProgress() {
    if (!m_run) return;
    const std::vector<size_t> moved = m_runWorker->TakeMovedRows();
    for (size_t row : moved)
        m_files.SetStatus(row, m_run->MovedStatus);
    if (!moved.empty()) m_listPanel->Model()->Repaint();
    if (m_progressBar->isVisible() && m_runWorker->Total() > 0)
        m_progressBar->setValue(static_cast<int>(m_runWorker->Done() * 1000 / m_runWorker->Total()));
}

void MainWindow::RunFinished() {
    std::shared_ptr<WindowRun> run = std::move(m_run);
    if (!run) return;
    m_progressBar->setVisible(false);
    m_buttonCancelRun->setVisible(false);
    std::optional<Error> failure;
    bool moved = false;
    const bool undo = run->UndoId != 0;
    const bool showRefusal = run->ShowRefusal;
    {
        MainWindowRenameHost host(*this);
        if (undo) {
            const Result<ReplayReport> report = FinishListUndo(
                m_files, run->UndoId, std::move(*run->UndoReport), host, LanguageFileLookup(m_languagePath));
            if (!report) failure = report.error();
            // Asked of the disk again, refused or not, as files may have moved.
            moved = true;
        } else {
            Result<RenameRunResult> finished = FinishListRename(
                m_files, run->Prepared, std::move(run->Result), host, RenameLogPath(), WindowHistoryPlace());
            if (!finished) failure = finished.error();
            moved = finished && !finished->RenamedNothing;
        }
        run.reset();
        // The run's per-row results (a million statuses, outcomes and pairs) go before the memory
        // they held is handed back.
    }
    LockForRun(false);
    m_renaming = false;
    // A reading of the files' content started meanwhile keeps the rename unavailable.
    ShowRenameAvailable();
    if (failure && undo && showRefusal) ShowUndoRefusal(*failure);
    if (failure && undo && !showRefusal) m_undoRefusal = failure;
    if (failure && !undo)
        MessageBox::Critical(this, QStringLiteral("Norvanta"),
                             ToQ(FormatText(DirectText(texts::kJournalFailed), {failure->Message})));
    if (moved) {
        // The files moved: what was planned no longer holds.
        m_planMarks->Forget();
        ShowPlanMarks();
    }
    ReleaseFreedMemory();
    for (const std::vector<std::string>& paths : std::exchange(m_handoffDuringRun, {}))
        AddHandoffPaths(paths);
    const AfterRun after = std::exchange(m_afterRun, AfterRun::Nothing);
    // Once this event is over: the finishing steps above may have queued work of their own.
    if (after == AfterRun::Close) QTimer::singleShot(0, this, &QWidget::close);
    if (after == AfterRun::Exit) QTimer::singleShot(0, this, &MainWindow::MenuStopClick);
}

void MainWindow::ButtonCancelRunClick() {
    if (!m_runWorker->Running() || m_runWorker->Stopping()) return;
    m_runWorker->Stop();
    m_buttonCancelRun->setEnabled(false);
    UpdateStatusBar(ToQ(DirectText(texts::kStoppingRun)));
}

bool MainWindow::StopRunFirst(AfterRun after) {
    if (!m_renaming) return true;
    // Asked already: the window goes once the run has stopped.
    if (m_afterRun != AfterRun::Nothing) {
        m_afterRun = after;
        return false;
    }
    const auto answer =
        MessageBox::Question(this, QStringLiteral("Norvanta"), ToQ(DirectText(texts::kStopRunQuestion)));
    if (answer != QMessageBox::Yes) return false;
    // The run may have ended while the question was open.
    if (!m_renaming) return true;
    m_afterRun = after;
    ButtonCancelRunClick();
    return false;
}

void MainWindow::LockForRun(bool lock) {
    if (!lock) {
        for (const QPointer<QObject>& object : std::exchange(m_lockedForRun, {})) {
            if (auto* action = qobject_cast<QAction*>(object.data())) action->setEnabled(true);
            if (auto* widget = qobject_cast<QWidget*>(object.data())) widget->setEnabled(true);
        }
        delete m_runInputGuard;
        m_runInputGuard = nullptr;
        return;
    }
    const auto disable = [this](QObject* object) {
        auto* action = qobject_cast<QAction*>(object);
        auto* widget = qobject_cast<QWidget*>(object);
        if (action && action->isEnabled())
            action->setEnabled(false);
        else if (widget && widget->isEnabled())
            widget->setEnabled(false);
        else
            return;
        m_lockedForRun.emplace_back(object);
    };
    // Containers: their children come back as each was.
    disable(m_panel1);
    disable(m_toolBar);
    disable(m_dropHandGivenLabel);
    for (QWidget* child : m_listPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_listPanel->View()) disable(child);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->menu() && !action->isSeparator() && !OpenDuringRun(action->objectName()))
                disable(action);
    m_runInputGuard = new RunInputGuard(this);
    m_listPanel->View()->installEventFilter(m_runInputGuard);
    m_listPanel->View()->viewport()->installEventFilter(m_runInputGuard);
}

HistoryPlace MainWindow::WindowHistoryPlace() const {
    // The history size is read from the settings file at each call, so a changed setting counts
    // from the next run or undo.
    return HistoryPlace{{}, HistorySize(m_settingsPath)};
}

std::optional<Error> MainWindow::UndoRun(uint64_t id, bool wait) {
    if (m_renaming) return std::nullopt;
    const Result<uint64_t> turned = ListUndoRun(m_files, id);
    if (!turned) return turned.error();
    if (*turned == 0) return std::nullopt;
    auto run = std::make_shared<WindowRun>();
    run->UndoId = *turned;
    run->ShowRefusal = !wait;
    const bool waited = wait || m_files.RowCount() < WaitedRunRows();
    m_run = run;
    m_renaming = true;
    if (!waited) {
        m_planMarks->KeepPlanOnly();
        LockForRun(true);
        m_progressBar->setRange(0, 1000);
        m_progressBar->setValue(0);
        m_progressBar->setVisible(true);
    }
    m_runWorker->Start(
        [run, place = WindowHistoryPlace()](const RunControl&, const ProgressFunction& progress) {
            run->UndoReport = UndoHistoryRun(place, run->UndoId, progress);
        });
    if (!waited) return std::nullopt;
    m_runWorker->Wait();
    return std::exchange(m_undoRefusal, std::nullopt);
}

void MainWindow::ShowUndoRefusal(const Error& refused) {
    if (refused.Code == kInterruptedRunCode)
        AskAboutInterruptedRuns();
    else
        MessageBox::Critical(this, QStringLiteral("Norvanta"),
                             ToQ(FormatText(DirectText(texts::kUndoRefused), {refused.Message})));
}

void MainWindow::MenuCancelRenameClick() {
    // With no renamed files on record there is nothing to undo, and the question is not asked.
    if (m_files.RenamedList().empty()) return;
    const auto answer =
        MessageBox::Question(this, QStringLiteral("Norvanta"), ToQ(DirectText(texts::kCancelRenameQuestion)));
    if (answer != QMessageBox::Yes) return;
    // Runs once the current event has been handled.
    QTimer::singleShot(0, this, &MainWindow::CancelRenameThread);
}

void MainWindow::CancelRenameThread() {
    if (m_renaming) return;
    // A long undo goes on while the window answers; its refusal is shown when it ends.
    if (const std::optional<Error> refused = UndoRun(0, false)) ShowUndoRefusal(*refused);
}

void MainWindow::AskAboutInterruptedRuns() {
    const Result<std::string> folder = JournalFolder({}, false);
    if (!folder) return;
    // Runs cut short before their plan was on disk moved nothing: closed without a question.
    (void)NoInterruptedRun(*folder);
    std::vector<RunRecord> runs = FindInterruptedRuns(*folder);
    std::erase_if(runs, [](const RunRecord& run) { return !run.Planned; });
    if (runs.empty()) return;
    // The newest tells the story; the recovery deals with every one, as the command line's does.
    const RunRecord& run = runs.back();
    const RecoveryState state = InspectInterruptedRun(run);
    const std::string question =
        FormatText(DirectText(texts::kInterruptedRunQuestion),
                   {std::to_string(run.Id), RunTimeText(run.Header.Time), run.Header.Folder,
                    std::to_string(state.AtStart), std::to_string(state.AtEnd), std::to_string(state.Between),
                    std::to_string(state.Missing)});
    const QMessageBox::StandardButton answer =
        MessageBox::Choose(this, QStringLiteral("Norvanta"), ToQ(question),
                           {{QMessageBox::Yes, ToQ(DirectText(texts::kFinishRun))},
                            {QMessageBox::No, ToQ(DirectText(texts::kRollBackRun))},
                            {QMessageBox::Cancel, ToQ(DirectText(texts::kLater))}});
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    size_t moved = 0;
    size_t already = 0;
    size_t failed = 0;
    std::vector<std::string> problems;
    for (const RecoveryOutcome& outcome : RecoverInterruptedRuns(*folder, answer == QMessageBox::Yes)) {
        if (!outcome.Report) {
            problems.push_back(outcome.Report.error().Message);
            continue;
        }
        moved += outcome.Report->Moved;
        already += outcome.Report->AlreadyThere;
        failed += outcome.Report->Failed;
        problems.insert(problems.end(), outcome.Report->Reasons.begin(), outcome.Report->Reasons.end());
        if (outcome.Report->JournalError) problems.push_back(outcome.Report->JournalError->Message);
    }
    const std::string summary =
        FormatText(DirectText(texts::kRecovered),
                   {std::to_string(moved), std::to_string(already), std::to_string(failed)});
    UpdateStatusBar(ToQ(summary));
    if (problems.empty()) {
        MessageBox::Information(this, QStringLiteral("Norvanta"), ToQ(summary));
        return;
    }
    std::string details;
    for (const std::string& problem : problems)
        details += "\n" + problem;
    MessageBox::Critical(this, QStringLiteral("Norvanta"),
                         ToQ(summary + "\n" + FormatText(DirectText(texts::kRecoverFailed), {details})));
}

void MainWindow::MenuHistoryClick() {
    const Result<std::string> folder = JournalFolder({}, false);
    // The folder is looked up once and copied into the callback, while the runs are read again at
    // each call, so the dialog can show the state after an undo. Without a folder it gets an empty
    // list.
    HistoryDialog dialog([folder] { return folder ? RunHistory(*folder) : std::vector<HistoryEntry>(); },
                         [this](uint64_t id) -> std::optional<std::string> {
                             // Only the message is passed on, so a refusal over an interrupted run
                             // is reported in the dialog and does not open the recovery question.
                             if (std::optional<Error> refused = UndoRun(id)) return refused->Message;
                             return std::nullopt;
                         },
                         LanguageFileLookup(m_languagePath), this);
    ModalWindow::Exec(dialog);
}

// ---- Other windows ----

void MainWindow::MenuSetClick() {
    SettingsDialog dialog(this);
    ModalWindow::Exec(dialog);
    // A language chosen there shows at once.
    ApplyLanguageLive();
}

void MainWindow::MenuItemFileTimeClick() {
    // Passes a callback and not a copy, so the dialog gets the list as it stands when it asks.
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
