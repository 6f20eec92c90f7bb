// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "app/metadata_warmer.h"
#include "app/plan_marks.h"
#include "app/run_worker.h"
#include "widgets/accessible_names.h"

#include "app/custom_splitter.h"
#include "app/dialogs.h"
#include "app/handoff.h"
#include "app/history_boxes.h"
#include "app/list_panel.h"
#include "app/list_view.h"
#include "app/pages/controls.h"
#include "app/pages/script_page.h"
#include "app/pages/switches_page.h"
#include "app/pages/template_page.h"
#include "app/pages/text_mode_page.h"
#include "app/pages/whole_page.h"
#include "app/qt_translations.h"
#include "app/theme.h"
#include "app/tool_bar.h"
#include "app/tool_icons.h"
#include "base/atomic_file.h"
#include "config/input_history.h"
#include "config/plural_rules.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "filelist/list_snapshot.h"
#include "platform/file_system.h"
#include "platform/program_location.h"
#include "rules/new_name.h"
#include "widgets/qt_text.h"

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
#include <malloc.h>

#include <cstdio>

namespace norvanta {
namespace {

// Builds the main window in numbered steps, joins the option pages, the list and the tool bar, and
// carries the user's work through a language change, a restart and closing. Two process-wide hooks
// stand outside the window: the hand-off one is called during construction and has to be set
// before that, the restart one is looked up when a restart is asked for. Settings are read while
// the window is built and written back in the close handler, which the paths ending the event loop
// directly do not reach. While a rename runs, dropped files are refused and paths handed over by
// another start are queued. A language change takes a snapshot of the options, empties and refills
// the boxes, then puts the snapshot back.
MainWindow::RestartFunction& RestartHook() {
    static MainWindow::RestartFunction hook;
    return hook;
}
// A static inside the function exists from the first call on, so the hook can be set at any point
// of the start-up. It is empty until set, and callers test it first.
MainWindow::HandoffSetUp& HandoffHook() {
    static MainWindow::HandoffSetUp hook;
    return hook;
}

} // namespace

void MainWindow::SetRestartFunction(RestartFunction function) {
    RestartHook() = std::move(function);
}
// To be called before a window is made: FormCreate runs the hook as its first act, and a hook set
// later reaches just the windows created after it.
void MainWindow::SetHandoffSetUp(HandoffSetUp function) {
    HandoffHook() = std::move(function);
}

MainWindow::MainWindow() : MainWindow(StartOptions{}) {}

MainWindow::MainWindow(StartOptions options, QWidget* parent)
    : QMainWindow(parent), m_start(std::move(options)) {
    // The list reports its changes to this window from here on, so rows added during FormCreate
    // are already noticed.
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
    // Until now resizeEvent has done nothing beyond the base class, because the list and the tool
    // bar it touches may not have been ready.
    m_created = true;
}

// The worker has to go first, while the file list and the widgets it could reach still exist;
// members and child widgets are destroyed after this body.
MainWindow::~MainWindow() {
    // A run under way stops between two moves and ends its journal before anything it could
    // reach goes away.
    delete m_runWorker;
    m_runWorker = nullptr;
    FormDestroy();
}

std::string MainWindow::Text(const TextKey& key) const {
    return m_language.Lookup(key);
}
// Goes by the language file's path instead of the loaded table, unlike Text. Both m_languagePath
// and m_language must therefore change together, as they do in ApplyLanguageLive.
std::string MainWindow::DirectText(const TextKey& key) const {
    return ReadLanguageText(key, m_languagePath);
}
// The count selects the plural form as well as filling the text, so callers pass the number
// instead of choosing a key themselves.
std::string MainWindow::CountText(const TextKey& key, uint64_t count) const {
    return PluralText(m_language.AsTextLookup(), key, count);
}
std::string MainWindow::DirectCountText(const TextKey& key, uint64_t count) const {
    return PluralText(LanguageFileLookup(m_languagePath), key, count);
}

QWidget* MainWindow::TagNote() const {
    return m_templatePage->TagNote();
}

// Searches at any depth by object name; nullptr when no widget bears the name.
QWidget* MainWindow::FindControl(std::string_view name) const {
    return findChild<QWidget*>(ToQ(name));
}

// Runs once, after BuildDesign has made the widgets. The steps lean on each other: the language is
// loaded before texts are set, boxes are filled before their signals are connected, and files are
// added last, when the list, its columns and the scan options are ready.
void MainWindow::FormCreate() {
    // 2. The hand-off channel.
    if (HandoffHook()) HandoffHook()(*this);
    // 3. Caption; the window is centred once its size is known (step 18).
    setWindowTitle(QStringLiteral("Norvanta"));
    // 4. The splitter, attached to Panel1 with the designed height.
    m_splitter->SetTarget(m_panel1);
    // 5. Stores exist with the window; the undo button waits for a rename.
    m_buttonCancelRename->setEnabled(false);
    m_nameContext.WindowsSafeNames = SettingsFile(m_settingsPath).Read(settings::kWindowsSafeNames);
    // The window never waits for a file: what the names need of the files' content is read on
    // a worker, and every name here (painted, planned, run) comes from what was read.
    m_nameContext = KnownContentOnly(std::move(m_nameContext));
    // The options are passed as a callback, so the editor reads them as they stand at the time of
    // use. It also takes m_nameContext here, which is why both changes to the context come before
    // this line.
    m_textMode = std::make_unique<TextModeEditor>(
        m_files, [this] { return ReadRenameOptions(); }, m_nameContext);
    // The page reaches the lines through these callbacks alone and needs no knowledge of the
    // editor behind them.
    m_textModePage->SetLineSource(
        {[this] { return m_textMode->LineCount(); }, [this](size_t row) { return m_textMode->Line(row); },
         [this](size_t row, const std::string& line) { return m_textMode->SetLine(row, line); },
         [this](size_t row, const std::vector<std::string>& lines) {
             return m_textMode->SetLines(row, lines);
         }});
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot: one start of the timer leads to one RunDelayed, and starting it again before it
    // fires postpones that call.
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::RunDelayed);

