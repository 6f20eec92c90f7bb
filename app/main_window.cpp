#include "app/main_window.h"
#include "app/metadata_warmer.h"
#include "app/plan_marks.h"

#include "app/custom_splitter.h"
#include "app/dialogs.h"
#include "app/history_boxes.h"
#include "app/list_panel.h"
#include "app/list_view.h"
#include "app/pages/controls.h"
#include "app/pages/script_page.h"
#include "app/pages/switches_page.h"
#include "app/pages/template_page.h"
#include "app/pages/text_mode_page.h"
#include "app/pages/whole_page.h"
#include "app/qt_text.h"
#include "app/theme.h"
#include "app/tool_icons.h"
#include "config/input_history.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "platform/program_location.h"
#include "rules/new_name.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace norvanta {
namespace {

MainWindow::RestartFunction& RestartHook() {
    static MainWindow::RestartFunction hook;
    return hook;
}
MainWindow::HandoffSetUp& HandoffHook() {
    static MainWindow::HandoffSetUp hook;
    return hook;
}

struct ToolBarSize {
    int BarHeight, ButtonHeight, ButtonWidth, Icon, Margin;
};
std::optional<ToolBarSize> SizeTable(int size) {
    switch (size) {
    case 1:
        return ToolBarSize{25, 22, 27, 16, 32};
    case 2:
        return ToolBarSize{33, 30, 38, 24, 45};
    case 3:
        return ToolBarSize{41, 39, 44, 32, 50};
    default:
        return std::nullopt;
    }
}

} // namespace

void MainWindow::SetRestartFunction(RestartFunction function) {
    RestartHook() = std::move(function);
}
void MainWindow::SetHandoffSetUp(HandoffSetUp function) {
    HandoffHook() = std::move(function);
}

MainWindow::MainWindow() : MainWindow(StartOptions{}) {}

MainWindow::MainWindow(StartOptions options, QWidget* parent)
    : QMainWindow(parent), m_start(std::move(options)) {
    m_files.SetListener(this);
    m_settingsPath = SettingsFilePath();
    // Step 1 of the creation: the theme, before any widget exists.
    ApplyTheme(ThemeModeFromSetting(ReadSetting(m_settingsPath, settings::kTheme)));
    // Without a desktop's own icon theme the pictures come from Adwaita (installed with the
    // program's dependencies); a style picture stands in for any that is missing.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    BuildDesign();
    FormCreate();
    m_created = true;
}

MainWindow::~MainWindow() {
    FormDestroy();
}

std::string MainWindow::Text(const TextKey& key) const {
    return m_language.Lookup(key);
}
std::string MainWindow::DirectText(const TextKey& key) const {
    return ReadLanguageText(key, m_languagePath);
}

QWidget* MainWindow::TagNote() const {
    return m_templatePage->TagNote();
}

QWidget* MainWindow::FindControl(std::string_view name) const {
    return findChild<QWidget*>(ToQ(name));
}

