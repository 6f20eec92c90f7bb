// SPDX-License-Identifier: GPL-3.0-or-later
// The first hour on a fresh account: the window of a program with no settings file anywhere, with
// a home folder that has no ~/.config or ~/.local yet. NORVANTA_TEST_PROGRAM names the program as
// installed (scripts/test-install.sh points it into a staging prefix); without it the window runs
// as the build folder's program does (./run.sh).
#include "app/dialogs.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "config/settings_file.h"
#include "platform/program_location.h"
#include "widgets/modal_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

template <typename T> T* Child(QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class InstalledWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::string m_home;
    std::string m_program;

private slots:
    void initTestCase() {
        m_home = m_dir.path().toStdString() + "/home";
        fs::create_directories(m_home + "/files");
        // A new user: nothing but HOME, every XDG folder at its default and missing.
        qputenv("HOME", QByteArray::fromStdString(m_home));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            qunsetenv(name);
        const QByteArray installed = qgetenv("NORVANTA_TEST_PROGRAM");
        m_program = installed.isEmpty() ? QCoreApplication::applicationDirPath().toStdString() + "/norvanta"
                                        : installed.toStdString();
        SetProgramPathForTesting(m_program, /*portable=*/false);
        if (PortableMode())
            QSKIP("the program's folder holds a settings file or the portable marker: not a fresh start");
        QVERIFY(!fs::exists(m_home + "/.config"));
        QVERIFY(!fs::exists(m_home + "/.local"));
        MessageBox::SetAutoAnswer(QMessageBox::Ok);
    }

    void cleanupTestCase() {
        MessageBox::SetAutoAnswer(std::nullopt);
        MainWindow::SetRestartFunction({});
        ModalWindow::SetHook({});
        SetProgramPathForTesting({});
    }

    void optionsThemeSettingsAndARenameAreKept() {
        const std::string files = m_home + "/files";
        std::ofstream(files + "/one.txt") << "1";
        std::ofstream(files + "/two.txt") << "22";
        const int boxesBefore = MessageBox::ShownCount();
        // A theme change may restart the window; here the restart only counts.
        MainWindow::SetRestartFunction([](QString&) { return true; });
        const std::string config = m_home + "/.config/norvanta/";
        QCOMPARE(SettingsFilePath(), config + "norvanta.ini");
        {
            MainWindow window({{files + "/one.txt", files + "/two.txt"}, m_dir.path().toStdString(), false});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.Model()->rowCount(), 2);

            // An option that the close saves, and the theme.
            QCheckBox* subFolders = Child<QCheckBox>(window, "CheckBoxIncludeSubDir");
            QVERIFY(subFolders);
            QVERIFY(!subFolders->isChecked());
            subFolders->click();
            QAction* dark = Child<QAction>(window, "MenuThemeDark");
            QVERIFY(dark);
            dark->trigger();
            QCOMPARE(ReadSetting(SettingsFilePath(), settings::kTheme), std::string("2"));

            // Settings -> OK saves, and the dialog closes as saved.
            int dialogResult = -1;
            ModalWindow::SetHook([&](QDialog& dialog) {
                dialog.show();
                Child<QCheckBox>(dialog, "CheckBoxSaveSize")->setChecked(true);
                Child<QCheckBox>(dialog, "CheckBoxRecordLog")->setChecked(true);
                QTest::mouseClick(Child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
                dialogResult = dialog.result();
                dialog.close();
                return dialog.result();
            });
            QAction* settingsItem = Child<QAction>(window, "MenuSet");
            QVERIFY(settingsItem);
            settingsItem->trigger();
            ModalWindow::SetHook({});
            QCOMPARE(dialogResult, int(QDialog::Accepted));
            QCOMPARE(ReadSettingText(SettingsFilePath(), "Setting", "SaveSize", "?"), std::string("1"));

            // One rename: the files change, the last-used options are kept, and no box opens.
            Child<QComboBox>(window, "ComboBoxInsertPrefix")->setEditText(QStringLiteral("x_"));
            Child<QAction>(window, "MenuRename")->trigger();
            QVERIFY(fs::exists(files + "/x_one.txt"));
            QVERIFY(fs::exists(files + "/x_two.txt"));
            window.close();
        }
        QCOMPARE(MessageBox::ShownCount(), boxesBefore);

        const SettingsFile saved(SettingsFilePath());
        QCOMPARE(saved.Read(settings::kTheme), std::string("2"));
        QCOMPARE(saved.Read(settings::kIncludeSubDir), true);
        QCOMPARE(saved.Read(settings::kSaveSize), 1);
        QCOMPARE(saved.Read(settings::kRecordLog), 1);
        QVERIFY(saved.Read(settings::kFormWidth) > 0);
        QVERIFY(saved.HasSection(kOptionSection));
        QCOMPARE(saved.ReadText(kOptionSection, "ComboBoxInsertPrefix", "?"), std::string("x_"));
        QVERIFY(saved.HasSection(kHistorySection));
        // Private: the folders 0700, the settings and the rename log 0600.
        QCOMPARE(ModeOf(config), 0700u);
        QCOMPARE(ModeOf(SettingsFilePath()), 0600u);
        const std::string state = m_home + "/.local/state/norvanta/";
        QCOMPARE(ModeOf(state), 0700u);
        QCOMPARE(ModeOf(state + "log.txt"), 0600u);
        // Nothing beside the program.
        QVERIFY(!fs::exists(fs::path(m_program).parent_path() / "norvanta.ini"));
    }
};

QTEST_MAIN(InstalledWindowTest)
#include "installed_window_test.moc"
