// SPDX-License-Identifier: GPL-3.0-or-later
// The window as designed: every control with its component name and built-in caption.
#include "app/custom_splitter.h"
#include "app/list_panel.h"
#include "app/main_window.h"
#include "app/pages/controls.h"
#include "app/pages/delete_page.h"
#include "app/pages/insert_page.h"
#include "app/pages/replace_page.h"
#include "app/pages/script_page.h"
#include "app/pages/serial_page.h"
#include "app/pages/switches_page.h"
#include "app/pages/template_page.h"
#include "app/pages/text_mode_page.h"
#include "app/pages/whole_page.h"
#include "app/tool_bar.h"
#include "app/tool_icons.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvanta {

// Builds the main window once, from top to bottom: menus, tool bar, option pages, splitter, file
// list, status bar. BuildDesign sets the order and calls the other methods, which leave the
// widgets in members that the list, rename and undo code later uses without creating them. Each
// step relies on the ones before it, as the pages need their tab widget and the run controls need
// the status bar. Object names matter as much as captions, because a tool button is fetched by
// name and the lock during a run picks menu items by name.
void MainWindow::BuildDesign() {
    setObjectName(QStringLiteral("Form1"));
    resize(789, 608);
    // Qt delivers drag and drop events to a widget only once it accepts drops.
    setAcceptDrops(true);

    BuildMenus();

    auto* central = Named<QWidget>(this, "Form1Client");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    BuildToolBar();
    layout->addWidget(m_toolBar);

    m_panel1 = Named<QWidget>(central, "Panel1");
    auto* panel1Layout = new QVBoxLayout(m_panel1);
    panel1Layout->setContentsMargins(4, 2, 4, 0);
    m_pages = Named<QTabWidget>(m_panel1, "PageControl1");
    panel1Layout->addWidget(m_pages);
    // The fixed height keeps the pages from growing with the window. LockForRun disables this one
    // panel to lock every control inside it.
    m_panel1->setFixedHeight(210);
    layout->addWidget(m_panel1);
    // Has to follow the creation of m_pages, which each page takes in its constructor.
    BuildPages();

    // The splitter (step 4 of the creation) goes between the two panels.
    m_splitter = new CustomSplitter(central);
    m_splitter->setObjectName(QStringLiteral("CustomSplitter1"));
    layout->addWidget(m_splitter);

    // ListViewCountChanged and ListViewRepaint use m_listPanel unchecked, so m_files must not
    // report to the window before this line has run.
    m_listPanel = new ListPanel(m_files, central);
    // The only child with a stretch factor: when the window grows, the list takes the extra
    // height.
    layout->addWidget(m_listPanel, 1);

    auto* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    m_statusPanel = Named<QLabel>(status, "StatusBar1Panel0");
    m_statusPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 gives the text the width left over by the permanent widgets, which stand to its
    // right in the order they are added.
    status->addWidget(m_statusPanel, 1);
    m_conflictsLabel = Named<QLabel>(status, "LabelConflicts");
    // Hidden widgets take no room in the status bar, so the text keeps the full width until there
    // is something to show.
    m_conflictsLabel->setVisible(false);
    MakeLinkLabel(m_conflictsLabel, [this] { JumpToFirstConflict(); });
    status->addPermanentWidget(m_conflictsLabel);
    m_handGivenLabel = Named<QLabel>(status, "LabelHandGivenNames");
    m_handGivenLabel->setVisible(false);
    status->addPermanentWidget(m_handGivenLabel);
    // Sits outside the panels that LockForRun disables as a whole, so it is locked there by
    // itself.
    m_dropHandGivenLabel = Named<QLabel>(status, "LabelDropHandGivenNames");
    m_dropHandGivenLabel->setVisible(false);
    MakeLinkLabel(m_dropHandGivenLabel, [this] { DropHandGivenNames(); });
    status->addPermanentWidget(m_dropHandGivenLabel);
    // Shared by the metadata reading before a sort and by long renames and undos. Each sets the
    // range to 0..1000 when it starts: 250 of 1000 rows done in a run shows as 250 * 1000 / 1000 =
    // 250, a quarter of the bar.
    m_progressBar = Named<QProgressBar>(status, "ProgressBar1");
    m_progressBar->setMaximumWidth(220);
    m_progressBar->setVisible(false);
    status->addPermanentWidget(m_progressBar);
    m_stopReadingButton = Named<QToolButton>(status, "ButtonStopReading");
    m_stopReadingButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_stopReadingButton->setVisible(false);
    connect(m_stopReadingButton, &QToolButton::clicked, this, &MainWindow::StopReadingClick);
    status->addPermanentWidget(m_stopReadingButton);
    // Comes last, so the run's cancel button lands at the right end. It also creates m_runWorker,
    // without which neither rename nor undo can start.
    BuildRunControls();
}