void MainWindow::FormCreate() {
    // 2. The hand-off channel.
    if (HandoffHook()) HandoffHook()(*this);
    // 3. Caption; the window is centred once its size is known (step 18).
    setWindowTitle(QStringLiteral("Norvanta"));
    // 4. The splitter, attached to Panel1 with the designed height.
    m_splitter->SetTarget(m_panel1);
    // 5. Stores exist with the window; the undo button waits for a rename.
    m_buttonCancelRename->setEnabled(false);
    m_textMode = std::make_unique<TextModeEditor>(
        m_files, [this] { return ReadRenameOptions(); }, m_nameContext);
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::RunDelayed);

    // 6. Settings and language.
    SettingsFile settings(m_settingsPath);
    m_languagePath = LanguageFilePath(LanguageNameForMainWindow(m_settingsPath));
    if (FileExists(m_languagePath)) {
        if (const Result<> loaded = LoadLanguageTable(m_languagePath, m_language); !loaded)
            MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(loaded.error().Message));
        ApplyLanguageToControls();
    }
    // 7.
    m_textModePage->ClearLines();
    m_scriptPage->ClearScript();
    // 8.
    SetKeyedTexts();
    // 9.
    m_pictureToolAtStart = PictureToolPresent();
    const TagDescriptionList tags = TagDescriptions(m_language.AsTextLookup());
    // 10.
    m_recordsCount = settings.Read(settings::kRecordsCount);
    m_historyBoxes = new HistoryBoxes(this);
    m_historyBoxes->Load(settings);
    // 11.
    m_iconSize = settings.Read(settings::kIconSize);
    const bool showText = settings.Read(settings::kShowText);
    m_showTextItem->setChecked(showText);
    for (int i = 0; i < 3; ++i)
        m_sizeItems[static_cast<size_t>(i)]->setChecked(m_iconSize == i + 1);
    ToolBarSetSize(m_iconSize, showText);
    // 12.
    ShowReplaceState();
    // 13.
    FillItemLists(tags);
    // 14. Columns.
    m_listPanel->SetFiles(m_settingsPath, m_languagePath);
    m_listPanel->SetWindow(
        {[this](size_t row) { return NewNameForRow(row); }, [this] { return m_switchesPage->IgnoreExt(); }});
    m_listPanel->CreateColumns(settings, m_language);
    m_metadataWarmer = new MetadataWarmer(this);
    connect(m_metadataWarmer, &MetadataWarmer::Progress, this, [this](qint64 done, qint64 total) {
        m_progressBar->setValue(static_cast<int>(done * 1000 / std::max<qint64>(total, 1)));
    });
    connect(m_metadataWarmer, &MetadataWarmer::Finished, this, &MainWindow::MetadataRead);
    m_planMarks = new PlanMarks(this);
    connect(m_planMarks, &PlanMarks::Ready, this, &MainWindow::ShowPlanMarks);
    connect(m_conflictsLabel, &QLabel::linkActivated, this, &MainWindow::JumpToFirstConflict);
    m_listPanel->Model()->SetPlannedStatusProvider(
        [this](size_t row) -> std::optional<ListViewModel::PlannedStatus> {
            const RenamePlan* plan = m_planMarks->Current();
            if (!plan || row >= plan->Rows.size() || !Fails(plan->Rows[row].Result)) return std::nullopt;
            const TextLookup text = m_language.AsTextLookup();
            return ListViewModel::PlannedStatus{
                ToQ(RowStatusText(plan->Rows[row], text, plan->InvalidRegex)),
                ToQ(RowReasonText(plan->Rows[row], text, plan->InvalidRegex))};
        });
    // 15.
    WireEvents();
    // 16. Spin ranges, then the serial page's "1".
    for (OptionPage* page : m_optionPages)
        page->SetRanges();
    // 17. The tag note window.
    m_templatePage->CreateTagNote(this);
    // 18. Window size and position.
    bool positioned = false;
    if (settings.Read(settings::kSaveSize) == 1) {
        resize(settings.Read(settings::kFormWidth), settings.Read(settings::kFormHeight));
        m_panel1->setFixedHeight(std::max(30, settings.Read(settings::kTextboxHeight)));
    }
    if (settings.Read(settings::kSavePosition) == 1) {
        const int top = settings.Read(settings::kFormTop);
        const int left = settings.Read(settings::kFormLeft);
        if (top > 0 && left > 0) {
            move(left, top);
            positioned = true;
        }
    }
    if (!positioned) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // 19.
    m_pages->setCurrentIndex(settings.Read(settings::kTabIndex));
    // 20. The four persistent options.
    m_switchesPage->LoadSettings(settings);
    SyncFolderScanOptions();
    // 21.
    const bool loadLast = settings.Read(settings::kLoadLastOption) == 1;
    settings.Close();
    if (loadLast) ImportOption(m_settingsPath);
    // 22. Command-line paths; 23. the start-up list file.
    if (!m_start.Args.empty()) m_files.AddCommandLinePaths(m_start.Args);
    if (m_start.ReadStartupList) m_files.StartupListFile(m_start.StartupListFolder);
}