    // 6. Settings and language.
    SettingsFile settings(m_settingsPath);
    m_languagePath = LanguageFilePath(LanguageNameForMainWindow(m_settingsPath));
    // A missing language file is no error: the captions of the design stay and no message appears.
    if (FileExists(m_languagePath)) {
        if (const Result<> loaded = LoadLanguageTable(m_languagePath, m_language); !loaded)
            MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(loaded.error().Message));
        ApplyLanguageToControls();
    }
    // 7.
    m_textModePage->ClearLines();
    // ApplyCaptions can also write into plain text boxes while its keepInputs is false, so
    // emptying them has to come after it.
    m_scriptPage->ClearScript();
    // 8.
    SetKeyedTexts();
    // 9.
    m_pictureToolAtStart = PictureToolPresent();
    const TagDescriptionList tags = TagDescriptions(m_language.AsTextLookup());
    // 10.
    m_recordsCount = settings.Read(settings::kRecordsCount);
    m_historyBoxes = new HistoryBoxes(this);
    // The histories are loaded before FillItemLists adds the fixed entries; ApplyLanguageLive
    // keeps the same order when it refills the boxes.
    m_historyBoxes->Load(settings);
    m_scriptPage->LoadHistory(settings);
    // 11.
    m_toolBar->LoadSettings(settings);
    // 12.
    ShowReplaceState();
    // 13.
    FillItemLists(tags);
    NameControlsForReaders();
    // 14. Columns.
    m_listPanel->SetFiles(m_settingsPath, m_languagePath);
    // The panel asks back through these for the new name of a row and the extension switch, so it
    // sees the present options.
    m_listPanel->SetWindow(
        {[this](size_t row) { return NewNameForRow(row); }, [this] { return m_switchesPage->IgnoreExt(); }});
    // Needs the two paths given by SetFiles above.
    m_listPanel->CreateColumns(settings, m_language);
    m_metadataWarmer = new MetadataWarmer(this);
    connect(m_metadataWarmer, &MetadataWarmer::Progress, this, [this](qint64 done, qint64 total) {
        // Progress in thousandths: 30 of 120 gives 250. A total of 0 is divided as 1, and the
        // multiplication is done in 64 bits before the result is narrowed to int.
        m_progressBar->setValue(static_cast<int>(done * 1000 / std::max<qint64>(total, 1)));
    });
    connect(m_metadataWarmer, &MetadataWarmer::Finished, this, &MainWindow::MetadataRead);
    // The columns, the names' content and the metadata run each have a reader of their own, so one
    // can report or finish without being mistaken for another.
    m_contentReader = new MetadataWarmer(this);
    connect(m_contentReader, &MetadataWarmer::Progress, this, &MainWindow::ContentReadProgress);
    connect(m_contentReader, &MetadataWarmer::Finished, this, &MainWindow::ContentRead);
    m_listPanel->Model()->SetPendingProvider([this](size_t row) { return NewNamePending(row); },
                                             ToQ(Text(texts::kReadingFile)));
    m_columnReader = new MetadataWarmer(this);
    // Each step of progress repaints the list, which replaces the waiting text in cells whose
    // files have been read meanwhile.
    connect(m_columnReader, &MetadataWarmer::Progress, this, [this] { m_listPanel->Model()->Repaint(); });
    m_listPanel->Model()->SetMetadataWanted([this](size_t row) { ReadColumnMetadata(row); });
    m_listPanel->Model()->SetRowNoteProvider([this](size_t row) -> QString {
        if (row >= m_files.RowCount()) return {};
        // Why the file gave its tags nothing, once it was read.
        const std::shared_ptr<const MediaMetadata> known = KnownMediaMetadata(std::string(m_files.Path(row)));
        // Null means the file has not been read yet; an empty Unread means there is nothing to
        // explain. Both leave the status cell without a note.
        if (!known || known->Unread.empty()) return {};
        return ToQ(UnreadText(known->Unread, m_language.AsTextLookup()));
    });
    m_planMarks = new PlanMarks(this);
    connect(m_planMarks, &PlanMarks::Ready, this, &MainWindow::ShowPlanMarks);
    // Hand-given names are looked up by path, not by row number, so the mark stays with its file
    // when rows move.
    m_listPanel->Model()->SetHandGivenProvider(
        [this](size_t row) { return row < m_files.RowCount() && m_files.CustomName(m_files.Path(row)); },
        ToQ(Text(texts::kHandGivenTip)));
    m_listPanel->Model()->SetPlannedStatusProvider(
        [this](size_t row) -> std::optional<ListViewModel::PlannedStatus> {
            // Fetched anew for each cell, since the plan changes with the options. Without a
            // current plan no row is marked.
            const RenamePlan* plan = m_planMarks->Current();
            // A row waiting for its file says so in its new name.
            if (!plan || !IsConflict(*plan, row)) return std::nullopt;
            const TextLookup text = m_language.AsTextLookup();
            return ListViewModel::PlannedStatus{
                ToQ(RowStatusText(plan->Rows[row], text, plan->ReasonDetail(row))),
                ToQ(RowReasonText(plan->Rows[row], text, plan->ReasonDetail(row)))};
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
        // A stored height under 30 pixels is raised to 30, so the option area can still be seen
        // and dragged.
        m_panel1->setFixedHeight(std::max(30, settings.Read(settings::kTextboxHeight)));
    }
    if (settings.Read(settings::kSavePosition) == 1) {
        const int top = settings.Read(settings::kFormTop);
        const int left = settings.Read(settings::kFormLeft);
        // Both values must be above 0. A stored top of 0 with a left of 200 is not used, and the
        // window is centred below instead.
        if (top > 0 && left > 0) {
            move(left, top);
            positioned = true;
        }
    }
    if (!positioned) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centred on the area free of panels. With 1920 by 1080 available from (0, 0) and a
            // window of 800 by 600, the top left corner comes to (560, 240).
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // 19.
    m_pages->setCurrentIndex(settings.Read(settings::kTabIndex));
    // 20. The four persistent options.
    m_switchesPage->LoadSettings(settings);
    // The file list needs the scan options before step 22 hands it paths that may be folders.
    SyncFolderScanOptions();
    // 21.
    const bool loadLast = settings.Read(settings::kLoadLastOption) == 1;
    // Closed before ImportOption opens the same path; loadLast is read beforehand because the
    // object is finished with here.
    settings.Close();
    if (loadLast) ImportOption(m_settingsPath);
    // 22. Command-line paths; 23. the start-up list file.
    if (!m_start.Args.empty()) m_files.AddCommandLinePaths(m_start.Args);
    // The start-up list comes after the command line, so the paths given there are added first.
    if (m_start.ReadStartupList) m_files.StartupListFile(m_start.StartupListFolder);
    // A restarted window takes over the work of the one before it (after the adding above,
    // which checks every row).
    if (IsRestart(m_start.Args)) TakeOverRestartedWork();
    // 24. A run cut short last time is dealt with before anything else moves; asked once the
    // window is up.
    QTimer::singleShot(0, this, &MainWindow::AskAboutInterruptedRuns);
}

