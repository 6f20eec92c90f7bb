// The window as designed: every control with its component name and built-in caption.
#include "app/custom_splitter.h"
#include "app/list_view.h"
#include "app/main_window.h"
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
namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

template <typename T> T* Named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = Named<QLabel>(parent, name);
    label->setText(U(caption));
    return label;
}

QRadioButton* NamedRadio(QWidget* parent, const char* name, const char* caption) {
    auto* radio = Named<QRadioButton>(parent, name);
    radio->setText(U(caption));
    return radio;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption) {
    auto* box = Named<QCheckBox>(parent, name);
    box->setText(U(caption));
    return box;
}

QComboBox* NamedCombo(QWidget* parent, const char* name, bool editable, int maxLength = 255) {
    auto* box = Named<QComboBox>(parent, name);
    box->setEditable(editable);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(maxLength);
        box->setCompleter(nullptr);
    }
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setMaxVisibleItems(24);
    return box;
}

QSpinBox* NamedSpin(QWidget* parent, const char* name) {
    auto* spin = Named<QSpinBox>(parent, name);
    spin->setMinimumWidth(70);
    return spin;
}

QPlainTextEdit* NamedMemo(QWidget* parent, const char* name) {
    auto* memo = Named<QPlainTextEdit>(parent, name);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setTabChangesFocus(true);
    return memo;
}

QWidget* NamedPage(QTabWidget* pages, const char* name, const char* caption) {
    auto* page = Named<QWidget>(pages, name);
    pages->addTab(page, U(caption));
    return page;
}

QLabel* HintLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = NamedLabel(parent, name, caption);
    label->setCursor(Qt::WhatsThisCursor);
    label->setStyleSheet(QStringLiteral("color: #2a6fdb; font-weight: bold;"));
    return label;
}

} // namespace

void MainWindow::BuildDesign() {
    setObjectName(QStringLiteral("Form1"));
    resize(789, 608);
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
    m_panel1->setFixedHeight(210);
    layout->addWidget(m_panel1);
    BuildPages();

    // The splitter (step 4 of the creation) goes between the two panels.
    m_splitter = new CustomSplitter(central);
    m_splitter->setObjectName(QStringLiteral("CustomSplitter1"));
    layout->addWidget(m_splitter);

    m_panel2 = Named<QWidget>(central, "Panel2");
    layout->addWidget(m_panel2, 1);
    BuildListPanel();

    auto* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    m_statusPanel = Named<QLabel>(status, "StatusBar1Panel0");
    m_statusPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->addWidget(m_statusPanel, 1);
    m_conflictsLabel = Named<QLabel>(status, "LabelConflicts");
    m_conflictsLabel->setVisible(false);
    status->addPermanentWidget(m_conflictsLabel);
    m_progressBar = Named<QProgressBar>(status, "ProgressBar1");
    m_progressBar->setMaximumWidth(220);
    m_progressBar->setVisible(false);
    status->addPermanentWidget(m_progressBar);
}