void MainWindow::ApplyLanguageToControls() {
    // Every named control of the design, at any depth, takes its caption by its name.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || !name.at(0).isUpper()) continue;
        if (name == QStringLiteral("ToolButtonSetTop") || name == QStringLiteral("ToolButtonRefresh"))
            continue;
        const QString text = ToQ(m_language.ComponentText(ToStd(name)));
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->isEditable()) combo->setEditText(text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->setPlainText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label != m_statusPanel) label->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(text);
        }
        if (auto* pages = qobject_cast<QTabWidget*>(
                widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)) {
            const int index = pages->indexOf(widget);
            if (index >= 0) pages->setTabText(index, text);
        }
    }
    for (QAction* action : findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (name.isEmpty() || action->isSeparator() || !name.at(0).isUpper()) continue;
        action->setText(ToQ(m_language.ComponentText(ToStd(name))));
    }
}

void MainWindow::SetKeyedTexts() {
    m_statusPanel->setText(ToQ(Text(texts::kDragFiles)));
    m_buttonSetTop->setToolTip(ToQ(Text(texts::kSetWindowTop)));
    const std::pair<const char*, TextKey> hints[] = {
        {"ToolButtonAddFile", texts::kAddFile},         {"ToolButtonAddFileFromDir", texts::kAddFolder},
        {"ToolButtonImport", texts::kMenuItemFromTxt},  {"ToolButtonCopy", texts::kCopyName},
        {"ToolButtonClearList", texts::kClearListHint}, {"ToolButtonReset", texts::kResetOptions},
        {"ToolButtonRefresh", texts::kRefresh},         {"ToolButtonCancelRename", texts::kCancelRename},
        {"ToolButtonRename", texts::kToolButtonRename},
    };
    for (const auto& [name, key] : hints)
        if (QWidget* button = FindControl(name)) button->setToolTip(ToQ(Text(key)));
    for (OptionPage* page : m_optionPages)
        page->SetKeyedTexts(m_language);
}

void MainWindow::FillItemLists(const TagDescriptionList& tags) {
    for (OptionPage* page : m_optionPages)
        page->FillItems(m_language, tags, m_pictureToolAtStart);
    // Editable boxes start with an empty text; filling them must not choose an entry.
    for (QComboBox* box : findChildren<QComboBox*>())
        if (box->isEditable()) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
}

void MainWindow::WireEvents() {
    for (OptionPage* page : m_optionPages) {
        page->ConnectLayout();
        connect(page, &OptionPage::changed, this, &MainWindow::UpdateFileName);
    }
    connect(m_wholePage, &WholePage::filterChanged, this, &MainWindow::ComboBoxFilterChange);
    connect(m_switchesPage, &SwitchesPage::ignoreExtChanged, this, &MainWindow::ComboBoxFilterChange);
    connect(m_switchesPage, &SwitchesPage::scanOptionsChanged, this, &MainWindow::SyncFolderScanOptions);
    m_historyBoxes->Connect();
    connect(m_textModePage, &TextModePage::linesEdited, this, &MainWindow::Memo1Change);
    connect(m_textModePage, &TextModePage::textReplaceClicked, this,
            &MainWindow::SpeedButtonTextReplaceClick);
    connect(m_textModePage, &TextModePage::cancelReplaceClicked, this,
            &MainWindow::SpeedButtonCancelReplaceClick);
    connect(m_textModePage, &TextModePage::matchCaseClicked, this, &MainWindow::SpeedButtonCaseClick);
    connect(m_textModePage, &TextModePage::regexClicked, this, &MainWindow::SpeedButtonTextRegexClick);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        m_textMode->SetTextPageActive(index == kTextModePageIndex);
        if (index == kTextModePageIndex && m_textMode->EnterTextPage()) ShowTextModeLines();
        UpdateListViewCount();
    });
    ListView* view = m_listPanel->View();
    auto* header = view->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, view, header](const QPoint& pos) {
        ListView1ContextPopup(view->mapFromGlobal(header->mapToGlobal(pos)));
    });
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::ListView1ColumnClick);
    // Ctrl+T, whatever other modifiers are held.
    for (auto keys : {QKeySequence(Qt::CTRL | Qt::Key_T), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, m_buttonSetTop, &QToolButton::click);
    }
    m_listPanel->ConnectCommands();
    connect(view, &QAbstractItemView::doubleClicked, this, &MainWindow::ListView1DblClick);
    connect(m_listPanel, &ListPanel::selectAllClicked, this, &MainWindow::LabelSelectAllClick);
    connect(m_listPanel, &ListPanel::selectInvertClicked, this, &MainWindow::LabelSelectInvertClick);
    connect(m_listPanel, &ListPanel::extensionBoxClicked, this, &MainWindow::ComboBoxFilterChange);
    connect(m_listPanel, &ListPanel::marksChanged, this,
            [this] { UpdateStatusBar2(m_files.CheckedCount()); });
    connect(m_listPanel, &ListPanel::newNameEdited, this, &MainWindow::NewNameEdited);
    connect(m_listPanel, &ListPanel::pasteRequested, this, &MainWindow::MenuItemMenuItemFromClipboardClick);
}