// At the start nothing has been typed yet, so the boxes may take their texts too.
void MainWindow::ApplyLanguageToControls() {
    ApplyCaptions([this](const std::string& name) { return std::optional(m_language.ComponentText(name)); },
                  false);
}

void MainWindow::ApplyCaptions(const std::function<std::optional<std::string>(const std::string&)>& caption,
                               bool keepInputs) {
    // Every named control of the design, at any depth, takes its caption by its name.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Design names start with a capital. This passes over unnamed widgets and Qt's inner ones,
        // such as "qt_scrollarea_viewport".
        if (name.isEmpty() || !name.at(0).isUpper()) continue;
        if (name == QStringLiteral("ToolButtonSetTop") || name == QStringLiteral("ToolButtonRefresh"))
            continue;
        // What the user typed stays when the language changes later.
        if (keepInputs && (qobject_cast<QComboBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget)))
            continue;
        const std::optional<std::string> found = caption(ToStd(name));
        // No caption for this name: the control keeps the text it has.
        if (!found) continue;
        const QString text = ToQ(*found);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // A box that is not editable has no text of its own; its entries come from
            // FillItemLists.
            if (combo->isEditable()) combo->setEditText(text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->setPlainText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            // The status panel shows messages rather than a caption, and SetKeyedTexts fills it.
            if (label != m_statusPanel) label->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(text);
        }
        // A tab page sits in the stacked widget inside its QTabWidget, so the tab widget is its
        // grandparent. Other grandchildren give an index of -1 and are passed over.
        if (auto* pages = qobject_cast<QTabWidget*>(
                widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)) {
            const int index = pages->indexOf(widget);
            if (index >= 0) pages->setTabText(index, text);
        }
    }
    // Actions are not widgets, so the loop above does not meet them.
    for (QAction* action : findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (name.isEmpty() || action->isSeparator() || !name.at(0).isUpper()) continue;
        if (const std::optional<std::string> found = caption(ToStd(name))) action->setText(ToQ(*found));
    }
}