void MainWindow::BuildMenus() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [&](QWidget* parent, const char* name, const char* caption) {
        auto* m = new QMenu(U(caption), parent);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [&](QMenu* m, const char* name, const char* caption, QKeySequence keys, auto slot) {
        auto* action = m->addAction(U(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = menu(bar, "MenuFile", "文件(&F)");
    bar->addMenu(file);
    item(file, "MenuAddFile", "添加文件(&O)", {}, &MainWindow::MenuAddFileClick);
    item(file, "MenuAddFileFromDir", "从文件夹添加(&D)", {}, &MainWindow::MenuAddFileFromDirClick);
    QMenu* import = menu(file, "MenuItem2", "导入文件列表");
    file->addMenu(import);
    item(import, "MenuItemMenuItemFromClipboard", "从剪切板", {},
         &MainWindow::MenuItemMenuItemFromClipboardClick);
    item(import, "MenuItemMenuItemFromTxt", "从txt文件", {}, &MainWindow::MenuItemMenuItemFromTxtClick);
    QMenu* exportMenu = menu(file, "MenuItem1", "导出文件列表");
    file->addMenu(exportMenu);
    item(exportMenu, "MenuItemToClipboard", "到剪贴板", {}, &MainWindow::MenuItemToClipboardClick);
    item(exportMenu, "MenuItemToTxt", "到txt文件", {}, &MainWindow::MenuItemToTxtClick);
    file->addSeparator();
    item(file, "MenuRestart", "重启", QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::MenuRestartClick);
    item(file, "MenuStop", "退出", QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::MenuStopClick);

    QMenu* operation = menu(bar, "MenuOperation", "操作(&P)");
    bar->addMenu(operation);
    item(operation, "MenuRename", "执行改名", QKeySequence(Qt::CTRL | Qt::Key_F2),
         &MainWindow::MenuRenameClick);
    m_menuCancelRename =
        item(operation, "MenuCancelRename", "撤销改名", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2),
             &MainWindow::MenuCancelRenameClick);
    item(operation, "MenuReset", "重置选项", QKeySequence(Qt::Key_F8), &MainWindow::MenuResetClick);
    item(operation, "MenuClearFileList", "清空文件列表", QKeySequence(Qt::Key_F9), &MainWindow::ClearList);

    QMenu* setting = menu(bar, "MenuSetting", "设置(&S)");
    bar->addMenu(setting);
    item(setting, "MenuSet", "设置", {}, &MainWindow::MenuSetClick);
    QMenu* theme = menu(setting, "MenuTheme", "主题");
    setting->addMenu(theme);
    item(theme, "MenuThemeLight", "浅色", {}, &MainWindow::MenuThemeLightClick);
    item(theme, "MenuThemeDark", "深色", {}, &MainWindow::MenuThemeDarkClick);
    item(theme, "MenuThemeAuto", "跟随系统", {}, &MainWindow::MenuThemeAutoClick);
    item(setting, "MenuItemFileTime", "更改文件时间", {}, &MainWindow::MenuItemFileTimeClick);
    item(setting, "MenuItemImportOption", "导入改名配置", {}, &MainWindow::MenuItemImportOptionClick);
    item(setting, "MenuItemExportOption", "导出改名配置", {}, &MainWindow::MenuItemExportOptionClick);

    QMenu* help = menu(bar, "MenuItem11", "帮助(&H)");
    bar->addMenu(help);
    item(help, "MenuHelp", "帮助", {}, &MainWindow::MenuHelpClick);
    item(help, "MenuDonate", "捐赠", {}, &MainWindow::MenuDonateClick);
    item(help, "MenuAbout", "关于", {}, &MainWindow::MenuAboutClick);
}

void MainWindow::BuildToolBar() {
    m_toolBar = Named<QFrame>(nullptr, "ToolBar1");
    m_toolBar->setParent(this);
    auto* layout = new QHBoxLayout(m_toolBar);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    struct ButtonSpec {
        const char* Name;
        const char* Caption;
        int Picture;
        void (MainWindow::*Slot)();
    };
    const ButtonSpec specs[] = {
        {"ToolButtonAddFile", "文件", 5, &MainWindow::MenuAddFileClick},
        {"ToolButtonAddFileFromDir", "文件夹", 6, &MainWindow::MenuAddFileFromDirClick},
        {"ToolButtonImport", "导入", 10, &MainWindow::MenuItemMenuItemFromTxtClick},
        {"ToolButtonCopy", "复制", 9, &MainWindow::ToolButtonCopyClick},
        {"ToolButtonClearList", "清空", 7, &MainWindow::ClearList},
        {"ToolButtonReset", "重置", 8, &MainWindow::MenuResetClick},
        {"ToolButtonRefresh", "", 4, &MainWindow::BitBtnRefreshClick},
        {"ToolButtonCancelRename", "撤销", 3, &MainWindow::MenuCancelRenameClick},
        {"ToolButtonRename", "执行改名", 2, &MainWindow::MenuRenameClick},
    };
    for (const auto& spec : specs) {
        auto* button = Named<QToolButton>(m_toolBar, spec.Name);
        button->setText(U(spec.Caption));
        button->setIcon(ToolIcon(spec.Picture));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, spec.Slot);
        layout->addWidget(button);
        m_toolButtons.push_back(button);
        if (std::string_view(spec.Name) == "ToolButtonCancelRename") m_buttonCancelRename = button;
    }
    m_toolSeparator = Named<QWidget>(m_toolBar, "ToolButton1");
    m_toolSeparator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolSeparator->setMinimumWidth(0);
    layout->addWidget(m_toolSeparator, 1);
    m_buttonSetTop = Named<QToolButton>(m_toolBar, "ToolButtonSetTop");
    m_buttonSetTop->setIcon(ToolIcon(0));
    m_buttonSetTop->setCheckable(true);
    m_buttonSetTop->setAutoRaise(true);
    m_buttonSetTop->setFocusPolicy(Qt::NoFocus);
    connect(m_buttonSetTop, &QToolButton::clicked, this, &MainWindow::BitBtn1Click);
    layout->addWidget(m_buttonSetTop);
    m_toolButtons.push_back(m_buttonSetTop);

    m_toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_toolBar, &QWidget::customContextMenuRequested, this, &MainWindow::ToolBar1ContextPopup);
    m_toolBarMenu = new QMenu(this);
    m_toolBarMenu->setObjectName(QStringLiteral("PopupMenuToolBar"));
    const std::pair<const char*, const char*> sizes[] = {
        {"MenuItemSmallIcon", "小按钮"}, {"MenuItemMidIcon", "中按钮"}, {"MenuItemLargeIcon", "大按钮"}};
    for (const auto& [name, caption] : sizes) {
        auto* action = m_toolBarMenu->addAction(U(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action] { MenuItemSetIconSize(action); });
        m_sizeItems.push_back(action);
    }
    m_showTextItem = m_toolBarMenu->addAction(U("显示文本"));
    m_showTextItem->setObjectName(QStringLiteral("MenuItemShowText"));
    m_showTextItem->setCheckable(true);
    // The handler reads the mark as it was before the click, so the toggle is undone first.
    connect(m_showTextItem, &QAction::triggered, this, [this](bool checked) {
        m_showTextItem->setChecked(!checked);
        MenuItemShowTextClick();
    });
}