// ---- Closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void MainWindow::FormClose() {
    SettingsFile settings(m_settingsPath);
    if (settings.Read(settings::kSaveSizeOnClose)) {
        settings.Write(settings::kFormWidth, width());
        settings.Write(settings::kFormHeight, height());
        settings.Write(settings::kFormTop, y());
        settings.Write(settings::kFormLeft, x());
        settings.Write(settings::kTextboxHeight, m_panel1->height());
    }
    m_historyBoxes->Save(settings, m_recordsCount, m_pictureToolAtStart);
    m_switchesPage->SaveSettings(settings);
    if (SettingsFileWritable(m_settingsPath)) settings.Flush();
    settings.Close();
}

void MainWindow::FormDestroy() {
    m_listPanel->ClearExtensionBoxes();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!m_created) return;
    m_listPanel->View()->setFocus();
    LastToolButtonSetPos();
}

// ---- Tool bar ----

void MainWindow::ToolBarSetSize(int size, bool showText) {
    const auto table = SizeTable(size);
    int barHeight = m_toolBar->height();
    int buttonHeight = m_toolButtons.front()->height();
    int buttonWidth = m_toolButtons.front()->width();
    if (table) {
        barHeight = table->BarHeight;
        buttonHeight = table->ButtonHeight;
        buttonWidth = table->ButtonWidth;
        for (QToolButton* button : m_toolButtons)
            button->setIconSize(QSize(table->Icon, table->Icon));
    } else if (m_toolBar->minimumHeight() == m_toolBar->maximumHeight()) {
        // Keep the current size: undo the caption room added last time.
        barHeight = m_toolBar->minimumHeight();
        buttonHeight = m_toolButtons.front()->minimumHeight();
        if (m_toolButtons.front()->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            barHeight -= 16;
            buttonHeight -= 16;
        }
    }
    for (QToolButton* button : m_toolButtons) {
        const bool hasCaption = showText && button != m_buttonSetTop &&
                                button->objectName() != QStringLiteral("ToolButtonRefresh");
        button->setToolButtonStyle(showText
                                       ? (hasCaption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly)
                                       : Qt::ToolButtonIconOnly);
        // A caption wider than the button widens it, as the captions need the room.
        int width = buttonWidth;
        if (hasCaption) width = std::max(width, button->fontMetrics().horizontalAdvance(button->text()) + 8);
        button->setFixedSize(width, buttonHeight + (showText ? 16 : 0));
    }
    m_toolBar->setFixedHeight(barHeight + (showText ? 16 : 0));
    m_toolBar->update();
}

void MainWindow::LastToolButtonSetPos() {
    const int size = SettingsFile(m_settingsPath).Read(settings::kIconSize);
    const auto table = SizeTable(size);
    if (!table) return;
    const int width = std::max(0, this->width() - table->Margin - m_toolSeparator->x());
    m_toolSeparator->setMaximumWidth(width);
}