void MainWindow::ApplyLanguageLive() {
    const std::string languageName = LanguageNameForMainWindow(m_settingsPath);
    const std::string path = LanguageFilePath(languageName);
    // The same file means the same language; returning here avoids emptying and refilling the
    // boxes for nothing.
    if (path == m_languagePath) return;
    // What the user set stays: the options, the page, the boxes' histories, the text lines.
    const Profile options = OptionSnapshot();
    const int page = m_pages->currentIndex();
    // The old table is needed after m_language is replaced by name, and here to tell which history
    // entries were built in under the old language.
    const LanguageTable before = m_language;
    std::vector<std::pair<QComboBox*, QStringList>> histories;
    for (QComboBox* box : m_panel1->findChildren<QComboBox*>()) {
        // Blocked so that emptying a box does not pass for a choice of the user and recompute the
        // names halfway through the change.
        const QSignalBlocker block(box);
        if (box->isEditable()) {
            // The user's entries without the built-in ones of the language before.
            QStringList builtIn;
            for (const std::string& item :
                 BuiltInHistoryItems(ToStd(box->objectName()), before.AsTextLookup(), m_pictureToolAtStart))
                builtIn << ToQ(item);
            QStringList kept;
            // A box with the built-in entries A and B and the user's X and Y keeps X and Y. A and
            // B come back in the new language, and without this test they would stay beside their
            // translations.
            for (int i = 0; i < box->count(); ++i)
                if (!builtIn.contains(box->itemText(i))) kept << box->itemText(i);
            histories.emplace_back(box, kept);
        }
        // Fixed lists are emptied too, as FillItemLists refills them; the user's choice in them is
        // held in the options snapshot.
        box->clear();
    }
    m_languagePath = path;
    // Starts from an empty table, so no text of the old language lingers when the new file is
    // missing.
    m_language = LanguageTable();
    if (FileExists(path)) {
        if (const Result<> loaded = LoadLanguageTable(path, m_language); !loaded)
            MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(loaded.error().Message));
        ApplyCaptions(
            [this](const std::string& name) { return std::optional(m_language.ComponentText(name)); }, true);
    } else {
        // The built-in language: the captions of the design.
        ApplyCaptions(
            [](const std::string& name) -> std::optional<std::string> {
                if (const std::optional<std::string_view> caption = DesignCaption(name))
                    return std::string(*caption);
                return std::nullopt;
            },
            true);
    }
    SetKeyedTexts();
    // The user's entries return before FillItemLists runs, the order in which the boxes were
    // filled at the start.
    for (auto& [box, kept] : histories) {
        const QSignalBlocker block(box);
        box->addItems(kept);
    }
    FillItemLists(TagDescriptions(m_language.AsTextLookup()));
    NameControlsForReaders();
    // The panel must have the new language path before its columns are titled again.
    m_listPanel->SetFiles(m_settingsPath, m_languagePath);
    m_listPanel->RetitleColumns(m_language);
    m_listPanel->Model()->SetPendingText(ToQ(Text(texts::kReadingFile)));
    m_toolBar->LoadSettings(SettingsFile(m_settingsPath));
    m_toolBar->LastToolButtonSetPos(width());
    LoadQtTranslations(languageName);
    // Only now do the boxes have entries to choose from. FillItemLists has also blanked the
    // editable ones, so putting the options back earlier would lose them.
    ApplyProfileEntries(options);
    m_pages->setCurrentIndex(page);
    // The names shown so far were worked out under the old language, so they are dropped before
    // UpdateFileName asks for them again.
    ForgetShownNames();
    UpdateStatusBar2(m_files.CheckedCount());
    UpdateFileName();
}

