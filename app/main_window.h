#pragma once

#include "app/list_commands.h"
#include "base/result.h"
#include "config/language.h"
#include "config/profile.h"
#include "filelist/file_list.h"
#include "filelist/row_names.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"
#include "textmode/text_mode.h"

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
class PlanMarks;
class ListView;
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
    bool ImportOption(const std::string& file);

    // ---- List ----
    FileListModel& Files() { return m_files; }
    ListViewModel* Model() const { return m_model; }
    ListView* View() const { return m_listView; }
    std::string NewNameForRow(size_t row);
    void UpdateListViewCount();
    void UpdateStatusBar(const QString& text = {});
    void UpdateStatusBar2(size_t count);
    QString StatusText() const;
    void AddColumnToListView(ColumnKind kind, const QString& caption, int index, int width);
    void DeleteColumnByName(const QString& caption);
    void AdjustColumnWidth();
    void AddFile(const std::string& path);
    void AddHandoffPaths(const std::vector<std::string>& paths);
    void FormDropFiles(const std::vector<std::string>& paths);

    // ---- Window ----
    void LockControls(bool lock);
    void ToolBarSetSize(int size, bool showText);
    void LastToolButtonSetPos();
    bool WindowOnTop() const { return m_onTop; }
    const std::string& LanguageFile() const { return m_languagePath; }
    const LanguageTable& Language() const { return m_language; }
    std::string Text(const TextKey& key) const;       // table lookup (LookupText)
    std::string DirectText(const TextKey& key) const; // ReadLanguageText with the kept path
    QTimer* Timer1() const { return m_timer1; }
    bool RenameRunning() const { return m_renaming; }
    // The tag note window (hidden until the mouse is over the "？" label).
    QWidget* TagNote() const { return m_tagNote; }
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
    void LabelAddTemplateClick();
    void ComboBoxTemplateChange();
    void ComboBoxDeleteDirectionChange();
    void MenuItemSetIconSize(QAction* item);
    void MenuItemShowTextClick();
    void ToolBar1ContextPopup(const QPoint& pos);
    void ListView1ContextPopup(const QPoint& pos);
    void MenuItemClick(QAction* item);
    void ListView1ColumnClick(int column);
    // List view commands: in-place edit of one new name, opening a row's file or folder.
    void ListView1DblClick();
    void EditExitHandler();
    void OpenFile();
    void OpenFileInDir();
    bool RestartApplication();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows an options snapshot's problem (or clears the last one); false when there is one.
    bool ShowOptionProblem(const Result<void>& checked);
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
    void BuildListPanel();
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void ApplyLanguageToControls();
    void SetKeyedTexts();
    void FillItemLists();
    void WireEvents();
    void LoadHistory(const class SettingsFile& settings);
    void SaveHistory(class SettingsFile& settings);
    void AddComboboxItem(QComboBox* box);
    bool DeleteComboboxItem(QComboBox* box, QKeyEvent* key);
    void ShowTagNote();
    void AddFileNameToMemo();
    void Memo1Change();
    void ShowTextModeLines();
    void TextModeButtonClick(int which);
    void SyncFolderScanOptions();
    std::vector<size_t> SelectedRows() const;
    std::string RowCellText(size_t row, ColumnKind kind);
    void RunDelayed();
    void WriteThemeAndRestart(const char* value);
    void TagBoxPicked(QComboBox* box);
    bool ShowsCustomNames() const;
    // The plan of the shown rows came in: numbered names, planned failures and their count.
    void ShowPlanMarks();
    // Selects the first row that would fail and scrolls to it.
    void JumpToFirstConflict();
    // Asks before a run that would fail on some rows; false when the user cancels.
    bool ConfirmConflicts(const RenameOptions& options);
    // Drops the painted names: the next paint computes them again.
    void ForgetShownNames();
    RowNameFunction ShownNewNames(const RenameOptions& options) const;
    QWidget* FindControl(std::string_view name) const;

    friend class MainWindowRenameHost;
    friend class ListViewCommandFilter;

    // List view commands (list_commands.cpp).
    void WireListCommands();
    bool ListViewCommandEvent(QObject* watched, QEvent* event);
    bool ListView1MouseDown(QMouseEvent* event);
    bool ListView1KeyDown(QKeyEvent* event);
    bool ListViewDragEvent(QEvent* event);
    void RowMenuReorder(const QString& caption);
    void SelectRows(const std::vector<size_t>& rows);
    QPointer<QLineEdit> m_editor;
    size_t m_editedRow = 0;
    QString m_editorShown;
    std::string m_editorShownBytes;
    std::string m_editorNewName;
    QPoint m_dragStart;
    bool m_dragArmed = false;
    // A member, not a child: it is gone before the children are destroyed, so their last focus
    // events no longer reach a half-destroyed window.
    ListViewCommandFilter m_listCommandFilter{*this};

    StartOptions m_start;
    FileListModel m_files;
    LanguageTable m_language;
    std::string m_languagePath;
    std::string m_settingsPath;
    TagDescriptionList m_tagDescriptions;
    bool m_pictureToolAtStart = false;
    bool m_onTop = false;
    bool m_renaming = false;
    bool m_created = false;
    int m_recordsCount = 5;

    // The new names under one snapshot of the options, for one pass of painting; dropped when
    // control returns to the event loop, so every paint sees the controls as they are.
    RowNameFunction m_paintNames;
    bool m_paintCustomNames = false;
    // The clock and readers every new name of this window is computed with.
    NameContext m_nameContext;
    uint64_t m_paintGeneration = 0;
    size_t m_memoRow = static_cast<size_t>(-1);
    uint64_t m_memoGeneration = 0;
    std::string m_memoName;

    // Says when the list's pending refresh or clear runs.
    QTimer* m_timer1 = nullptr;

    // Layout
    QWidget* m_toolBar = nullptr;
    QWidget* m_panel1 = nullptr;
    QWidget* m_panel2 = nullptr;
    QWidget* m_panel3 = nullptr;
    CustomSplitter* m_splitter = nullptr;
    QTabWidget* m_pages = nullptr;
    ListView* m_listView = nullptr;
    ListViewModel* m_model = nullptr;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_conflictsLabel = nullptr;
    PlanMarks* m_planMarks = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QWidget* m_tagNote = nullptr;
    QLabel* m_tagNoteLabel = nullptr;
    std::vector<QCheckBox*> m_extensionBoxes;

    // Tool bar
    std::vector<QToolButton*> m_toolButtons;
    QWidget* m_toolSeparator = nullptr;
    QToolButton* m_buttonSetTop = nullptr;
    QToolButton* m_buttonCancelRename = nullptr;
    QMenu* m_toolBarMenu = nullptr;
    std::vector<QAction*> m_sizeItems;
    QAction* m_showTextItem = nullptr;
    int m_iconSize = 2;

    // Menus
    QAction* m_menuCancelRename = nullptr;

    // Page "整体"
    QComboBox* m_filter = nullptr;
    QRadioButton* m_radioUppercase = nullptr;
    QRadioButton* m_radioLowercase = nullptr;
    QRadioButton* m_radioFirstUppercase = nullptr;
    QRadioButton* m_radioRandomNumber = nullptr;
    QRadioButton* m_radioIncreaseNumber = nullptr;
    QRadioButton* m_radioNoChange1 = nullptr;
    QComboBox* m_fileName = nullptr;
    QComboBox* m_transform = nullptr;
    QRadioButton* m_radioUppercaseExt = nullptr;
    QRadioButton* m_radioLowercaseExt = nullptr;
    QRadioButton* m_radioNoChange2 = nullptr;
    QRadioButton* m_radioDeleteExt = nullptr;
    QComboBox* m_extName = nullptr;
    // Page "替换"
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_regex = nullptr;
    QCheckBox* m_replaceAll = nullptr;
    QPlainTextEdit* m_memoReplace = nullptr;
    QPlainTextEdit* m_memoReplaceTo = nullptr;
    // Page "添加"
    QComboBox* m_insertPrefix = nullptr;
    QComboBox* m_insertSuffix = nullptr;
    QSpinBox* m_insertPosition = nullptr;
    QCheckBox* m_insertFromRight = nullptr;
    QComboBox* m_insertPositionText = nullptr;
    QComboBox* m_insertFindText = nullptr;
    QComboBox* m_insertDirection = nullptr;
    QComboBox* m_insertText = nullptr;
    // Page "删除"
    QComboBox* m_deleteText = nullptr;
    QCheckBox* m_deleteBlank = nullptr;
    QCheckBox* m_deleteNumber = nullptr;
    QCheckBox* m_deleteLowercase = nullptr;
    QCheckBox* m_deleteUppercase = nullptr;
    QCheckBox* m_deleteChinese = nullptr;
    QCheckBox* m_deleteSymbol = nullptr;
    QSpinBox* m_deletePosition = nullptr;
    QSpinBox* m_deletePositionNum = nullptr;
    QCheckBox* m_deleteFromRight = nullptr;
    QComboBox* m_deleteFindText = nullptr;
    QComboBox* m_deleteDirection = nullptr;
    QSpinBox* m_deleteTextNum = nullptr;
    QCheckBox* m_includeSelf = nullptr;
    // Page "序号"
    QCheckBox* m_serialNumber = nullptr;
    QSpinBox* m_startNumber = nullptr;
    QSpinBox* m_increaNumber = nullptr;
    QSpinBox* m_numberLength = nullptr;
    QCheckBox* m_restartCounter = nullptr;
    // Page "模板"
    QComboBox* m_templateAdd = nullptr;
    QComboBox* m_template = nullptr;
    QLabel* m_labelAddTemplate = nullptr;
    QLabel* m_label27 = nullptr;
    // Page "文本模式" and the hidden script page
    QComboBox* m_textReplace = nullptr;
    QComboBox* m_textReplaceTo = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    QPlainTextEdit* m_memo2 = nullptr;
    QToolButton* m_cancelReplace = nullptr;
    bool m_fillingMemo1 = false;
    std::unique_ptr<TextModeEditor> m_textMode;
    // Page "选项"
    QCheckBox* m_ignoreExt = nullptr;
    QCheckBox* m_includeSubDir = nullptr;
    QCheckBox* m_dirRename = nullptr;
    QCheckBox* m_sameName = nullptr;
    // Labels with hints
    QLabel* m_label25 = nullptr;
    QLabel* m_label28 = nullptr;
    QLabel* m_labelSelectAll = nullptr;
    QLabel* m_labelSelectInvert = nullptr;
};

} // namespace norvanta
