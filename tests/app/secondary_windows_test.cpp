// SPDX-License-Identifier: GPL-3.0-or-later
// The settings, file time, help, about and donate windows on the offscreen platform.
#include "app/dialogs.h"
#include "app/file_time_dialog.h"
#include "app/gui_test_support.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/settings_dialog.h"
#include "base/atomic_file.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "filetime/file_times.h"
#include "info/about_window.h"
#include "info/donate_window.h"
#include "info/help_text.h"
#include "info/help_window.h"
#include "platform/desktop_integration.h"
#include "platform/program_location.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// Opens the secondary windows, works their controls by object name and checks what is left in the
// ini file, the data folder, the listed files and the message box count. OpenFromMenu() sets a
// modal hook, triggers the menu action and runs the test's steps inside that hook; other tests
// build the window directly. init() gives each test new folders, and cleanup() takes back the
// hook, data home and URL opener, which are process-wide. A window's language comes from the ini
// file or the locale, so tests that depend on it set one of them before building the window.
template <typename T> T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Sets LC_ALL, which the language choice reads first, for one scope.
class LocaleScope {
public:
    // The members take the old state before the body overwrites it. Create the scope before the
    // window, which would otherwise pick its language from the machine's locale.
    explicit LocaleScope(const QByteArray& locale)
        : m_saved(qgetenv("LC_ALL")), m_had(qEnvironmentVariableIsSet("LC_ALL")) {
        qputenv("LC_ALL", locale);
    }
    // Runs on the early return of a failed check too, so a changed locale does not reach the next
    // test. A variable that was unset is unset again, since an empty value is a different state.
    ~LocaleScope() {
        if (m_had)
            qputenv("LC_ALL", m_saved);
        else
            qunsetenv("LC_ALL");
    }

private:
    QByteArray m_saved;
    // Needed because qgetenv() gives an empty array both for an unset variable and for an empty
    // one.
    bool m_had;
};