// Shared by the start and the language change, so a text set here by key follows the language in
// both.
void MainWindow::SetKeyedTexts() {
    m_statusPanel->setText(ToQ(Text(texts::kDragFiles)));
    m_toolBar->SetKeyedTexts(m_language);
    for (OptionPage* page : m_optionPages)
        page->SetKeyedTexts(m_language);
}

// Matches controls by object name, so renaming a control in the design calls for the same change
// here. Run again after a language change, because the names are translated.
void MainWindow::NameControlsForReaders() {
    SetAccessibleNames(*this, m_language.AsTextLookup(),
                       {
                           {"PageControl1", texts::kAccessibleOptionPages},
                           {"ListView1", texts::kAccessibleFileList},
                           {"ComboBoxFilter", texts::kAccessibleFilter},
                           {"ComboBoxFileName", texts::kAccessibleNewName},
                           {"ComboBoxTransform", texts::kAccessibleTransform},
                           {"ComboBoxExtName", texts::kAccessibleNewExtension},
                           {"MemoReplace", texts::kAccessibleReplaceFind},
                           {"MemoReplaceTo", texts::kAccessibleReplaceWith},
                           {"ComboBoxScriptExample", texts::kAccessibleScriptExamples},
                           {"ComboBoxInsertPrefix", texts::kAccessiblePrefix},
                           {"ComboBoxInsertSuffix", texts::kAccessibleSuffix},
                           {"SpinEditInsertPosition", texts::kAccessibleInsertPosition},
                           {"ComboBoxInsertPositionText", texts::kAccessibleInsertPositionText},
                           {"ComboBoxInsertFindText", texts::kAccessibleInsertFindText},
                           {"ComboBoxInsertDirection", texts::kAccessibleInsertDirection},
                           {"ComboBoxInsertText", texts::kAccessibleInsertText},
                           {"ComboBoxDeleteText", texts::kAccessibleDeleteText},
                           {"SpinEditDeletePosition", texts::kAccessibleDeletePosition},
                           {"SpinEditDeletePositionNum", texts::kAccessibleDeletePositionNum},
                           {"ComboBoxDeleteFindText", texts::kAccessibleDeleteFindText},
                           {"ComboBoxDeleteDirection", texts::kAccessibleDeleteDirection},
                           {"SpinEditDeleteTextNum", texts::kAccessibleDeleteTextNum},
                           {"SpinEditStartNumber", texts::kAccessibleStartNumber},
                           {"SpinEditIncreaNumber", texts::kAccessibleIncrement},
                           {"SpinEditNumberLength", texts::kAccessibleNumberLength},
                           {"ComboBoxTemplateAdd", texts::kAccessibleTemplate},
                           {"ComboBoxMissingText", texts::kAccessibleMissingText},
                           {"ComboBoxDateShift", texts::kAccessibleDateShift},
                           {"ComboBoxTemplate", texts::kAccessibleSavedTemplates},
                           {"Memo1", texts::kAccessibleNewNames},
                           {"ComboBoxTextReplace", texts::kAccessibleTextFind},
                           {"ComboBoxTextReplaceTo", texts::kAccessibleTextReplaceWith},
                           {"Memo2", texts::kAccessibleScript},
                       });
}

