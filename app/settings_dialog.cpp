// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_dialog.h"
#include "widgets/accessible_names.h"

#include "app/dialogs.h"
#include "base/atomic_file.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "platform/desktop_integration.h"
#include "platform/program_location.h"
#include "rename/rename_log.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace norvanta {

namespace {

// Builds the settings dialog, fills it from the settings file and the desktop's state when first
// shown, and writes back what the user changed. The constructor only creates the controls;
// showEvent calls FormShow once, which loads the values and then records them as a snapshot.
// Button1Click compares the controls with that snapshot, so a value is saved only if it differs
// from what was shown. CheckedSettings pairs boxes with keys for both loading and saving. The
// file-manager entries take another path: their state is looked up in the user's folders, which
// DataHomeOverride can redirect.
std::string& DataHomeOverride() {
    static std::string dataHome;
    return dataHome;
}

// Tests keep the data and configuration files in one folder of their own.
UserFolders Folders() {
    if (DataHomeOverride().empty()) return CurrentUserFolders();
    return UserFolders{DataHomeOverride(), DataHomeOverride(), {}};
}

// The program icon for the user's icon theme, from the window's resources (empty without them).
std::string IconSvg() {
    QFile file(QStringLiteral(":/icons/norvanta.svg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The position in this array is the number stored under kTabIndex: a stored 2 selects kTabSheet3.
// Reordering the entries would change the meaning of values already saved.
const TextKey kTabNames[] = {texts::kTabSheet1, texts::kTabSheet2, texts::kTabSheet3, texts::kTabSheet4,
                             texts::kTabSheet5, texts::kTabSheet6, texts::kTabSheet7};

} // namespace

void SettingsDialog::SetDataHomeForTesting(const std::string& dataHome) {
    DataHomeOverride() = dataHome;
}

// The captions given here stay in place when the language file does not exist, because FormShow
// then skips SetCaptions. Some of the object names are repeated as strings in FormShow's
// accessible-name table, so both must change together.
SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetting"));
    setWindowTitle(U("设置"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent; addTab below hands both pages to the tab widget, which then owns
    // them.
    m_general = new QWidget;
    m_general->setObjectName(QStringLiteral("TabSheet1"));
    m_system = new QWidget;
    m_system->setObjectName(QStringLiteral("TabSheet2"));
    m_pages->addTab(m_general, U("通用"));
    m_pages->addTab(m_system, U("系统"));
    // The second page has no controls, so its tab is hidden, yet it keeps index 1, which
    // SetCaptions still labels.
    m_pages->setTabVisible(1, false);

    auto check = [this](const char* name, const char* caption) {
        auto* box = new QCheckBox(U(caption), m_general);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_saveSize = check("CheckBoxSaveSize", "记忆主窗口大小");
    m_savePosition = check("CheckBoxSavePosition", "记住主窗体位置");
    m_contextMenu = check("CheckBoxContextMenu", "添加到右键菜单");
    m_sendTo = check("CheckBoxSendTo", "添加到“发送到”");
    m_refreshFileList = check("CheckboxRefreshFileList", "改名后刷新文件列表");
    m_clearFileList = check("CheckboxClearFileList", "改名后清空文件列表");
    m_resetOption = check("CheckBoxResetOption", "改名后重置改名配置");
    m_loadLastOption = check("CheckBoxLoadLastOption", "自动导入上次改名配置");
    m_recordLog = check("CheckBoxRecordLog", "记录日志");
    m_askOnConflicts = check("CheckBoxAskOnConflicts", "有无法改名的行时先询问");

    auto label = [this](const char* name, const char* caption) {
        auto* text = new QLabel(U(caption), m_general);
        text->setObjectName(QString::fromLatin1(name));
        return text;
    };
    m_label1 = label("Label1", "语言：");
    m_label2 = label("Label2", "默认Tab页：");
    m_label3 = label("Label3", "表单记录数量 ：");
    m_lang = new QComboBox(m_general);
    m_lang->setObjectName(QStringLiteral("ComboBoxLang"));
    m_tabIndex = new QComboBox(m_general);
    m_tabIndex->setObjectName(QStringLiteral("ComboBoxTabIndex"));
    m_recordsCount = new QSpinBox(m_general);
    m_recordsCount->setObjectName(QStringLiteral("SpinEditRecordsCount"));
    // QSpinBox clamps to this range: a 50 read from the file is shown as 20. The snapshot is taken
    // from the box, so it also holds 20, and nothing is written until the user picks another
    // number.
    m_recordsCount->setRange(0, 20);

    auto* grid = new QGridLayout(m_general);
    grid->addWidget(m_saveSize, 0, 0);
    grid->addWidget(m_savePosition, 0, 1);
    grid->addWidget(m_contextMenu, 1, 0);
    grid->addWidget(m_sendTo, 1, 1);
    grid->addWidget(m_refreshFileList, 2, 0);
    grid->addWidget(m_clearFileList, 2, 1);
    grid->addWidget(m_resetOption, 3, 0);
    grid->addWidget(m_loadLastOption, 3, 1);
    grid->addWidget(m_recordLog, 4, 0);
    auto* records = new QHBoxLayout;
    records->addWidget(m_label3);
    records->addWidget(m_recordsCount);
    records->addStretch();
    grid->addLayout(records, 4, 1);
    auto* lang = new QHBoxLayout;
    lang->addWidget(m_label1);
    lang->addWidget(m_lang, 1);
    grid->addLayout(lang, 5, 0);
    auto* tab = new QHBoxLayout;
    tab->addWidget(m_label2);
    tab->addWidget(m_tabIndex, 1);
    grid->addLayout(tab, 5, 1);
    // Which folder holds the settings and logs: beside the program, or the user's own folders.
    m_folders = label("LabelFolders", "");
    m_folders->setWordWrap(true);
    m_folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_askOnConflicts, 6, 0, 1, 2);
    grid->addWidget(m_folders, 7, 0, 1, 2);
    // Row 8 is empty and takes the spare height, so the rows above stay together when the dialog
    // is taller than needed.
    grid->setRowStretch(8, 1);

    m_button1 = new QPushButton(U("保存"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(U("取消"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(m_button1, &QPushButton::clicked, this, &SettingsDialog::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &SettingsDialog::Button2Click);
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event also comes when the dialog is hidden and shown again. Loading a second time
    // would overwrite choices not yet saved and replace the snapshot they are compared with.
    if (m_shown) return;
    m_shown = true;
    FormShow();
    // The captions are known now: the dialog takes the size they need in either language.
    adjustSize();
    CenterOnScreen(*this);
}

void SettingsDialog::SetCaptions(const std::string& languageFile) {
    auto text = [&languageFile](const TextKey& key) { return ToQ(ReadLanguageText(key, languageFile)); };
    m_saveSize->setText(text(texts::kSaveSize));
    m_savePosition->setText(text(texts::kSavePosition));
    m_contextMenu->setText(text(texts::kAddContextMenu));
    m_sendTo->setText(text(texts::kAddSendto));
    m_label1->setText(text(texts::kLanguage));
    m_label2->setText(text(texts::kDefaultTab));
    m_refreshFileList->setText(text(texts::kRefreshFileList));
    m_clearFileList->setText(text(texts::kClearFileList));
    m_resetOption->setText(text(texts::kResetOptionsAfterRename));
    m_loadLastOption->setText(text(texts::kLoadLastOption));
    m_label3->setText(text(texts::kRecordsCount));
    m_recordLog->setText(text(texts::kRecordLog));
    m_askOnConflicts->setText(text(texts::kAskOnConflicts));
    setWindowTitle(text(texts::kSetting));
    m_pages->setTabText(0, text(texts::kGeneral));
    m_pages->setTabText(1, text(texts::kSystem));
    m_button1->setText(text(texts::kConfirm));
    m_button2->setText(text(texts::kCancel));
}

// Loads the controls first and takes the snapshot of each afterwards; a control set after its
// snapshot would look like a change by the user and be written on saving.
void SettingsDialog::FormShow() {
    const SettingsFile settings(SettingsFilePath());
    const std::string languageName = LanguageNameForMainWindow(settings);
    const std::string languageFile = LanguageFilePath(languageName);
    if (FileExists(languageFile)) {
        SetCaptions(languageFile);
        m_pages->setCurrentIndex(0);
    }

    m_tabIndex->clear();
    for (const TextKey& key : kTabNames)
        m_tabIndex->addItem(ToQ(ReadLanguageText(key, languageFile)));

    m_recordsCount->setValue(settings.Read(settings::kRecordsCount));
    SetAccessibleNames(*this, LanguageFileLookup(languageFile),
                       {{"PageControl1", texts::kAccessibleSettingsPages},
                        {"ComboBoxLang", texts::kLanguage},
                        {"ComboBoxTabIndex", texts::kDefaultTab},
                        {"SpinEditRecordsCount", texts::kRecordsCount}});
    // Each box shows what the program does with the stored value: a rename refreshes and resets
    // exactly when the value is 1 (the default).
    for (const auto& [box, key] : CheckedSettings())
        box->setChecked(settings.Read(key) == 1);
    // A page index beyond the list selects the first page, as a negative one does.
    const int tabIndex = settings.Read(settings::kTabIndex);
    // With seven entries the limits are 0 to 6, so a stored 9 shows entry 0. m_tabIndexShown then
    // becomes 0 as well, and the 9 stays in the file unless another page is picked.
    m_tabIndex->setCurrentIndex(tabIndex >= 0 && tabIndex < m_tabIndex->count() ? tabIndex : 0);

    const LanguageList languages = BuildLanguageList(LanguageFolder(), languageName);
    m_lang->clear();
    // Items are the visible names and Values the stored ones, matched by index. Each value travels
    // as item data, which Button1Click reads back with currentData.
    for (size_t i = 0; i < languages.Items.size(); ++i)
        m_lang->addItem(ToQ(languages.Items[i]), ToQ(languages.Values[i]));
    m_lang->setCurrentIndex(languages.Selected);
    m_langShown = languages.Selected;

    const UserFolders folders = Folders();
    // These two boxes show what is installed in the folders at this moment, not a stored setting;
    // that is why CheckedSettings leaves them out.
    m_contextMenu->setChecked(ContextMenuInstalled(folders.DataHome, ProgramBaseName()));
    m_sendTo->setChecked(SendToInstalled(folders.DataHome));

    m_boxesShown.clear();
    // Every check box in the dialog is covered, the two file-manager ones included, so a new box
    // needs no extra line here.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        m_boxesShown[box] = box->isChecked();
    m_recordsShown = m_recordsCount->value();
    m_tabIndexShown = m_tabIndex->currentIndex();
    // Names the folders without creating them.
    const std::string logFolder = PortableMode() ? ProgramFolder() : XdgStateFolder();
    m_folders->setText(ToQ(ReadLanguageText(texts::kSettingsFolder, languageFile)) + QLatin1Char(' ') +
                       ToQ(ConfigFolder()) + QLatin1Char('\n') +
                       ToQ(ReadLanguageText(texts::kLogFolder, languageFile)) + QLatin1Char(' ') +
                       ToQ(logFolder));
}

// FormShow and Button1Click both walk this list, so a new on/off setting needs just one pair here
// to be loaded and saved. Saving writes 1 or 0, and loading ticks the box for 1 alone: a stored 2
// shows unticked.
std::vector<std::pair<QCheckBox*, IntSetting>> SettingsDialog::CheckedSettings() const {
    return {{m_saveSize, settings::kSaveSize},
            {m_savePosition, settings::kSavePosition},
            {m_refreshFileList, settings::kRefreshFileList},
            {m_clearFileList, settings::kClearFileList},
            {m_resetOption, settings::kResetOptionsAfterRename},
            {m_loadLastOption, settings::kLoadLastOption},
            {m_recordLog, settings::kRecordLog},
            {m_askOnConflicts, settings::kAskOnConflicts}};
}

// Compares the end state, not clicks: a box ticked when shown, cleared and ticked again is
// unchanged. A box with no recorded state counts as changed.
bool SettingsDialog::Changed(QCheckBox* box) const {
    const auto shown = m_boxesShown.find(box);
    return shown == m_boxesShown.end() || shown->second != box->isChecked();
}

void SettingsDialog::Button1Click() {
    // Only what the user changed is written: a default stays a default, and an untouched entry
    // keeps whatever value the file had.
    // The file-manager entries stand in for the Explorer keys and the Send To shortcut; a step
    // that fails is skipped without a message, as a registry key without rights would be.
    const UserFolders folders = Folders();
    const std::string program = ProgramPath();
    if (Changed(m_contextMenu))
        SetContextMenu(folders, program, ProgramBaseName(), m_contextMenu->isChecked(), IconSvg());
    if (Changed(m_sendTo)) {
        const IntegrationResult sendTo = SetSendTo(folders.DataHome, program, m_sendTo->isChecked());
        // A missing program is the one outcome written to the log; the user sees no message and
        // the save goes on.
        if (sendTo.ProgramMissing) WriteErrorLog(sendTo.Message, "Norvanta.log", 2);
    }

    SettingsFile settings(SettingsFilePath());
    // Compares positions in the list rather than names. The starting -1 of m_langShown equals the
    // index of an empty list, so no language is written if the dialog was never filled.
    if (m_lang->currentIndex() != m_langShown)
        settings.Write(settings::kLanguage, ToStd(m_lang->currentData().toString()));
    for (const auto& [box, key] : CheckedSettings())
        if (Changed(box)) settings.Write(key, box->isChecked() ? 1 : 0);
    if (m_tabIndex->currentIndex() != m_tabIndexShown)
        settings.Write(settings::kTabIndex, m_tabIndex->currentIndex());
    if (m_recordsCount->value() != m_recordsShown)
        settings.Write(settings::kRecordsCount, m_recordsCount->value());
    if (settings.Dirty()) {
        const Result<> flushed = settings.Flush();
        if (!flushed) {
            // Not saved: the dialog stays open with the user's choices, to try again or cancel.
            settings.Discard();
            // The language name is read from this same object, so the discard has to come first;
            // otherwise the message could follow a language choice that was not saved.
            const std::string languageFile = LanguageFilePath(LanguageNameForMainWindow(settings));
            const int code = flushed.error().Code;
            // A non-zero code is read as an errno value: 2 gives "No such file or directory" on
            // Linux. For 0 strerror would report success, so the error's own message is used.
            const std::string reason = code != 0 ? std::strerror(code) : flushed.error().Message;
            MessageBox::Critical(this, QStringLiteral("Norvanta"),
                                 ToQ(FormatText(ReadLanguageText(texts::kSettingsNotSaved, languageFile),
                                                {settings.Path(), reason})));
            return;
        }
    }
    accept();
}

// Leaves the settings file as it is, since the choices are held by the controls until Button1Click
// writes them.
void SettingsDialog::Button2Click() {
    reject();
}

} // namespace norvanta