void MainWindow::BuildMenus() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Only creates the menu; the caller still has to insert it with addMenu. The parent must lead
    // up to the menu bar, since LockForRun finds the menus by searching the bar's descendants.
    auto menu = [&](QWidget* parent, const char* name, const char* caption) {
        auto* m = new QMenu(U(caption), parent);
        m->setObjectName(QString::fromLatin1(name));
        // The entry that opens a menu is an object separate from the menu, so it needs the name as
        // well.
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // The name decides whether the item works while files move: LockForRun disables each item
    // whose name OpenDuringRun does not list. A new item is therefore locked during a long run
    // until its name is added there.
    auto item = [&](QMenu* m, const char* name, const char* caption, QKeySequence keys, auto slot) {
        auto* action = m->addAction(U(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        // The signal carries a checked flag; Qt drops it for slots that take no argument.
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = menu(bar, "MenuFile", "文件(&F)");
    bar->addMenu(file);
    item(file, "MenuAddFile", "添加文件(&O)", {}, &MainWindow::MenuAddFileClick);
    item(file, "MenuAddFileFromDir", "从文件夹添加(&D)", {}, &MainWindow::MenuAddFileFromDirClick);
    QMenu* import = menu(file, "MenuItem2", "导入文件列表(&I)");
    file->addMenu(import);
    item(import, "MenuItemMenuItemFromClipboard", "从剪切板(&C)", {},
         &MainWindow::MenuItemMenuItemFromClipboardClick);
    item(import, "MenuItemMenuItemFromTxt", "从txt文件(&T)", {}, &MainWindow::MenuItemMenuItemFromTxtClick);
    QMenu* exportMenu = menu(file, "MenuItem1", "导出文件列表(&E)");
    file->addMenu(exportMenu);
    item(exportMenu, "MenuItemToClipboard", "到剪贴板(&C)", {}, &MainWindow::MenuItemToClipboardClick);
    item(exportMenu, "MenuItemToTxt", "到txt文件(&T)", {}, &MainWindow::MenuItemToTxtClick);
    file->addSeparator();
    item(file, "MenuRestart", "重启(&R)", QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::MenuRestartClick);
    // Stays enabled during a run. RunFinished also calls this handler itself when an exit was put
    // off until the run had stopped.
    item(file, "MenuStop", "退出(&X)", QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::MenuStopClick);

    QMenu* operation = menu(bar, "MenuOperation", "操作(&P)");
    bar->addMenu(operation);
    item(operation, "MenuRename", "执行改名(&R)", QKeySequence(Qt::CTRL | Qt::Key_F2),
         &MainWindow::MenuRenameClick);
    m_menuCancelRename =
        item(operation, "MenuCancelRename", "撤销改名(&U)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2),
             &MainWindow::MenuCancelRenameClick);
    item(operation, "MenuHistory", "改名历史(&H)", {}, &MainWindow::MenuHistoryClick);
    item(operation, "MenuReset", "重置选项(&E)", QKeySequence(Qt::Key_F8), &MainWindow::MenuResetClick);
    item(operation, "MenuClearFileList", "清空文件列表(&C)", QKeySequence(Qt::Key_F9),
         &MainWindow::ClearList);
    // The tool bar's refresh button takes no focus: this is its way from the keyboard.
    item(operation, "MenuRefresh", "刷新文件列表(&F)", QKeySequence(Qt::Key_F5),
         &MainWindow::BitBtnRefreshClick);

    QMenu* setting = menu(bar, "MenuSetting", "设置(&S)");
    bar->addMenu(setting);
    item(setting, "MenuSet", "设置(&S)", {}, &MainWindow::MenuSetClick);
    QMenu* theme = menu(setting, "MenuTheme", "主题(&T)");
    setting->addMenu(theme);
    item(theme, "MenuThemeLight", "浅色(&L)", {}, &MainWindow::MenuThemeLightClick);
    item(theme, "MenuThemeDark", "深色(&D)", {}, &MainWindow::MenuThemeDarkClick);
    item(theme, "MenuThemeAuto", "跟随系统(&S)", {}, &MainWindow::MenuThemeAutoClick);
    item(setting, "MenuItemFileTime", "更改文件时间(&M)", {}, &MainWindow::MenuItemFileTimeClick);
    item(setting, "MenuItemImportOption", "导入改名配置(&I)", {}, &MainWindow::MenuItemImportOptionClick);
    item(setting, "MenuItemExportOption", "导出改名配置(&X)", {}, &MainWindow::MenuItemExportOptionClick);

    QMenu* help = menu(bar, "MenuItem11", "帮助(&H)");
    bar->addMenu(help);
    item(help, "MenuHelp", "帮助(&H)", {}, &MainWindow::MenuHelpClick);
    item(help, "MenuDonate", "捐赠(&D)", {}, &MainWindow::MenuDonateClick);
    item(help, "MenuAbout", "关于(&A)", {}, &MainWindow::MenuAboutClick);
}

void MainWindow::BuildToolBar() {
    // Binds a member function to this window, giving the tool bar a plain callable without
    // arguments. Most buttons share their handler with a menu item, so checks such as the
    // m_renaming test in MenuRenameClick hold for both ways in.
    const auto run = [this](void (MainWindow::*slot)()) { return [this, slot] { (this->*slot)(); }; };
    m_toolBar =
        new ToolBar(this, m_settingsPath,
                    {
                        {"ToolButtonAddFile", "文件", 5, run(&MainWindow::MenuAddFileClick)},
                        {"ToolButtonAddFileFromDir", "文件夹", 6, run(&MainWindow::MenuAddFileFromDirClick)},
                        {"ToolButtonImport", "导入", 10, run(&MainWindow::MenuItemMenuItemFromTxtClick)},
                        {"ToolButtonCopy", "复制", 9, run(&MainWindow::ToolButtonCopyClick)},
                        {"ToolButtonClearList", "清空", 7, run(&MainWindow::ClearList)},
                        {"ToolButtonReset", "重置", 8, run(&MainWindow::MenuResetClick)},
                        {"ToolButtonRefresh", "", 4, run(&MainWindow::BitBtnRefreshClick)},
                        {"ToolButtonCancelRename", "撤销", 3, run(&MainWindow::MenuCancelRenameClick)},
                        {"ToolButtonRename", "执行改名", 2, run(&MainWindow::MenuRenameClick)},
                    });
    // Looked up by the name given in the table above, so the two strings must match.
    // SetUndoEnabled switches this button after a run without testing the pointer.
    m_buttonCancelRename = m_toolBar->Button("ToolButtonCancelRename");
    connect(m_toolBar->SetTopButton(), &QToolButton::clicked, this, &MainWindow::BitBtn1Click);
}

void MainWindow::BuildPages() {
    // No tab is added here; placing the pages is left to their constructors. AddFileNameToMemo
    // compares the current tab with kTextModePageIndex, so the text mode page must keep the
    // position that constant names.
    m_wholePage = new WholePage(m_pages);
    m_replacePage = new ReplacePage(m_pages);
    m_insertPage = new InsertPage(m_pages);
    m_deletePage = new DeletePage(m_pages);
    m_serialPage = new SerialPage(m_pages);
    m_templatePage = new TemplatePage(m_pages);
    m_textModePage = new TextModePage(m_pages);
    m_scriptPage = new ScriptPage(m_pages);
    m_switchesPage = new SwitchesPage(m_pages);
    // Lists the pages in the order they were created; a new page has to be entered here as well as
    // created above.
    m_optionPages = {m_wholePage,    m_replacePage,  m_insertPage, m_deletePage,  m_serialPage,
                     m_templatePage, m_textModePage, m_scriptPage, m_switchesPage};
}

} // namespace norvanta