void MainWindow::FillItemLists(const TagDescriptionList& tags) {
    for (OptionPage* page : m_optionPages)
        page->FillItems(m_language, tags, m_pictureToolAtStart);
    // Editable boxes start with an empty text; filling them must not choose an entry.
    for (QComboBox* box : findChildren<QComboBox*>())
        if (box->isEditable()) {
            // The index goes first: changing it rewrites the edit text, which the next line then
            // empties.
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
}

// Called once, when the boxes have been filled. A second call would connect the slots again and
// run each of them twice per signal.
void MainWindow::WireEvents() {
    for (OptionPage* page : m_optionPages) {
        page->ConnectLayout();
        connect(page, &OptionPage::changed, this, &MainWindow::UpdateFileName);
    }
    // The filter box, the extension switch and the extension boxes under the list all decide which
    // rows count, so they share one handler.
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
        // The name state is followed first, while the editor still has the old page active; the
        // list is refreshed last, when the lines match the new page.
        FollowNameState(ReadRenameOptions());
        m_textMode->SetTextPageActive(index == kTextModePageIndex);
        if (index == kTextModePageIndex) m_textMode->EnterTextPage();
        // Off the page the lines are let go, and the room they took goes back to the system.
        ShowTextModeLines();
        ShowReplaceState();
        // free() may keep released memory inside the process; malloc_trim hands what it can back
        // to the system once a large set of lines has been let go.
        if (index != kTextModePageIndex) malloc_trim(0);
        UpdateListViewCount();
    });
    ListView* view = m_listPanel->View();
    auto* header = view->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, view, header](const QPoint& pos) {
        // The click comes in header coordinates, and the handler takes them relative to the view,
        // so the point goes through screen coordinates.
        ListView1ContextPopup(view->mapFromGlobal(header->mapToGlobal(pos)));
    });
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::ListView1ColumnClick);
    // Ctrl+T, whatever other modifiers are held.
    for (auto keys : {QKeySequence(Qt::CTRL | Qt::Key_T), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Works from any window of the program, not just while this one has the focus. The
        // shortcut clicks the button, so mouse and keyboard take one path.
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, m_toolBar->SetTopButton(), &QToolButton::click);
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
    // A false answer keeps the window open: the close is refused and FormClose does not save yet.
    if (!StopRunFirst(AfterRun::Close)) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void MainWindow::FormClose() {
    SettingsFile settings(m_settingsPath);
    // Size and position are stored just when this switch is on; the histories and the switches
    // below are saved either way.
    if (settings.Read(settings::kSaveSizeOnClose)) {
        settings.Write(settings::kFormWidth, width());
        settings.Write(settings::kFormHeight, height());
        settings.Write(settings::kFormTop, y());
        settings.Write(settings::kFormLeft, x());
        settings.Write(settings::kTextboxHeight, m_panel1->height());
    }
    // Given the tool state found at the start, the one the built-in entries were made with, so
    // that they can be told from the user's.
    m_historyBoxes->Save(settings, m_recordsCount, m_pictureToolAtStart);
    m_scriptPage->SaveHistory(settings, m_recordsCount);
    m_switchesPage->SaveSettings(settings);
    // The flush is skipped for a file that cannot be written, and closing then goes on without a
    // message.
    if (SettingsFileWritable(m_settingsPath)) settings.Flush();
    settings.Close();
}

void MainWindow::FormDestroy() {
    m_listPanel->ClearExtensionBoxes();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Sizes set while the window is being built arrive here too, before the list panel and the
    // tool bar are ready for it.
    if (!m_created) return;
    m_listPanel->View()->setFocus();
    m_toolBar->LastToolButtonSetPos(width());
}

// ---- Window on top, theme, restart ----

void MainWindow::BitBtn1Click() {
    m_onTop = !m_onTop;
    m_toolBar->SetTopButton()->setChecked(m_onTop);
    // Asked before the flag changes, because setWindowFlag hides a visible window and it has to be
    // shown again. A window still hidden stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_onTop);
    if (visible) show();
    // The tooltip names what the next click does: on top it offers to cancel, otherwise to set.
    m_toolBar->SetTopButton()->setToolTip(
        ToQ(DirectText(m_onTop ? texts::kCancelWindowTop : texts::kSetWindowTop)));
}

// The value is stored first, then read by the same function as at the start, so this window and
// the next start agree on the theme.
void MainWindow::WriteAndApplyTheme(const char* value) {
    WriteSettingText(m_settingsPath, kSettingSection, settings::kTheme.Key, value);
    // At once, in this window: the list, its marks and the options stay as they are.
    ApplyTheme(ThemeModeFromSetting(value));
    // Pictures already made and colours already painted do not follow the palette, so icons are
    // renewed and the cells asked again.
    RefreshToolIcons(*this);
    m_listPanel->Model()->Repaint();
}
void MainWindow::MenuThemeLightClick() {
    WriteAndApplyTheme("1");
}
void MainWindow::MenuThemeDarkClick() {
    WriteAndApplyTheme("2");
}
void MainWindow::MenuThemeAutoClick() {
    WriteAndApplyTheme("3");
}

// A hook that is set replaces both the start of the new process and the end of this one. Returns
// false after telling the user, and the present window then goes on working.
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
        MessageBox::Critical(
            this, QStringLiteral("Norvanta"),
            ToQ(FormatText(DirectText(texts::kRestartFailed),
                           {ToStd(error), ToPath(QCoreApplication::applicationFilePath())})));
        return false;
    }
    // The exit waits 400 milliseconds and runs from the event loop, so the caller can finish
    // first. Ending the loop this way does not pass through closeEvent.
    if (!RestartHook()) QTimer::singleShot(400, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

namespace {

// Where a restart leaves the work for the new window: the user's private state folder.
std::optional<std::pair<std::string, std::string>> RestartFiles() {
    // The file names are appended directly, so the folder must end with a slash. The old and the
    // new process both get their paths here, which keeps them the same.
    const Result<std::string> folder = StateFolder();
    if (!folder) return std::nullopt;
    return std::pair{*folder + "restart-list.txt", *folder + "restart-options.ini"};
}

} // namespace

void MainWindow::MenuRestartClick() {
    // The list, its marks, the options and the page go with the restart, so nothing is lost.
    const auto files = RestartFiles();
    bool kept = false;
    if (files) {
        ListSnapshot snapshot = TakeListSnapshot(m_files);
        snapshot.Page = m_pages->currentIndex();
        // The options are written just when the list was, and kept is true when both succeeded.
        kept = WriteFileAtomically(files->first, WriteListSnapshot(snapshot)).has_value() &&
               norvanta::ExportOption(files->second, CurrentProfile()).has_value();
    }
    // When no new process started, the two files are removed, so a later restart does not take
    // over outdated work.
    if (!RestartApplication() && files && kept) {
        std::remove(files->first.c_str());
        std::remove(files->second.c_str());
    }
}

// The list file is the sign that work was left; without it nothing is taken over, the options
// included.
void MainWindow::TakeOverRestartedWork() {
    const auto files = RestartFiles();
    if (!files || !FileExists(files->first)) return;
    const Result<std::string> text = ReadFileContent(files->first);
    // Removed as soon as it was read, even if it turns out to be unreadable, so the same work is
    // not taken over twice.
    std::remove(files->first.c_str());
    if (FileExists(files->second)) {
        // The options are taken before the list is checked, so they survive a list that cannot be
        // read.
        ImportOption(files->second);
        std::remove(files->second.c_str());
    }
    if (!text) return;
    const Result<ListSnapshot> snapshot = ReadListSnapshot(*text);
    if (!snapshot) return;
    RestoreListSnapshot(m_files, *snapshot);
    // Set after the options, so the page the user left has the last word.
    m_pages->setCurrentIndex(snapshot->Page);
    UpdateStatusBar2(m_files.CheckedCount());
}

void MainWindow::MenuStopClick() {
    if (!StopRunFirst(AfterRun::Exit)) return;
    // Ends the loop without closing the window, so the close handler's save does not run.
    QCoreApplication::exit(0);
}

void MainWindow::LockControls(bool lock) {
    // Children are switched one by one at any depth, while the two containers themselves stay
    // enabled. The list is not touched here.
    for (QWidget* container : {m_panel1, static_cast<QWidget*>(m_toolBar)})
        for (QWidget* child : container->findChildren<QWidget*>())
            child->setEnabled(!lock);
    // Rename stays off while rows wait for their files.
    if (!lock) ShowRenameAvailable();
}

// ---- Drop ----

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance here Qt delivers no drop, so the pointer already shows that files are
    // refused during a run.
    if (m_renaming) return;
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Checked again because a run may have started while the files were being dragged.
    if (m_renaming) return;
    std::vector<std::string> paths;
    // Web addresses and other remote items are passed over; a drop made up of nothing else adds an
    // empty set of paths.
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
    if (m_renaming) {
        // Kept instead of refused, because the process that handed them over ends afterwards and
        // could not send them again. One entry per hand-off, in order of arrival.
        m_handoffDuringRun.push_back(paths);
        return;
    }
    m_files.AddHandoffPaths(paths);
}

// The file list works from the options last given to it, so this runs at the start and again
// whenever the switches page reports a change.
void MainWindow::SyncFolderScanOptions() {
    m_files.SetFolderScanOptions(m_switchesPage->ScanOptions());
}

} // namespace norvanta