void MainWindow::MenuItemSetIconSize(QAction* item) {
    for (QAction* sizeItem : m_sizeItems)
        sizeItem->setChecked(false);
    int size = 1;
    for (size_t i = 0; i < m_sizeItems.size(); ++i)
        if (m_sizeItems[i] == item) size = static_cast<int>(i) + 1;
    {
        SettingsFile settings(m_settingsPath);
        settings.Write(settings::kIconSize, size);
        settings.Flush();
    }
    m_iconSize = size;
    ToolBarSetSize(size, SettingsFile(m_settingsPath).Read(settings::kShowText));
    LastToolButtonSetPos();
}

void MainWindow::MenuItemShowTextClick() {
    const bool value = !m_showTextItem->isChecked();
    int size = 2;
    {
        SettingsFile settings(m_settingsPath);
        settings.Write(settings::kShowText, value);
        settings.Flush();
        size = settings.Read(settings::kIconSize);
    }
    ToolBarSetSize(size, value);
    m_showTextItem->setChecked(value);
}

void MainWindow::ToolBar1ContextPopup(const QPoint& pos) {
    SettingsFile settings(m_settingsPath);
    const int size = settings.Read(settings::kIconSize);
    m_showTextItem->setChecked(settings.Read(settings::kShowText));
    if (size >= 1 && size <= 3) m_sizeItems[static_cast<size_t>(size - 1)]->setChecked(true);
    m_toolBarMenu->popup(m_toolBar->mapToGlobal(pos) + QPoint(10, 5));
}

// ---- Window on top, theme, restart ----

void MainWindow::BitBtn1Click() {
    m_onTop = !m_onTop;
    m_buttonSetTop->setChecked(m_onTop);
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_onTop);
    if (visible) show();
    m_buttonSetTop->setToolTip(ToQ(DirectText(m_onTop ? texts::kCancelWindowTop : texts::kSetWindowTop)));
}

void MainWindow::WriteThemeAndRestart(const char* value) {
    WriteSettingText(m_settingsPath, kSettingSection, settings::kTheme.Key, value);
    RestartApplication();
}
void MainWindow::MenuThemeLightClick() {
    WriteThemeAndRestart("1");
}
void MainWindow::MenuThemeDarkClick() {
    WriteThemeAndRestart("2");
}
void MainWindow::MenuThemeAutoClick() {
    WriteThemeAndRestart("3");
}

bool MainWindow::RestartApplication() {
    QString error;
    bool ok = false;
    if (RestartHook()) {
        ok = RestartHook()(error);
    } else {
        qint64 pid = 0;
        ok = QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("/restart")},
                                     QString(), &pid);
        if (!ok) error = QStringLiteral("%1").arg(errno);
    }
    if (!ok) {
        MessageBox::Critical(this, QStringLiteral("Norvanta"),
                             U("无法重启程序。错误代码: ") + error + QStringLiteral("\r\n") + U("路径: ") +
                                 QCoreApplication::applicationFilePath());
        return false;
    }
    if (!RestartHook()) QTimer::singleShot(400, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

void MainWindow::MenuRestartClick() {
    RestartApplication();
}

void MainWindow::MenuStopClick() {
    // Ends the loop without closing the window, so the close handler's save does not run.
    QCoreApplication::exit(0);
}

void MainWindow::LockControls(bool lock) {
    for (QWidget* container : {m_panel1, m_toolBar})
        for (QWidget* child : container->findChildren<QWidget*>())
            child->setEnabled(!lock);
}

// ---- Drop ----

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(ToPath(url.toLocalFile()));
    event->acceptProposedAction();
    FormDropFiles(paths);
}

void MainWindow::FormDropFiles(const std::vector<std::string>& paths) {
    m_files.AddDroppedPaths(paths);
}
void MainWindow::AddFile(const std::string& path) {
    m_files.AddFile(path);
}
void MainWindow::AddHandoffPaths(const std::vector<std::string>& paths) {
    m_files.AddHandoffPaths(paths);
}

void MainWindow::SyncFolderScanOptions() {
    m_files.SetFolderScanOptions(m_switchesPage->ScanOptions());
}

} // namespace norvanta