void MainWindow::BuildPages() {
    // Page "整体"
    QWidget* page1 = NamedPage(m_pages, "TabSheet1", "整体");
    auto* page1Layout = new QHBoxLayout(page1);
    page1Layout->setContentsMargins(6, 4, 6, 4);
    auto* group3 = Named<QGroupBox>(page1, "GroupBox3");
    group3->setTitle(U("过滤"));
    {
        auto* l = new QHBoxLayout(group3);
        l->setContentsMargins(6, 2, 6, 2);
        m_filter = NamedCombo(group3, "ComboBoxFilter", true);
        m_label25 = HintLabel(group3, "Label25", "?");
        l->addWidget(m_filter, 1);
        l->addWidget(m_label25);
    }
    auto* group1 = Named<QGroupBox>(page1, "GroupBox1");
    group1->setTitle(U("文件名"));
    {
        auto* g = new QGridLayout(group1);
        m_radioUppercase = NamedRadio(group1, "RadioUppercase", "全部大写");
        m_radioLowercase = NamedRadio(group1, "RadioLowercase", "全部小写");
        m_radioFirstUppercase = NamedRadio(group1, "RadioFirstUppercase", "首字母大写");
        m_radioRandomNumber = NamedRadio(group1, "RadioRandomNumber", "随机数");
        m_radioIncreaseNumber = NamedRadio(group1, "RadioIncreaseNumber", "数字递增");
        auto* labelFileName = NamedLabel(group1, "LabelFileName", "改为：");
        m_fileName = NamedCombo(group1, "ComboBoxFileName", true, kNameMaxLength);
        m_radioNoChange1 = NamedRadio(group1, "RadioNoChange1", "保持不变");
        auto* labelTransform = NamedLabel(group1, "LabelTransform", "转换：");
        m_transform = NamedCombo(group1, "ComboBoxTransform", false);
        g->addWidget(m_radioUppercase, 0, 0);
        g->addWidget(m_radioLowercase, 0, 1);
        g->addWidget(m_radioFirstUppercase, 0, 2);
        g->addWidget(m_radioRandomNumber, 1, 0);
        g->addWidget(m_radioIncreaseNumber, 1, 1);
        g->addWidget(m_radioNoChange1, 1, 2);
        g->addWidget(labelFileName, 2, 0);
        g->addWidget(m_fileName, 2, 1, 1, 2);
        g->addWidget(labelTransform, 3, 0);
        g->addWidget(m_transform, 3, 1, 1, 2);
    }
    auto* group2 = Named<QGroupBox>(page1, "GroupBox2");
    group2->setTitle(U("扩展名"));
    {
        auto* g = new QGridLayout(group2);
        g->setContentsMargins(6, 2, 6, 2);
        g->setVerticalSpacing(2);
        m_radioUppercaseExt = NamedRadio(group2, "RadioUppercaseExt", "全部大写");
        m_radioLowercaseExt = NamedRadio(group2, "RadioLowercaseExt", "全部小写");
        auto* labelExt = NamedLabel(group2, "LabelExtName", "改为：");
        m_extName = NamedCombo(group2, "ComboBoxExtName", true, kExtNameMaxLength);
        m_radioNoChange2 = NamedRadio(group2, "RadioNoChange2", "保持不变");
        m_radioDeleteExt = NamedRadio(group2, "RadioDeleteExt", "删除");
        g->addWidget(m_radioUppercaseExt, 0, 0);
        g->addWidget(m_radioLowercaseExt, 0, 1);
        g->addWidget(m_radioNoChange2, 1, 0);
        g->addWidget(m_radioDeleteExt, 1, 1);
        g->addWidget(labelExt, 2, 0);
        g->addWidget(m_extName, 2, 1);
    }
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(2);
    leftColumn->addWidget(group3);
    leftColumn->addWidget(group2);
    page1Layout->addWidget(group1, 3);
    page1Layout->addLayout(leftColumn, 2);

    // Page "替换"
    QWidget* page2 = NamedPage(m_pages, "TabSheet2", "替换");
    {
        auto* g = new QGridLayout(page2);
        m_matchCase = NamedCheck(page2, "CheckBoxMatchCase", "区分大小写");
        m_regex = NamedCheck(page2, "CheckBoxRegex", "正则表达式");
        m_replaceAll = NamedCheck(page2, "CheckBoxReplaceAll", "替换所有");
        m_memoReplace = NamedMemo(page2, "MemoReplace");
        m_memoReplaceTo = NamedMemo(page2, "MemoReplaceTo");
        m_label28 = HintLabel(page2, "Label28", "?");
        auto* checks = new QHBoxLayout;
        checks->addWidget(m_matchCase);
        checks->addWidget(m_regex);
        checks->addWidget(m_replaceAll);
        checks->addStretch(1);
        checks->addWidget(m_label28);
        g->addLayout(checks, 0, 0, 1, 3);
        g->addWidget(m_memoReplace, 1, 0);
        auto* arrow = Named<QLabel>(page2, "LabelReplaceArrow");
        arrow->setText(QStringLiteral("➤"));
        g->addWidget(arrow, 1, 1);
        g->addWidget(m_memoReplaceTo, 1, 2);
    }

    // Page "添加"
    QWidget* page3 = NamedPage(m_pages, "TabSheet3", "添加");
    {
        auto* g = new QGridLayout(page3);
        auto* labelPrefix = NamedLabel(page3, "LabelInsertPrefix", "前缀:");
        m_insertPrefix = NamedCombo(page3, "ComboBoxInsertPrefix", true);
        auto* labelSuffix = NamedLabel(page3, "LabelInsertSuffix", "后缀:");
        m_insertSuffix = NamedCombo(page3, "ComboBoxInsertSuffix", true);
        auto* labelPosition = NamedLabel(page3, "LabelInsertPosition", "位置:");
        m_insertPosition = NamedSpin(page3, "SpinEditInsertPosition");
        m_insertFromRight = NamedCheck(page3, "CheckBoxInsertFromRight", "从右往左");
        m_insertPositionText = NamedCombo(page3, "ComboBoxInsertPositionText", true);
        auto* labelFind = NamedLabel(page3, "LabelInsertFindText", "文本:");
        m_insertFindText = NamedCombo(page3, "ComboBoxInsertFindText", true);
        m_insertDirection = NamedCombo(page3, "ComboBoxInsertDirection", false);
        m_insertText = NamedCombo(page3, "ComboBoxInsertText", true);
        g->addWidget(labelPrefix, 0, 0);
        g->addWidget(m_insertPrefix, 0, 1, 1, 3);
        g->addWidget(labelSuffix, 1, 0);
        g->addWidget(m_insertSuffix, 1, 1, 1, 3);
        g->addWidget(labelPosition, 2, 0);
        g->addWidget(m_insertPosition, 2, 1);
        g->addWidget(m_insertFromRight, 2, 2);
        g->addWidget(m_insertPositionText, 2, 3);
        g->addWidget(labelFind, 3, 0);
        g->addWidget(m_insertFindText, 3, 1);
        g->addWidget(m_insertDirection, 3, 2);
        g->addWidget(m_insertText, 3, 3);
        g->setColumnStretch(3, 1);
        g->setColumnStretch(1, 1);
    }

    // Page "删除"
    QWidget* page4 = NamedPage(m_pages, "TabSheet4", "删除");
    {
        auto* g = new QGridLayout(page4);
        auto* labelText = NamedLabel(page4, "LabelDeleteText", "文本:");
        m_deleteText = NamedCombo(page4, "ComboBoxDeleteText", true);
        auto* labelPosition = NamedLabel(page4, "LabelDeletePosition", "位置:");
        m_deletePosition = NamedSpin(page4, "SpinEditDeletePosition");
        m_deletePositionNum = NamedSpin(page4, "SpinEditDeletePositionNum");
        auto* labelPositionNum = NamedLabel(page4, "LabelDeletePositionNum", "个字符");
        m_deleteFromRight = NamedCheck(page4, "CheckBoxDeleteFromRight", "从右往左");
        auto* labelFind = NamedLabel(page4, "LabelDeleteFindText", "文本:");
        m_deleteFindText = NamedCombo(page4, "ComboBoxDeleteFindText", true);
        m_deleteDirection = NamedCombo(page4, "ComboBoxDeleteDirection", false);
        m_deleteTextNum = NamedSpin(page4, "SpinEditDeleteTextNum");
        auto* labelTextNum = NamedLabel(page4, "LabelDeleteTextNum", "个字符");
        m_deleteBlank = NamedCheck(page4, "CheckBoxDeleteBlank", "空格");
        m_deleteNumber = NamedCheck(page4, "CheckBoxDeleteNumber", "数字");
        m_deleteLowercase = NamedCheck(page4, "CheckBoxDeleteLowercase", "小写字母");
        m_deleteUppercase = NamedCheck(page4, "CheckBoxDeleteUppercase", "大写字母");
        m_deleteSymbol = NamedCheck(page4, "CheckBoxDeleteSymbol", "特殊字符");
        m_includeSelf = NamedCheck(page4, "CheckBoxIncludeSelf", "包括关键词本身");
        m_deleteChinese = NamedCheck(page4, "CheckBoxDeleteChinese", "中文");
        g->addWidget(labelText, 0, 0);
        g->addWidget(m_deleteText, 0, 1, 1, 4);
        g->addWidget(labelPosition, 1, 0);
        g->addWidget(m_deletePosition, 1, 1);
        g->addWidget(m_deletePositionNum, 1, 2);
        g->addWidget(labelPositionNum, 1, 3);
        g->addWidget(m_deleteFromRight, 1, 4);
        g->addWidget(labelFind, 2, 0);
        g->addWidget(m_deleteFindText, 2, 1);
        g->addWidget(m_deleteDirection, 2, 2);
        g->addWidget(m_deleteTextNum, 2, 3);
        g->addWidget(labelTextNum, 2, 4);
        g->addWidget(m_includeSelf, 2, 5);
        auto* classes = new QHBoxLayout;
        for (QCheckBox* box : {m_deleteBlank, m_deleteNumber, m_deleteLowercase, m_deleteUppercase,
                               m_deleteChinese, m_deleteSymbol})
            classes->addWidget(box);
        classes->addStretch(1);
        g->addLayout(classes, 3, 0, 1, 6);
        g->setColumnStretch(1, 1);
    }

    // Page "序号"
    QWidget* page5 = NamedPage(m_pages, "TabSheet5", "序号");
    {
        auto* g = new QGridLayout(page5);
        m_serialNumber = NamedCheck(page5, "CheckBoxSerialNumber", "序号");
        auto* labelStart = NamedLabel(page5, "LabelStartNumber", "起始值：");
        m_startNumber = NamedSpin(page5, "SpinEditStartNumber");
        auto* labelStep = NamedLabel(page5, "LabelIncreaNumber", "增量：");
        m_increaNumber = NamedSpin(page5, "SpinEditIncreaNumber");
        auto* labelWidth = NamedLabel(page5, "LabelNumberLength", "位数：");
        m_numberLength = NamedSpin(page5, "SpinEditNumberLength");
        m_restartCounter = NamedCheck(page5, "CheckBoxRestartCounter", "每个新名称重新计数");
        g->addWidget(m_serialNumber, 0, 0, 1, 2);
        g->addWidget(labelStart, 1, 0);
        g->addWidget(m_startNumber, 1, 1);
        g->addWidget(labelStep, 2, 0);
        g->addWidget(m_increaNumber, 2, 1);
        g->addWidget(labelWidth, 3, 0);
        g->addWidget(m_numberLength, 3, 1);
        g->addWidget(m_restartCounter, 4, 0, 1, 3);
        g->setColumnStretch(2, 1);
        g->setRowStretch(5, 1);
    }

    // Page "模板"
    QWidget* page6 = NamedPage(m_pages, "TabSheet6", "模板");
    {
        auto* g = new QGridLayout(page6);
        m_templateAdd = NamedCombo(page6, "ComboBoxTemplateAdd", true);
        m_labelAddTemplate = NamedLabel(page6, "LabelAddTemplate", "添加到→");
        m_labelAddTemplate->setCursor(Qt::PointingHandCursor);
        m_labelAddTemplate->setStyleSheet(QStringLiteral("color: #2a6fdb; text-decoration: underline;"));
        m_template = NamedCombo(page6, "ComboBoxTemplate", true);
        m_template->setPlaceholderText(U("预设模板"));
        m_label27 = HintLabel(page6, "Label27", "？");
        g->addWidget(m_templateAdd, 0, 0);
        g->addWidget(m_labelAddTemplate, 0, 1);
        g->addWidget(m_template, 0, 2);
        g->addWidget(m_label27, 0, 3);
        g->setColumnStretch(0, 2);
        g->setColumnStretch(2, 1);
        g->setRowStretch(1, 1);
    }

    // Page "文本模式"
    QWidget* page7 = NamedPage(m_pages, "TabSheet7", "文本模式");
    {
        auto* v = new QVBoxLayout(page7);
        auto* row = new QHBoxLayout;
        m_textReplace = NamedCombo(page7, "ComboBoxTextReplace", true);
        auto* label24 = NamedLabel(page7, "Label24", "➤");
        m_textReplaceTo = NamedCombo(page7, "ComboBoxTextReplaceTo", true);
        auto tool = [&](const char* name, int picture) {
            auto* button = Named<QToolButton>(page7, name);
            button->setIcon(ToolIcon(picture));
            button->setAutoRaise(true);
            return button;
        };
        auto* replace = tool("SpeedButtonTextReplace", 11);
        replace->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        replace->setText(U("替换"));
        m_cancelReplace = tool("SpeedButtonCancelReplace", 16);
        auto* matchCase = tool("SpeedButtonCase", 14);
        auto* regex = tool("SpeedButtonTextRegex", 12);
        matchCase->setCheckable(true);
        regex->setCheckable(true);
        connect(matchCase, &QToolButton::toggled, matchCase,
                [matchCase](bool on) { matchCase->setIcon(ToolIcon(on ? 15 : 14)); });
        connect(regex, &QToolButton::toggled, regex,
                [regex](bool on) { regex->setIcon(ToolIcon(on ? 13 : 12)); });
        row->addWidget(m_textReplace, 1);
        row->addWidget(label24);
        row->addWidget(m_textReplaceTo, 1);
        row->addWidget(replace);
        row->addWidget(m_cancelReplace);
        row->addWidget(matchCase);
        row->addWidget(regex);
        v->addLayout(row);
        m_memo1 = NamedMemo(page7, "Memo1");
        v->addWidget(m_memo1, 1);
    }

    // Page "脚本模式", hidden
    QWidget* page9 = NamedPage(m_pages, "TabSheet9", "脚本模式");
    {
        auto* v = new QVBoxLayout(page9);
        m_memo2 = NamedMemo(page9, "Memo2");
        v->addWidget(m_memo2);
    }
    m_pages->setTabVisible(m_pages->indexOf(page9), false);

    // Page "选项"
    QWidget* page8 = NamedPage(m_pages, "TabSheet8", "选项");
    {
        auto* v = new QVBoxLayout(page8);
        m_ignoreExt = NamedCheck(page8, "CheckBoxLgnoreExt", "忽略扩展名");
        m_includeSubDir = NamedCheck(page8, "CheckBoxIncludeSubDir", "包含子文件夹");
        m_dirRename = NamedCheck(page8, "CheckBoxDirRename", "文件夹改名");
        m_sameName = NamedCheck(page8, "CheckBoxSameName", "解决同名冲突");
        for (QCheckBox* box : {m_ignoreExt, m_includeSubDir, m_dirRename, m_sameName})
            v->addWidget(box);
        v->addStretch(1);
    }
    m_ignoreExt->setChecked(true);
    m_matchCase->setChecked(true);
    m_replaceAll->setChecked(true);
}