// A missing button marks the test as failed, but QVERIFY2 returns from this function alone: the
// caller's next lines still run.
void Click(QWidget& window, const char* name) {
    QPushButton* button = Child<QPushButton>(window, name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the entries in display order, so one comparison catches a missing, extra or moved entry.
QStringList Items(QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// DateTime counts in days, so the difference times 86400 is in seconds. A file one second off
// gives 1.0 and fails, while rounding in the floating point value stays far below the 0.5 allowed.
// Two moments 0.4 seconds apart pass even across a full second.
bool SameSecond(DateTime a, DateTime b) {
    return std::fabs(a - b) * 86400.0 < 0.5;
}

} // namespace

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::WindowSandbox> m_sandbox;
    std::unique_ptr<test::GuiTempDir> m_data; // stands in for the user's data folder

    std::string SettingsPath() const { return m_sandbox->Program / "norvanta.ini"; }
    // Reads from the ini file and not from a dialog. The default "?" tells a key that was not
    // written from one stored as empty or 0.
    std::string Setting(const char* key) const {
        return ReadSettingText(SettingsPath(), "Setting", key, "?");
    }

    // Opens a window through the main window's menu entry; the hook sees the window shown.
    void OpenFromMenu(const char* action, const std::function<void(QDialog&)>& use,
                      MainWindow* existing = nullptr) {
        // Lives until this function returns, so callers that pass no window check the files after
        // the main window has gone as well.
        std::unique_ptr<MainWindow> own;
        if (!existing)
            own =
                std::make_unique<MainWindow>(MainWindow::StartOptions{{}, m_sandbox->Program.Path(), false});
        MainWindow& window = existing ? *existing : *own;
        bool opened = false;
        // Does the showing and closing itself, so no user is needed to end the dialog. It holds
        // references to locals of this call and must not outlive it.
        ModalWindow::SetHook([&](QDialog& dialog) {
            opened = true;
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) qWarning("dialog not exposed");
            use(dialog);
            // Rejects a dialog the test left open. One that a button has already accepted is
            // hidden by now and keeps its result.
            dialog.close();
            return dialog.result();
        });
        QAction* item = window.findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY2(item, action);
        // Runs the connected code before it returns, so the hook has done its work by the next
        // line.
        item->trigger();
        // The normal way out. A failed lookup of the action returns earlier, and then cleanup()
        // clears the hook.
        ModalWindow::SetHook({});
        // Without this, a menu entry that opens nothing would pass, since none of the checks in
        // the hook would have run.
        QVERIFY2(opened, action);
    }

private slots:
    void init() {
        m_sandbox = std::make_unique<test::WindowSandbox>();
        m_data = std::make_unique<test::GuiTempDir>();
        // The program file exists, as it does for a real start.
        m_sandbox->Program.WriteFile("norvanta", "#!/bin/sh\n");
        // Keeps the context menu and Send To entries written by the tests out of the real user's
        // folders.
        SettingsDialog::SetDataHomeForTesting(m_data->Path());
    }
    // A failed check leaves a test at once, so whatever a test may have set is undone here and not
    // at its end. The data home is given up before its folder is deleted.
    void cleanup() {
        ModalWindow::SetHook({});
        SettingsDialog::SetDataHomeForTesting({});
        AboutWindow::SetUrlOpenerForTesting({});
        m_data.reset();
        m_sandbox.reset();
    }

    // Qt Test runs the function of the same name once for each row added here. The column names
    // and types must match the QFETCH lines.
    void settingsDialogOpensWithDefaults_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("Chinese desktop") << QByteArray("zh_CN.UTF-8") << U("简体中文") << U("保存");
        // The language file is in force but lacks the key: the built-in text.
        QTest::newRow("English desktop") << QByteArray("en_US.UTF-8") << QStringLiteral("ENG") << U("确定");
    }
    void settingsDialogOpensWithDefaults() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, language);
        QFETCH(QString, confirm);
        const LocaleScope scope(locale);
        // A section without keys is enough for ENG to be listed and chosen, and leaves each
        // caption to the built-in text.
        m_sandbox->Program.WriteFile("Language/ENG.ini", "[Language]\n");
        // Not a language file: the list of languages below must not gain an entry from it.
        m_sandbox->Program.WriteFile("Language/.keep", "");
        OpenFromMenu("MenuSet", [&language, &confirm](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormSetting"));
            // Looked up as plain QWidget because the controls are of different classes. The name
            // doubles as the failure message.
            for (const char* name :
                 {"PageControl1", "CheckBoxSaveSize", "CheckBoxSavePosition", "CheckboxRefreshFileList",
                  "CheckboxClearFileList", "CheckBoxResetOption", "CheckBoxLoadLastOption",
                  "CheckBoxRecordLog", "SpinEditRecordsCount", "ComboBoxTabIndex", "ComboBoxLang",
                  "CheckBoxContextMenu", "CheckBoxSendTo", "Label1", "Label2", "Label3", "Button1",
                  "Button2"})
                QVERIFY2(dialog.findChild<QWidget*>(QString::fromLatin1(name)), name);
            for (const char* name :
                 {"CheckBoxSaveSize", "CheckBoxSavePosition", "CheckboxClearFileList",
                  "CheckBoxLoadLastOption", "CheckBoxRecordLog", "CheckBoxContextMenu", "CheckBoxSendTo"})
                QVERIFY2(!Child<QCheckBox>(dialog, name)->isChecked(), name);
            // What a rename does without stored values: refresh the list and reset the options.
            QVERIFY(Child<QCheckBox>(dialog, "CheckboxRefreshFileList")->isChecked());
            QVERIFY(Child<QCheckBox>(dialog, "CheckBoxResetOption")->isChecked());
            QCOMPARE(Child<QSpinBox>(dialog, "SpinEditRecordsCount")->value(), 5);
            // A program placed by the test keeps its settings and logs beside it.
            const QString folders = Child<QLabel>(dialog, "LabelFolders")->text();
            QVERIFY2(folders.contains(QString::fromStdString(ProgramFolder())), qPrintable(folders));
            QComboBox* tabs = Child<QComboBox>(dialog, "ComboBoxTabIndex");
            QCOMPARE(Items(*tabs), QStringList({U("整体"), U("替换"), U("添加"), U("删除"), U("序号"),
                                                U("模板"), U("文本模式")}));
            QCOMPARE(tabs->currentIndex(), 0);
            QComboBox* lang = Child<QComboBox>(dialog, "ComboBoxLang");
            // The built-in language comes first and needs no file; ENG comes from its ini file.
            QCOMPARE(Items(*lang), QStringList({U("简体中文"), QStringLiteral("ENG")}));
            // The language in force: the locale's while none is stored.
            QCOMPARE(lang->currentText(), language);
            QCOMPARE(Child<QPushButton>(dialog, "Button1")->text(), confirm);
            // The second page exists but stays hidden.
            QVERIFY(!Child<QTabWidget>(dialog, "PageControl1")->isTabVisible(1));
        });
    }

    void settingsDialogReadsStoredValues_data() {
        QTest::addColumn<QString>("tabIndex");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("refreshChecked");
        QTest::newRow("page 3, refresh 0") << "3" << 3 << "0" << false;
        // A rename refreshes only for 1: the box shows what it will do.
        QTest::newRow("negative page, refresh 2") << "-1" << 0 << "2" << false;
        // The list has seven pages, at 0 to 6. So 9 and -1 both fall back to the first one, while
        // 3 is taken as it is.
        QTest::newRow("page beyond the list") << "9" << 0 << "1" << true;
    }
    void settingsDialogReadsStoredValues() {
        QFETCH(QString, tabIndex);
        QFETCH(int, selected);
        QFETCH(QString, refresh);
        QFETCH(bool, refreshChecked);
        // Both files have to be there before the dialog is built, as it is made directly and not
        // through a main window.
        m_sandbox->Program.WriteFile("norvanta.ini",
                                     "[Setting]\nTabIndex=" + tabIndex.toStdString() +
                                         "\nRefreshFileList=" + refresh.toStdString() +
                                         "\nSaveSize=1\nRecordLog=2\nRecordsCount=12\nLanguage=ENG\n");
        m_sandbox->Program.WriteFile("Language/ENG.ini",
                                     "[Language]\nSaveSize=Keep size\nConfirm=OK\nTabSheet1=Main\n");
        SettingsDialog dialog;
        dialog.show();
        QCOMPARE(Child<QComboBox>(dialog, "ComboBoxTabIndex")->currentIndex(), selected);
        QCOMPARE(Child<QCheckBox>(dialog, "CheckboxRefreshFileList")->isChecked(), refreshChecked);
        QVERIFY(Child<QCheckBox>(dialog, "CheckBoxSaveSize")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "CheckBoxRecordLog")->isChecked()); // only 1 is on
        QCOMPARE(Child<QSpinBox>(dialog, "SpinEditRecordsCount")->value(), 12);
        QCOMPARE(Child<QComboBox>(dialog, "ComboBoxLang")->currentText(), QStringLiteral("ENG"));
        // Captions from the language file, built-in defaults for keys it lacks.
        QCOMPARE(Child<QCheckBox>(dialog, "CheckBoxSaveSize")->text(), QStringLiteral("Keep size"));
        QCOMPARE(Child<QPushButton>(dialog, "Button1")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>(dialog, "Button2")->text(), U("取消"));
        // The list of pages takes its entries from the language keys too: TabSheet1=Main renames
        // entry 0.
        QCOMPARE(Child<QComboBox>(dialog, "ComboBoxTabIndex")->itemText(0), QStringLiteral("Main"));
    }

    // A save that fails says so once and keeps the dialog open with the user's choices, to try
    // again or cancel.
    void settingsDialogKeepsItsChoicesWhenTheSaveFails() {
        // The counter is not reset between tests, so just its growth from here means anything.
        const int boxes = MessageBox::ShownCount();
        OpenFromMenu("MenuSet", [boxes](QDialog& dialog) {
            Child<QCheckBox>(dialog, "CheckBoxSaveSize")->setChecked(true);
            Child<QSpinBox>(dialog, "SpinEditRecordsCount")->setValue(7);
            // Makes the write fail with a full disk, whose system text (ENOSPC) is looked for in
            // the message below.
            SetAtomicWriteFaultForTesting(AtomicWriteFault::Write);
            Click(dialog, "Button1");
            // Taken back before the first check: a failed check would return from here and leave
            // later writes failing.
            SetAtomicWriteFaultForTesting(AtomicWriteFault::None);
            QCOMPARE(MessageBox::ShownCount(), boxes + 1);
            QVERIFY2(MessageBox::LastText().contains(QString::fromStdString(std::strerror(ENOSPC))),
                     qPrintable(MessageBox::LastText()));
            QVERIFY(dialog.isVisible());
            // Rejected is also the value a dialog starts with. Together with isVisible() it means
            // that the dialog has not finished, not that it was cancelled.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(Child<QCheckBox>(dialog, "CheckBoxSaveSize")->isChecked());
            QCOMPARE(Child<QSpinBox>(dialog, "SpinEditRecordsCount")->value(), 7);
            // The second try saves and closes.
            Click(dialog, "Button1");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // The count is the same as after the first try: a save that works shows no message.
            QCOMPARE(MessageBox::ShownCount(), boxes + 1);
        });
        QCOMPARE(Setting("SaveSize"), std::string("1"));
        QCOMPARE(Setting("RecordsCount"), std::string("7"));
    }

    void settingsWrittenOnOk() {
        const LocaleScope scope("zh_CN.UTF-8"); // so that choosing ENG is a change
        m_sandbox->Program.WriteFile("Language/ENG.ini", "[Language]\n");
        OpenFromMenu("MenuSet", [](QDialog& dialog) {
            Child<QCheckBox>(dialog, "CheckBoxSaveSize")->setChecked(true);
            // This box is on by default, so turning it off is the change that has to be written,
            // as 0.
            Child<QCheckBox>(dialog, "CheckboxRefreshFileList")->setChecked(false);
            Child<QCheckBox>(dialog, "CheckBoxRecordLog")->setChecked(true);
            Child<QCheckBox>(dialog, "CheckBoxContextMenu")->setChecked(true);
            Child<QCheckBox>(dialog, "CheckBoxSendTo")->setChecked(true);
            Child<QSpinBox>(dialog, "SpinEditRecordsCount")->setValue(9);
            // The page is stored by its index, here 4, and the language by its name, here ENG.
            Child<QComboBox>(dialog, "ComboBoxTabIndex")->setCurrentIndex(4);
            Child<QComboBox>(dialog, "ComboBoxLang")->setCurrentIndex(1);
            Click(dialog, "Button1");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        });
        QCOMPARE(Setting("Language"), std::string("ENG"));
        QCOMPARE(Setting("SaveSize"), std::string("1"));
        QCOMPARE(Setting("RefreshFileList"), std::string("0"));
        QCOMPARE(Setting("RecordLog"), std::string("1"));
        // Boxes left as shown write nothing.
        for (const char* key : {"SavePosition", "ClearFileList", "ResetOptionsAfterRename", "LoadLastOption"})
            QVERIFY2(Setting(key) == "?", key);
        QCOMPARE(Setting("RecordsCount"), std::string("9"));
        QCOMPARE(Setting("TabIndex"), std::string("4"));
        // The entries are looked for in the test's own data folder, where init() sent them.
        QVERIFY(ContextMenuInstalled(m_data->Path(), "norvanta"));
        QVERIFY(SendToInstalled(m_data->Path()));
        // Tests keep the data and configuration files in the one folder.
        const UserFolders folders{m_data->Path(), m_data->Path(), {}};
        for (const std::string& file : ContextMenuFiles(folders, "norvanta")) {
            if (file.ends_with(".svg")) continue; // the icon comes from the program's own resources
            QVERIFY2(std::filesystem::exists(file), file.c_str());
        }

        // The next opening finds both entries and keeps the built-in language by its name.
        OpenFromMenu("MenuSet", [](QDialog& dialog) {
            QVERIFY(Child<QCheckBox>(dialog, "CheckBoxContextMenu")->isChecked());
            QVERIFY(Child<QCheckBox>(dialog, "CheckBoxSendTo")->isChecked());
            QCOMPARE(Child<QComboBox>(dialog, "ComboBoxLang")->currentText(), QStringLiteral("ENG"));
            // Clearing a box that was shown checked has to remove the installed entry, not just
            // store a value.
            Child<QCheckBox>(dialog, "CheckBoxContextMenu")->setChecked(false);
            Child<QCheckBox>(dialog, "CheckBoxSendTo")->setChecked(false);
            Child<QComboBox>(dialog, "ComboBoxLang")->setCurrentIndex(0);
            Click(dialog, "Button1");
        });
        QVERIFY(!ContextMenuInstalled(m_data->Path(), "norvanta"));
        QVERIFY(!SendToInstalled(m_data->Path()));
        // The icon is not skipped this time: taking the entry away must leave none of its files
        // behind.
        for (const std::string& file : ContextMenuFiles(folders, "norvanta"))
            QVERIFY2(!std::filesystem::exists(file), file.c_str());
        // Going back to the built-in language stores its name and does not drop the key. Otherwise
        // the locale would choose again at the next start.
        QCOMPARE(Setting("Language"), std::string("简体中文"));
    }

    // The rows differ in where the language shown comes from: the locale, or a stored name that
    // agrees or disagrees with it. Accepting the dialog must not write that language down in any
    // of the four cases.
    void settingsAcceptedUnchangedWriteNothing_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("stored");
        QTest::newRow("English desktop, none stored") << QByteArray("en_US.UTF-8") << QString();
        QTest::newRow("Chinese desktop, none stored") << QByteArray("zh_CN.UTF-8") << QString();
        QTest::newRow("English desktop, ENG stored") << QByteArray("en_US.UTF-8") << QStringLiteral("ENG");
        QTest::newRow("English desktop, built-in stored") << QByteArray("en_US.UTF-8") << U("简体中文");
    }
    void settingsAcceptedUnchangedWriteNothing() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, stored);
        const LocaleScope scope(locale);
        m_sandbox->Program.WriteFile("Language/ENG.ini", "[Language]\n");
        // Values the boxes cannot show as they are: they stay as they were.
        const std::string before =
            "[Setting]\nRecordLog=2\nTabIndex=-1\nResetOptionsAfterRename=7\n" +
            (stored.isEmpty() ? std::string() : "Language=" + stored.toStdString() + "\n");
        // RecordLog=2 is shown as an unchecked box and TabIndex=-1 as the first page. Writing back
        // what the dialog shows would turn both into 0.
        m_sandbox->Program.WriteFile("norvanta.ini", before);
        OpenFromMenu("MenuSet", [](QDialog& dialog) {
            Click(dialog, "Button1");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        });
        // The whole text is compared and not single keys, so reordered lines or an added key fail
        // as well.
        const Result<std::string> after = ReadFileContent(SettingsPath());
        QVERIFY(after.has_value());
        QCOMPARE(*after, before);
        QVERIFY(!ContextMenuInstalled(m_data->Path(), "norvanta"));
        QVERIFY(!SendToInstalled(m_data->Path()));
    }

    // Every caption is shown whole, in each shipped language.
    void settingsDialogFitsItsCaptions_data() {
        QTest::addColumn<QString>("language");
        // The rows come from the language files in the source tree, so a language added there is
        // tested without a change here.
        for (const LanguageInfo& shipped : InstalledLanguages(std::string(NORVANTA_SOURCE_DIR) + "/Language"))
            QTest::newRow(shipped.Name.c_str()) << QString::fromStdString(shipped.Name);
    }
    void settingsDialogFitsItsCaptions() {
        QFETCH(QString, language);
        const std::string file = "Language/" + language.toStdString() + ".ini";
        const Result<std::string> shipped = ReadFileContent(std::string(NORVANTA_SOURCE_DIR) + "/" + file);
        QVERIFY(shipped.has_value());
        // The program looks for languages beside itself, so the shipped file is copied into the
        // sandbox under the same name.
        m_sandbox->Program.WriteFile(file, *shipped);
        m_sandbox->Program.WriteFile("norvanta.ini", "[Setting]\nLanguage=" + language.toStdString() + "\n");
        // Only Chinese and Japanese write with Han characters.
        const bool english =
            !QStringList({QStringLiteral("CNS"), QStringLiteral("CHT"), QStringLiteral("JPN")})
                 .contains(language);
        OpenFromMenu("MenuSet", [english](QDialog& dialog) {
            // True if a character lies between U+4E00 and U+9FFF, the main block of Han
            // characters. Kana and Latin letters lie outside it.
            const auto chinese = [](const QString& text) {
                return std::any_of(text.begin(), text.end(),
                                   [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
            };
            // The window title and the tab captions belong to no label or button, so the loop over
            // the widgets would miss them.
            QStringList shown{dialog.windowTitle()};
            auto* pages = Child<QTabWidget>(dialog, "PageControl1");
            for (int i = 0; i < pages->count(); ++i)
                if (pages->isTabVisible(i)) shown << pages->tabText(i);
            for (QWidget* widget : dialog.findChildren<QWidget*>()) {
                QString text;
                if (auto* box = qobject_cast<QAbstractButton*>(widget))
                    text = box->text();
                else if (auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                else
                    continue;
                // Widgets on a page that is not current are left out here, as their layout may not
                // have been done yet.
                if (!widget->isVisible()) continue;
                shown << text;
                auto* label = qobject_cast<QLabel*>(widget);
                // A wrapped label may be narrower than its size hint and still show its text on
                // more lines. Its text is already in the list, so its language is still checked.
                if (label && label->wordWrap()) continue;
                // The size hint is the width the caption needs in the current font; anything
                // narrower cuts it off.
                QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(widget->objectName()));
            }
            // In English (or any language without Han characters) no caption is left in Chinese.
            if (english)
                for (const QString& text : shown)
                    QVERIFY2(!chinese(text), qPrintable(text));
        });
    }

    void settingsCancelWritesNothing() {
        OpenFromMenu("MenuSet", [](QDialog& dialog) {
            Child<QCheckBox>(dialog, "CheckBoxSaveSize")->setChecked(true);
            Child<QCheckBox>(dialog, "CheckBoxSendTo")->setChecked(true);
            Click(dialog, "Button2");
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        });
        // The test puts no SaveSize into the ini file itself, so "?" shows that cancelling wrote
        // none.
        QCOMPARE(Setting("SaveSize"), std::string("?"));
        QVERIFY(!SendToInstalled(m_data->Path()));
    }

    // Message box buttons and file dialogs in the interface language, not always Qt's English.
    void qtDialogsFollowTheInterfaceLanguage() {
        // A function and not a stored string, because translate() answers with the translators
        // installed at the moment of the call.
        const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
        if (!LoadQtTranslations("CNS")) QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QVERIFY2(yes() != QStringLiteral("&Yes"), qPrintable(yes()));
        // False here is no failure: English needs no translation. The call still has to take the
        // Chinese one away, which the next line checks.
        QVERIFY(!LoadQtTranslations("ENG"));
        QCOMPARE(yes(), QStringLiteral("&Yes"));
    }

    // File dialogs open where the user last chose something, else in the home folder; never in
    // the program's folder.
    void fileDialogsStartInTheLastFolder() {
        QCOMPARE(FileDialog::StartFolder(), QDir::homePath());
        m_sandbox->Files.WriteFile("photos/a.jpg");
        m_sandbox->Files.WriteFile("music/b.mp3");
        // Sets the answer of the next file dialog, so no real one waits for a user.
        FileDialog::SetNextFileNames({QString::fromStdString(m_sandbox->Files / "photos/a.jpg")});
        QVERIFY(!FileDialog::GetOpenFileNames(nullptr, {}, {}).isEmpty());
        QCOMPARE(FileDialog::StartFolder(), QString::fromStdString(m_sandbox->Files / "photos"));
        // A chosen folder: its parent, where its siblings are.
        FileDialog::SetNextFileNames({QString::fromStdString(m_sandbox->Files / "music")});
        QVERIFY(!FileDialog::GetExistingDirectories(nullptr, {}).isEmpty());
        QCOMPARE(FileDialog::StartFolder(), QString::fromStdString(m_sandbox->Files.Path()));
        // Cancelled: nothing changes.
        FileDialog::SetNextFileNames({});
        QVERIFY(FileDialog::GetOpenFileName(nullptr, {}, {}).isEmpty());
        QCOMPARE(FileDialog::StartFolder(), QString::fromStdString(m_sandbox->Files.Path()));
        // A remembered folder that is gone: home again.
        FileDialog::SetNextFileNames({QString::fromStdString(m_sandbox->Files / "photos/new.txt")});
        // The chosen name need not exist: new.txt was not written, yet its folder becomes the
        // remembered one. Deleting that folder is what sends the next start back home.
        QVERIFY(!FileDialog::GetSaveFileName(nullptr, {}, QStringLiteral("x.txt"), {}).isEmpty());
        fs::remove_all(m_sandbox->Files / "photos");
        QCOMPARE(FileDialog::StartFolder(), QDir::homePath());
    }

    void sendToWithoutProgramFileIsLogged() {
        // Points at a program file that does not exist, in a folder that does. The log and the ini
        // file are then expected in that folder and not in the sandbox's usual one.
        SetProgramPathForTesting(m_sandbox->Program / "gone/norvanta");
        fs::create_directories(m_sandbox->Program / "gone");
        SettingsDialog dialog;
        dialog.show();
        Child<QCheckBox>(dialog, "CheckBoxSendTo")->setChecked(true);
        Child<QSpinBox>(dialog, "SpinEditRecordsCount")->setValue(7);
        Click(dialog, "Button1");
        // The missing program stops the entry alone. The two checks that follow show that the
        // reason was logged and the rest of the settings saved.
        QVERIFY(!SendToInstalled(m_data->Path()));
        const Result<std::string> log = ReadFileContent(m_sandbox->Program / "gone/Norvanta.log");
        QVERIFY(log.has_value());
        QVERIFY(log->find("Target path error") != std::string::npos);
        // The settings are still saved.
        QCOMPARE(ReadSettingText(m_sandbox->Program / "gone/norvanta.ini", "Setting", "RecordsCount", "?"),
                 std::string("7"));
    }

    void fileTimeDialogOpensFromMenu() {
        // The pickers show the moment the dialog opened, to the second.
        QDateTime before = QDateTime::currentDateTime();
        // The picker holds whole seconds. A dialog opened at 10:00:05.700 shows 10:00:05.000,
        // which would come before an uncut start time of 10:00:05.650 and fail the comparison.
        before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
        OpenFromMenu("MenuItemFileTime", [&before](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormFileTime"));
            QCOMPARE(dialog.windowTitle(), U("更改文件时间"));
            for (const char* name : {"DateTimePicker1", "DateTimePicker2", "DateTimePicker3",
                                     "LabelCreateTime", "LabelReadTime", "LabelModifyTime", "Button1",
                                     "Button2", "Button3", "Button4", "Button5", "Button6", "Label1"})
                QVERIFY2(dialog.findChild<QWidget*>(QString::fromLatin1(name)), name);
            const QDateTime after = QDateTime::currentDateTime();
            const QDateTime shown = Child<QDateTimeEdit>(dialog, "DateTimePicker1")->dateTime();
            QVERIFY2(before <= shown && shown <= after, qPrintable(shown.toString(Qt::ISODateWithMs)));
            QCOMPARE(shown.time().msec(), 0);
            // The three pickers must show one and the same moment, not three readings of the
            // clock.
            for (const char* name : {"DateTimePicker2", "DateTimePicker3"})
                QCOMPARE(Child<QDateTimeEdit>(dialog, name)->dateTime(), shown);
            QVERIFY(Child<QLabel>(dialog, "Label1")->text().isEmpty());
            // The main window's list is empty: nothing is changed and no text shown.
            Click(dialog, "Button1");
            QVERIFY(Child<QLabel>(dialog, "Label1")->text().isEmpty());
            QVERIFY(dialog.isVisible());
        });
    }

    void fileTimeSyncAndNow_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("source");
        // The source is the index of the picker in the button's row, counted from 0.
        QTest::newRow("row 1") << "Button4" << 0;
        QTest::newRow("row 2") << "Button5" << 1;
        QTest::newRow("row 3") << "Button6" << 2;
    }
    void fileTimeSyncAndNow() {
        QFETCH(QString, button);
        QFETCH(int, source);
        // The clock is passed in, so the expected time is fixed. Its 765 milliseconds are there to
        // be dropped.
        FileTimeDialog dialog([] { return std::vector<std::string>{}; }, nullptr,
                              [] { return EncodeDateTime(2031, 12, 30, 23, 59, 58, 765); });
        dialog.show();
        QDateTimeEdit* pickers[] = {Child<QDateTimeEdit>(dialog, "DateTimePicker1"),
                                    Child<QDateTimeEdit>(dialog, "DateTimePicker2"),
                                    Child<QDateTimeEdit>(dialog, "DateTimePicker3")};
        // A different year in each picker tells which one was copied: the button of row 2 has
        // source 1, so the three must show 2021.
        for (int i = 0; i < 3; ++i)
            pickers[i]->setDateTime(QDateTime(QDate(2020 + i, 1, 1), QTime(1, 2, 3)));
        Click(dialog, button.toLatin1().constData());
        for (QDateTimeEdit* picker : pickers)
            QCOMPARE(picker->dateTime(), QDateTime(QDate(2020 + source, 1, 1), QTime(1, 2, 3)));
        // The three pickers take the clock's time cut to the second, 23:59:58.
        Click(dialog, "Button3");
        for (QDateTimeEdit* picker : pickers)
            QCOMPARE(picker->dateTime(), QDateTime(QDate(2031, 12, 30), QTime(23, 59, 58)));
    }

    void fileTimesAppliedToListedFiles() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt", "a");
        const std::string b = m_sandbox->Files.WriteFile("sub dir/b.txt", "b");
        const std::string gone = m_sandbox->Files.WriteFile("gone.txt", "g");
        MainWindow window(MainWindow::StartOptions{{}, m_sandbox->Program.Path(), false});
        // The file to be deleted goes in the middle, so b.txt has its new times only if the run
        // went on past the gap.
        for (const std::string& path : {a, gone, b})
            window.AddFile(path);
        QCOMPARE(window.Files().RowCount(), size_t(3));
        // Deleted after it was added: the row is still in the list while the file is gone.
        fs::remove(gone);
        const int shownBefore = MessageBox::ShownCount();

        OpenFromMenu(
            "MenuItemFileTime",
            [](QDialog& dialog) {
                // Three different dates, so that mixed up pickers show: the second has to arrive
                // as the access time and the third as the modification time.
                Child<QDateTimeEdit>(dialog, "DateTimePicker1")
                    ->setDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
                Child<QDateTimeEdit>(dialog, "DateTimePicker2")
                    ->setDateTime(QDateTime(QDate(2010, 6, 7), QTime(8, 9, 10)));
                Child<QDateTimeEdit>(dialog, "DateTimePicker3")
                    ->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0, 0)));
                Click(dialog, "Button1");
                QCOMPARE(Child<QLabel>(dialog, "Label1")->text(), U("修改成功"));
                QCOMPARE(Child<QLabel>(dialog, "Label1")->palette().color(QPalette::WindowText),
                         QColor(0, 128, 0));
            },
            &window);
        // A listed file that no longer exists is passed over without a message, and the run still
        // reports success.
        QCOMPARE(MessageBox::ShownCount(), shownBefore);
        for (const std::string& path : {a, b}) {
            const auto times = ReadFileTimes(path);
            QVERIFY(times.has_value());
            QVERIFY2(SameSecond(times->Modified, EncodeDateTime(2020, 1, 1, 8, 0, 0)), path.c_str());
            QVERIFY2(SameSecond(times->Accessed, EncodeDateTime(2010, 6, 7, 8, 9, 10)), path.c_str());
        }
        // Setting times must not create the missing file anew.
        QVERIFY(!fs::exists(gone));
    }

    void fileTimeCaptionsFromLanguageFile() {
        m_sandbox->Program.WriteFile("norvanta.ini", "[Setting]\nLanguage=CNS\n");
        // Gives just four keys. ReadTime and the caption of Button3 are left out on purpose of the
        // checks below, which expect their built-in text.
        m_sandbox->Program.WriteFile("Language/CNS.ini",
                                     "[Language]\nSync=Same\nModifySucceed=Done\nModify file time=Times\n"
                                     "CreateTime=Created:\n");
        // A real file, since the success text is one of the captions checked.
        const std::string file = m_sandbox->Files.WriteFile("x.txt");
        FileTimeDialog dialog([&] { return std::vector<std::string>{file}; });
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Times"));
        for (const char* name : {"Button4", "Button5", "Button6"})
            QCOMPARE(Child<QPushButton>(dialog, name)->text(), QStringLiteral("Same"));
        QCOMPARE(Child<QLabel>(dialog, "LabelCreateTime")->text(), QStringLiteral("Created:"));
        QCOMPARE(Child<QLabel>(dialog, "LabelReadTime")->text(), U("访问时间："));
        QCOMPARE(Child<QPushButton>(dialog, "Button3")->text(), U("当前时间"));
        Click(dialog, "Button1");
        QCOMPARE(Child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Done"));
    }

    void fileTimesOfAFolderRow() {
        const std::string folder = m_sandbox->Files / "folder";
        fs::create_directories(folder);
        FileTimeDialog dialog([&] { return std::vector<std::string>{folder}; });
        dialog.show();
        const QDateTime when(QDate(1999, 12, 31), QTime(23, 59, 59));
        // Sets the three pickers at once, so one moment is expected for both times read back.
        dialog.SyncTime(when);
        Click(dialog, "Button1");
        QCOMPARE(Child<QLabel>(dialog, "Label1")->text(), U("修改成功"));
        const auto times = ReadFileTimes(folder);
        QVERIFY(times.has_value());
        // FromQDateTime() turns the picker's value into the day count that ReadFileTimes() gives,
        // so both sides compare in one unit.
        QVERIFY(SameSecond(times->Modified, FileTimeDialog::FromQDateTime(when)));
        QVERIFY(SameSecond(times->Accessed, FileTimeDialog::FromQDateTime(when)));
    }

    void fileTimeErrorStopsTheRun() {
        const std::string first = m_sandbox->Files.WriteFile("1.txt");
        const std::string locked = m_sandbox->Files.WriteFile("2.txt");
        const std::string last = m_sandbox->Files.WriteFile("3.txt");
        // Read before the run, to prove later that the third file was not touched.
        const auto before = ReadFileTimes(last);
        std::vector<std::string> written;
        // Notes each path it is asked to write, including the one that fails. The failure is made
        // up for 2.txt, so it does not depend on the rights of the account running the tests; the
        // other paths are really written.
        const auto writeTimes = [&](const std::string& path, const FileTimes& times) {
            written.push_back(path);
            return path == locked ? Result<>(Fail(EACCES, "无法打开文件: Permission denied"))
                                  : WriteFileTimes(path, times);
        };
        FileTimeDialog dialog(
            [&] {
                return std::vector<std::string>{first, locked, last};
            },
            nullptr, Now, writeTimes);
        dialog.show();
        const QDateTime when(QDate(2002, 2, 2), QTime(2, 2, 2));
        dialog.SyncTime(when);
        const int shown = MessageBox::ShownCount();
        Click(dialog, "Button1");
        // The third file was not even tried: the first error ends the run.
        QCOMPARE(written, (std::vector<std::string>{first, locked}));
        QCOMPARE(MessageBox::ShownCount(), shown + 1);
        QCOMPARE(MessageBox::LastText(), U("无法打开文件: Permission denied"));
        QVERIFY(Child<QLabel>(dialog, "Label1")->text().isEmpty());
        // What was done before the error stays: the first file keeps its new time and is not put
        // back.
        QVERIFY(SameSecond(ReadFileTimes(first)->Modified, FileTimeDialog::FromQDateTime(when)));
        QCOMPARE(ReadFileTimes(last)->Modified, before->Modified);
    }

    void helpDigestCheck_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
        // MD5 works in blocks of 64 bytes. 10000 bytes fill 156 of them and leave 16 over, so both
        // the loop over blocks and the padding of a partial one are used.
        QTest::newRow("several blocks") << QByteArray(10000, 'a') << "0d0c9c4db6953fee9e03f528cafd7d3e";
    }
    void helpDigestCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, digest);
        QCOMPARE(
            QString::fromStdString(HelpTextDigest(std::string_view(bytes.constData(), size_t(bytes.size())))),
            digest);
    }

    void helpTextIsIntactAndShown() {
        QCOMPARE(kHelpText.size(), kHelpTextSize);
        // The text starts with a UTF-8 byte order mark, which counts in its size and digest. The
        // window must not show it: the memo below starts with the title.
        QVERIFY(kHelpText.starts_with("\xEF\xBB\xBF"));
        QCOMPARE(HelpTextDigest(kHelpText), std::string(kHelpTextMd5));
        // Names the built-in language outright, so the locale of the machine has no say in which
        // help appears.
        m_sandbox->Program.WriteFile("norvanta.ini", "[Setting]\nLanguage=简体中文\n");
        OpenFromMenu("MenuHelp", [](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormHelp"));
            QCOMPARE(dialog.windowTitle(), U("帮助"));
            QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
            QPlainTextEdit* memo = Child<QPlainTextEdit>(dialog, "Memo1");
            QVERIFY(memo && memo->isReadOnly());
            QVERIFY(memo->toPlainText().startsWith(U("Norvanta 使用帮助")));
            // Text in angle brackets has to appear as typed. Shown as HTML it would be taken for a
            // tag and vanish.
            QVERIFY(memo->toPlainText().contains(QStringLiteral("<n3s10i2#>")));
        });
    }

    // Each language its own help, each checked against its own digest.
    void helpInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::newRow("English") << QStringLiteral("ENG") << QStringLiteral("Norvanta help");
        QTest::newRow("Chinese") << QStringLiteral("CNS") << U("Norvanta 使用帮助");
    }
    void helpInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, start);
        // Checked on both rows, as the digest of the English text does not depend on the language
        // chosen.
        QCOMPARE(kHelpTextEnglish.size(), kHelpTextEnglishSize);
        QCOMPARE(HelpTextDigest(kHelpTextEnglish), std::string(kHelpTextEnglishMd5));
        const std::string file = "Language/" + language.toStdString() + ".ini";
        const Result<std::string> shipped = ReadFileContent(std::string(NORVANTA_SOURCE_DIR) + "/" + file);
        QVERIFY(shipped.has_value());
        m_sandbox->Program.WriteFile(file, *shipped);
        m_sandbox->Program.WriteFile("norvanta.ini", "[Setting]\nLanguage=" + language.toStdString() + "\n");
        // Built after the ini file is written, because the language decides which text is loaded.
        HelpWindow help;
        help.show();
        const QString shown = Child<QPlainTextEdit>(help, "Memo1")->toPlainText();
        QVERIFY2(shown.startsWith(start), qPrintable(shown.left(40)));
        QVERIFY(shown.contains(QStringLiteral("<n3s10i2#>")));
        // The English help is English only.
        if (language == QStringLiteral("ENG"))
            for (QChar c : shown)
                QVERIFY2(c.script() != QChar::Script_Han, qPrintable(QString(c)));
        // Not shown: the label already has its text once the window is built.
        DonateWindow donate;
        const QString thanks = Child<QLabel>(donate, "Label1")->text();
        QCOMPARE(thanks.count(QLatin1Char('\n')), 2);
        // Compares two truths, so it fails both when the English text is missing under ENG and
        // when it appears under CNS.
        QCOMPARE(thanks.startsWith(QStringLiteral("Thank you")), language == QStringLiteral("ENG"));
    }

    void helpWithChangedByteStaysEmpty() {
        std::string changed(kHelpText);
        // Flips one bit in the middle. The length stays the same, so the digest is what gives the
        // change away.
        changed[changed.size() / 2] ^= 1;
        HelpWindow window(changed, kHelpTextMd5);
        window.show();
        QVERIFY(Child<QPlainTextEdit>(window, "Memo1")->toPlainText().isEmpty());
        // The same changed text with its own digest is shown. So the empty page above came from
        // the mismatch and not from the byte itself.
        HelpWindow same(changed, HelpTextDigest(changed));
        same.show();
        QVERIFY(!Child<QPlainTextEdit>(same, "Memo1")->toPlainText().isEmpty());
    }

    void aboutLinksOpenTheirCaption() {
        QList<QUrl> opened;
        // Records the addresses and starts no browser. It refers to the local list, and cleanup()
        // removes it after the test.
        AboutWindow::SetUrlOpenerForTesting([&](const QUrl& url) { opened << url; });
        OpenFromMenu("MenuAbout", [&](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormAbout"));
            QCOMPARE(Child<QLabel>(dialog, "LabelVersion")->text(), QStringLiteral("v2.1.0"));
            QLabel* link = Child<QLabel>(dialog, "LabelLink");
            QLabel* blog = Child<QLabel>(dialog, "LabelBlog");
            // Both are used directly from here on, so a missing label must stop the steps now.
            QVERIFY(link && blog);
            for (QLabel* label : dialog.findChildren<QLabel*>())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
            // The theme's link colour, not a fixed blue that a dark theme cannot show.
            QCOMPARE(link->palette().color(link->foregroundRole()), link->palette().color(QPalette::Link));
            QVERIFY(link->font().underline());
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(link, Qt::LeftButton);
            QTest::mouseClick(blog, Qt::LeftButton);
            // One comparison covers the number of clicks handled, their order and that each label
            // opens the address it shows.
            QCOMPARE(opened, QList<QUrl>({QUrl(link->text()), QUrl(blog->text())}));
        });
    }

    void infoWindowsTitledInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("help");
        QTest::newRow("English") << QStringLiteral("ENG") << QStringLiteral("About")
                                 << QStringLiteral("Help");
        QTest::newRow("Chinese") << QStringLiteral("CNS") << U("关于") << U("帮助");
        QTest::newRow("German") << QStringLiteral("DEU") << U("Über") << QStringLiteral("Hilfe");
        QTest::newRow("Japanese") << QStringLiteral("JPN") << U("Norvanta について") << U("ヘルプ");
        QTest::newRow("Traditional Chinese") << QStringLiteral("CHT") << U("關於") << U("說明");
    }
    void infoWindowsTitledInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, about);
        QFETCH(QString, help);
        const std::string file = "Language/" + language.toStdString() + ".ini";
        const Result<std::string> shipped = ReadFileContent(std::string(NORVANTA_SOURCE_DIR) + "/" + file);
        QVERIFY(shipped.has_value());
        m_sandbox->Program.WriteFile(file, *shipped);
        m_sandbox->Program.WriteFile("norvanta.ini", "[Setting]\nLanguage=" + language.toStdString() + "\n");
        // Unnamed windows that are not shown: the titles are set during construction, so the files
        // must be in place before this line.
        QCOMPARE(AboutWindow().windowTitle(), about);
        QCOMPARE(HelpWindow().windowTitle(), help);
    }

    void donateShowsThreeLinesAndPicture() {
        // The text as built parts its lines with a carriage return. Two of them make three lines.
        QCOMPARE(DonateThanksText(BuiltInText).count(QLatin1Char('\r')), 2);
        OpenFromMenu("MenuDonate", [](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormDonate"));
            QCOMPARE(dialog.windowTitle(), U("捐赠"));
            QLabel* label = Child<QLabel>(dialog, "Label1");
            QVERIFY(label->width() >= label->sizeHint().width());
            // The label uses a plain line feed instead. Comparing whole lines also shows that no
            // carriage return was left at an end.
            QCOMPARE(label->text().split(QLatin1Char('\n')),
                     QStringList({U("感谢您使用 “Norvanta”。"),
                                  U("感谢您的捐赠，它将有助于 “Norvanta” 的后续开发。"),
                                  U("您的支持将给我莫大的动力去持续完善它！")}));
            QLabel* image = Child<QLabel>(dialog, "Image1");
            QCOMPARE(image->size(), QSize(240, 200));
            // The label keeps its fixed size and the picture is stretched to fill it, whatever
            // size the picture has.
            QVERIFY(image->hasScaledContents());
            QVERIFY(!image->pixmap().isNull());
        });
    }
};

QTEST_MAIN(SecondaryWindowsTest)
#include "secondary_windows_test.moc"
