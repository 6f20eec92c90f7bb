// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// MainWindow: wires the option pages, the list panel, the menus and the life of the window.

#include "base/result.h"
#include "config/language.h"
#include "config/profile.h"
#include "filelist/file_list.h"
#include "filelist/row_names.h"
#include "journal/run_history.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"
#include "textmode/text_mode.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace norvanta {

class CustomSplitter;
class MetadataWarmer;
class PlanMarks;
class RunWorker;
struct RenamePlan;
class DeletePage;
class HistoryBoxes;
class InsertPage;
class ListPanel;
class ListView;
class OptionPage;
class ReplacePage;
class ScriptPage;
class SerialPage;
class SwitchesPage;
class TemplatePage;
class TextModePage;
class ToolBar;
class WholePage;
class ListViewModel;

// The main window (TForm1): option pages, the file list and its view, tool bar, menus.
class MainWindow : public QMainWindow, private FileListListener {
    Q_OBJECT
public:
    struct StartOptions {
        // Command-line arguments after the program name, as bytes.
        std::vector<std::string> Args;
        // Folder of the start-up list file; empty means the system's temporary folder.
        std::string StartupListFolder;
        bool ReadStartupList = true;
    };

    MainWindow();
    explicit MainWindow(StartOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Test seams: what a restart does (default: start a new instance with "/restart"), and
    // the hand-off set-up point run at step 2 of the creation.
    using RestartFunction = std::function<bool(QString& error)>;
    static void SetRestartFunction(RestartFunction function);
    using HandoffSetUp = std::function<void(MainWindow&)>;
    static void SetHandoffSetUp(HandoffSetUp function);
    // Test seam: runs on the reading worker before a row's file is read for its new name.
    using ContentReadHook = std::function<void(const std::string& path)>;
    static void SetContentReadHook(ContentReadHook hook);

    // ---- Options ----
    // The options the controls set, read through the profile table as a profile file is.
    RenameOptions ReadRenameOptions() const;
    // The controls as a profile, with the delete page's spin edits a profile file leaves out.
    Profile OptionSnapshot() const;
    void ResetRenameOption();
    Profile CurrentProfile() const;
    // Sets the controls from profile entries; stops at the first that fails (message returned).
    void ApplyProfileEntries(const Profile& profile);
    bool ExportOption(const std::string& file);
    // The options of a rename as the last-used profile; a failure is shown once per window.
    void SaveLastOptions();
    bool ImportOption(const std::string& file);

    // ---- List ----
    FileListModel& Files() { return m_files; }
    ListViewModel* Model() const;
    ListView* View() const;
    void UpdateListViewCount();
    void UpdateStatusBar(const QString& text = {});
    void UpdateStatusBar2(size_t count);
    QString StatusText() const;
    void AdjustColumnWidth();
    void AddFile(const std::string& path);
    void AddHandoffPaths(const std::vector<std::string>& paths);
    void FormDropFiles(const std::vector<std::string>& paths);

    // The plan of the shown rows (numbered names, planned failures) is in.
    bool PlanReady() const;
    // Files are being read for the rows' new names (the rows wait, shown as pending).
    bool ReadingNames() const;
    // Whether the row's new name waits for its file's content.
    bool NewNamePending(size_t row);
    // "停止读取": the reading stops; the rows not read stay pending.
    void StopReadingClick();
    // The rows the plan says a run now would fail on, as the status bar counts them.
    size_t ConflictCount() const;

    // ---- Window ----
    void LockControls(bool lock);
    bool WindowOnTop() const { return m_onTop; }
    const std::string& LanguageFile() const { return m_languagePath; }
    const LanguageTable& Language() const { return m_language; }
    std::string Text(const TextKey& key) const;       // table lookup (LookupText)
    std::string DirectText(const TextKey& key) const; // ReadLanguageText with the kept path
    // The form of a text with a count that the language's plural rule gives the count.
    std::string CountText(const TextKey& key, uint64_t count) const;       // table lookup
    std::string DirectCountText(const TextKey& key, uint64_t count) const; // direct lookup
    QTimer* Timer1() const { return m_timer1; }
    bool RenameRunning() const { return m_renaming; }
    // Runs of fewer rows than this are waited for by the click, as short as they are; longer ones
    // go on while the window answers, with a Cancel button. Test seam: 0 waits for none.
    static void SetWaitedRunRows(size_t rows);
    // The tag note window (hidden until the mouse is over the "？" label).
    QWidget* TagNote() const;
    // Builds the row menu and opens it (without blocking) at a point of the list's viewport;
    // nullptr when the list has no rows or none is selected.
    QMenu* ShowRowMenu(const QPoint& viewportPos);

public slots:
    void UpdateFileName();
    void MenuAddFileClick();
    void MenuAddFileFromDirClick();
    void MenuItemMenuItemFromClipboardClick();
    void MenuItemMenuItemFromTxtClick();
    void MenuItemToClipboardClick();
    void MenuItemToTxtClick();
    void ToolButtonCopyClick();
    void MenuRestartClick();
    void MenuStopClick();
    void MenuRenameClick();
    void MenuCancelRenameClick();
    void CancelRenameThread();
    // An interrupted run found in the state folder: finish it, roll it back, or later.
    void AskAboutInterruptedRuns();
    void MenuHistoryClick();
    void MenuResetClick();
    void ClearList();
    void MenuSetClick();
    void MenuThemeLightClick();
    void MenuThemeDarkClick();
    void MenuThemeAutoClick();
    void MenuItemFileTimeClick();
    void MenuItemImportOptionClick();
    void MenuItemExportOptionClick();
    void MenuHelpClick();
    void MenuDonateClick();
    void MenuAboutClick();
    void BitBtn1Click();
    void BitBtnRefreshClick();
    void ComboBoxFilterChange();
    void LabelSelectAllClick();
    void LabelSelectInvertClick();
    void ListView1ContextPopup(const QPoint& pos);
    void MenuItemClick(QAction* item);
    void ListView1ColumnClick(int column);
    // Sorts by the column at once (the header click, once any metadata it needs is read).
    void SortByColumn(int column);
    bool MetadataReading() const;
    // Lists longer than this read their metadata in the background before such a sort, without
    // first looking whether it is all read already (shorter lists whose files are read sort at once).
    void SetMetadataReadAtOnce(size_t rows) { m_metadataReadAtOnce = rows; }
    // List view commands: in-place edit of one new name, opening a row's file or folder.
    void ListView1DblClick();
    void EditExitHandler();
    bool RestartApplication();
    // The language the settings name now, applied to this window: its captions, menus, hints,
    // lists, columns and status bar; the list, the options and the page stay as they are.
    void ApplyLanguageLive();
    // Drops every hand-given name: the rows take their computed names again.
    void DropHandGivenNames();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shows an options snapshot's problem (or clears the last one); false when there is one.
    // Checks the options; a problem shows on the status bar (and on the find box when it is one of
    // its patterns). False when there is one.
    bool ShowOptionProblem(const RenameOptions& options);
    // FileListListener
    void ListViewCountChanged(size_t rowCount) override;
    void ListViewRepaint() override;
    void StatusBarRowCount(size_t rowCount) override;
    void StatusBarCheckedCount(size_t rowCount, size_t checkedCount) override;
    void StatusBarFilteredCount(size_t rowCount) override;
    void ExtensionBoxesChanged() override;
    void TextModeRefresh() override;
    void TextModeClear() override;
    void SortIndicatorChanged(int previousColumn, int column, bool ascending) override;
    void DelayedActionRequested(DelayedAction action, int intervalMs) override;

    void BuildDesign();
    void BuildMenus();
    void BuildToolBar();
    void BuildPages();
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void ApplyLanguageToControls();
    // Captions by component name; a name the function has no caption for keeps its own.
    // keepInputs leaves the drop-downs' and memos' texts, which the user may have typed.
    void ApplyCaptions(const std::function<std::optional<std::string>(const std::string&)>& caption,
                       bool keepInputs);
    void SetKeyedTexts();
    void FillItemLists(const TagDescriptionList& tags);
    // The names a screen reader gives the controls, in the interface language.
    void NameControlsForReaders();
    void WireEvents();
    void AddFileNameToMemo();
    void Memo1Change();
    void ShowTextModeLines();
    // The text page's replace bar.
    void SpeedButtonTextReplaceClick();
    void SpeedButtonCancelReplaceClick();
    void SpeedButtonCaseClick();
    void SpeedButtonTextRegexClick();
    void ShowReplaceState();
    // Every option page's controls as profile entries, in page order.
    Profile PagesProfile() const;
    OptionPage* PageOf(std::string_view name) const;
    void SyncFolderScanOptions();
    void RunDelayed();
    void WriteAndApplyTheme(const char* value);
    // Started by a restart: the list, marks, options and page the window before left.
    void TakeOverRestartedWork();
    // The random names hold for one state of the options and the list; another state (or
    // Refresh) draws new ones, and the plan made with the old ones is dropped.
    void FollowNameState(const RenameOptions& options);
    void DrawRandomNames();
    // The status bar's count of the hand-given names the run will use.
    void ShowHandGivenNames();
    // The plan of the shown rows came in: numbered names, planned failures and their count.
    void ShowPlanMarks();
    // Selects the first row that would fail and scrolls to it.
    void JumpToFirstConflict();
    // A row that would fail and has no status of a run: it is marked and counted.
    void ShowScriptProblem(const RenamePlan* plan);
    bool ShowsConflict(const RenamePlan& plan, size_t row) const;
    // Asks before a run that would fail on some rows (the run's own plan counts them); false when
    // the user cancels, and the first of them is then shown.
    bool ConfirmConflicts(size_t conflicts, size_t firstConflict);
    // Drops the painted names: the next paint computes them again.
    void ForgetShownNames();
    RowNameFunction ShownNewNames(const RenameOptions& options) const;
    // The new name the list view paints for a row.
    std::string NewNameForRow(size_t row);
    // ---- Reading the files' content for the names (main_window_reading.cpp) ----
    // The shown names use the readers' caches only; this context reads, on the worker.
    NameContext ContentReadingContext() const;
    // The row's name waits for its file: read the files for these options unless done already.
    void NoteNamePending(size_t row, const RenameOptions& options);
    void ReadContentForNames(const RenameOptions& options);
    bool ReadingFor(const RenameOptions& options) const;
    void ContentReadProgress(qint64 done, qint64 total);
    void ShowReadingProgress();
    void ContentRead();
    void HideReadingProgress();
    // Ends a reading for options no longer shown when the names shown now need nothing of it.
    void DropStaleReading();
    // A metadata column's cell waits for its file: the list's files are read on a worker.
    void ReadColumnMetadata(size_t row);
    // Every row's metadata is read already (for a sort at once).
    bool MetadataKnown() const;
    // Rename is offered while no row waits for its file.
    void ShowRenameAvailable();
    // False (and the files read again) when some row's name is not known.
    bool NamesKnownForRun(const RenamePlan& plan, const RenameOptions& options);
    // A new name typed in the list: the painted names are stale.
    void NewNameEdited();
    QWidget* FindControl(std::string_view name) const;
    // The run journals: the user's private state folder, as many runs as the settings keep.
    HistoryPlace WindowHistoryPlace() const;
    // Turns back run `id` (0: the list's last run) through the core on the run worker; the
    // refusal. With `wait` the caller waits for the end (and gets a late refusal too); else a
    // long undo goes on while the window answers and a late refusal is shown when it ends.
    std::optional<Error> UndoRun(uint64_t id, bool wait = true);
    void ShowUndoRefusal(const Error& refused);

    // ---- A rename under way on the run worker ----
    struct WindowRun;
    enum class AfterRun : uint8_t { Nothing, Close, Exit };
    void BuildRunControls();
    // The list and the options stay as they are while files move: every control that would
    // change them is disabled (and set back as it was), the list only scrolls.
    void LockForRun(bool lock);
    void ShowRunProgress();
    void RunFinished();
    void ButtonCancelRunClick();
    // Asked to close or quit while a run is under way: true when nothing runs (any more) and the
    // window may go; else the run is asked to stop (if the user agrees) and `after` follows it.
    bool StopRunFirst(AfterRun after);

    friend class MainWindowRenameHost;

    StartOptions m_start;
    FileListModel m_files;
    LanguageTable m_language;
    std::string m_languagePath;
    std::string m_settingsPath;
    bool m_pictureToolAtStart = false;
    bool m_onTop = false;
    bool m_renaming = false;
    bool m_created = false;
    bool m_lastOptionsFailureShown = false;
    int m_recordsCount = 5;

    // The new names under one snapshot of the options, for one pass of painting; dropped when
    // control returns to the event loop, so every paint sees the controls as they are.
    RowNameFunction m_paintNames;
    // The clock and readers every new name of this window is computed with, and the random names
    // drawn for the state of the options and the list below.
    NameContext m_nameContext;
    std::optional<RenameOptions> m_randomOptions;
    uint64_t m_randomRevision = 0;
    uint64_t m_paintGeneration = 0;
    size_t m_memoRow = static_cast<size_t>(-1);
    uint64_t m_memoGeneration = 0;
    std::string m_memoName;
    bool m_memoPending = false;
    std::optional<RenameOptions> m_paintOptions;

    // What the names need of the files is read on a worker for one state of the options and
    // the list.
    enum class ContentReading { Idle, Running, Done, Stopped };
    MetadataWarmer* m_contentReader = nullptr;
    ContentReading m_contentReading = ContentReading::Idle;
    std::optional<RenameOptions> m_readOptions;
    uint64_t m_readRevision = 0;
    uint64_t m_readCheckGeneration = static_cast<uint64_t>(-1);
    qint64 m_readDone = 0;
    qint64 m_readTotal = 0;
    QToolButton* m_stopReadingButton = nullptr;
    QTimer* m_readClock = nullptr;
    // Reads the files of the metadata columns, once for each state of the list.
    MetadataWarmer* m_columnReader = nullptr;
    std::optional<uint64_t> m_columnReadRevision;
    QElapsedTimer m_readStarted;
    bool m_statusShowsReading = false;

    // Says when the list's pending refresh or clear runs.
    QTimer* m_timer1 = nullptr;

    // Layout
    QWidget* m_panel1 = nullptr;
    ListPanel* m_listPanel = nullptr;
    CustomSplitter* m_splitter = nullptr;
    QTabWidget* m_pages = nullptr;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_conflictsLabel = nullptr;
    QLabel* m_handGivenLabel = nullptr;
    QLabel* m_dropHandGivenLabel = nullptr;
    PlanMarks* m_planMarks = nullptr;
    // Reads the files' metadata before a sort by a metadata column.
    MetadataWarmer* m_metadataWarmer = nullptr;
    int m_pendingSortColumn = -1;
    size_t m_metadataReadAtOnce = 2000;
    void MetadataRead();
    QProgressBar* m_progressBar = nullptr;
    QToolButton* m_buttonCancelRun = nullptr;
    RunWorker* m_runWorker = nullptr;
    std::shared_ptr<WindowRun> m_run;
    std::optional<Error> m_undoRefusal; // of an undo its caller waited for
    AfterRun m_afterRun = AfterRun::Nothing;
    // Paths handed over by a later start while files move: added once the run has ended.
    std::vector<std::vector<std::string>> m_handoffDuringRun;
    // What LockForRun disabled, to enable again.
    std::vector<QPointer<QObject>> m_lockedForRun;
    QObject* m_runInputGuard = nullptr;

    // Tool bar
    ToolBar* m_toolBar = nullptr;
    QToolButton* m_buttonCancelRename = nullptr;

    // Menus
    QAction* m_menuCancelRename = nullptr;

    // Option pages, in their tab order ("脚本模式" hidden before "选项")
    WholePage* m_wholePage = nullptr;
    ReplacePage* m_replacePage = nullptr;
    InsertPage* m_insertPage = nullptr;
    DeletePage* m_deletePage = nullptr;
    SerialPage* m_serialPage = nullptr;
    TemplatePage* m_templatePage = nullptr;
    TextModePage* m_textModePage = nullptr;
    ScriptPage* m_scriptPage = nullptr;
    SwitchesPage* m_switchesPage = nullptr;
    std::vector<OptionPage*> m_optionPages;
    HistoryBoxes* m_historyBoxes = nullptr;
    std::unique_ptr<TextModeEditor> m_textMode;
};

} // namespace norvanta