void MainWindow::BuildListPanel() {
    auto* v = new QVBoxLayout(m_panel2);
    v->setContentsMargins(4, 0, 4, 2);
    v->setSpacing(2);
    m_listView = new ListView(m_panel2);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_model = new ListViewModel(m_files, this);
    m_model->setObjectName(QStringLiteral("ListView1Model"));
    m_listView->setModel(m_model);
    v->addWidget(m_listView, 1);

    auto* strip = new QHBoxLayout;
    m_labelSelectAll = NamedLabel(m_panel2, "LabelSelectAll", "全选");
    m_labelSelectInvert = NamedLabel(m_panel2, "LabelSelectInvert", "反选");
    for (QLabel* label : {m_labelSelectAll, m_labelSelectInvert}) {
        label->setCursor(Qt::PointingHandCursor);
        label->setStyleSheet(QStringLiteral("color: #2a6fdb;"));
        label->installEventFilter(this);
        strip->addWidget(label);
    }
    m_panel3 = Named<QWidget>(m_panel2, "Panel3");
    auto* boxes = new QHBoxLayout(m_panel3);
    boxes->setContentsMargins(8, 0, 0, 0);
    boxes->addStretch(1);
    strip->addWidget(m_panel3, 1);
    v->addLayout(strip);
}

} // namespace norvanta
