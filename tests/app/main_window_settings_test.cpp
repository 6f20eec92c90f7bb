// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window keeps between starts: profiles, histories, size, theme.
#include "app/dialogs.h"
#include "app/main_window_fixture.h"
#include "config/settings_file.h"
#include "support/video_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

using namespace norvanta;
namespace fs = std::filesystem;

// Drives a main window through its named controls and menu actions, then checks what reaches the
// settings file or an exported profile and what a reset or reopened window reads back. Init and
// Cleanup of the shared fixture run around each test, and the fixture lends the sandbox, the
// current window and the lookups by control name. The usual path is to set controls, keep a copy
// of the options, write them out, reset or reopen, read them in and compare. Stored settings must
// be on disk before Open, since they stand for an earlier start.
class MainWindowSettingsTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void profileRoundTripThroughMenu() {
        auto& w = Open();
        Find<QRadioButton>("RadioFirstUppercase")->click();
        Find<QPlainTextEdit>("MemoReplace")->setPlainText(QStringLiteral("a\nb\nc"));
        Find<QComboBox>("ComboBoxInsertSuffix")->setEditText(QStringLiteral("_s"));
        Find<QComboBox>("ComboBoxTransform")->setCurrentIndex(3);
        Find<QCheckBox>("CheckBoxDeleteNumber")->setChecked(true);
        Find<QSpinBox>("SpinEditIncreaNumber")->setValue(5);
        const RenameOptions saved = w.ReadRenameOptions();
        const Profile profile = w.CurrentProfile();
        const std::string file = m_sandbox->Files / "profile.txt";
        // Set before the trigger, because the command asks for its file while trigger() runs.
        FileDialog::SetNextFileNames({QString::fromStdString(file)});
        Action("MenuItemExportOption")->trigger();
        QVERIFY(fs::exists(file));
        Action("MenuReset")->trigger();
        // Without this check an import that did nothing would pass, as the options would still be
        // the saved ones.
        QVERIFY(w.ReadRenameOptions() != saved);
        FileDialog::SetNextFileNames({QString::fromStdString(file)});
        Action("MenuItemImportOption")->trigger();
        QCOMPARE(w.ReadRenameOptions(), saved);
        const Profile back = w.CurrentProfile();
        // Compared one by one so that a failure names the entry and both texts. One index serves
        // both profiles, so their order has to match too.
        for (size_t i = 0; i < back.Entries.size(); ++i)
            QVERIFY2(back.Entries[i] == profile.Entries[i],
                     (back.Entries[i].Name + ": " + back.Entries[i].Text + " vs " + profile.Entries[i].Text)
                         .c_str());
        QCOMPARE(Find<QPlainTextEdit>("MemoReplace")->toPlainText(), QStringLiteral("a\nb\nc"));
    }

    // The template page's camera-clock controls reach the options and so the shown names, and a
    // profile keeps them.
    void dateShiftControlsReachTheNamesAndAProfile() {
        // The expected names follow from the clip's time, 09:15:30 in UTC: <vdate:%H%M> gives
        // 0915, and a shift of -1:30 takes 90 minutes off, giving 0745.
        const std::string clip = m_sandbox->Files.WriteFile(
            "clip.mp4", test::Mp4File({test::k20240701091530, 640, 360, 2000}, "isom"));
        auto& w = Open({clip});
        Find<QComboBox>("ComboBoxTemplateAdd")->setEditText(QStringLiteral("<vdate:%H%M>"));
        Find<QCheckBox>("CheckBoxDateUtc")->setChecked(true);
        QVERIFY(w.ReadRenameOptions().DateInUtc);
        QTRY_COMPARE(Cell(0, 3), QStringLiteral("0915.mp4"));
        Find<QComboBox>("ComboBoxDateShift")->setEditText(QStringLiteral("-1:30"));
        QCOMPARE(w.ReadRenameOptions().DateShift, std::string("-1:30"));
        QTRY_COMPARE(Cell(0, 3), QStringLiteral("0745.mp4"));

        const std::string file = m_sandbox->Files / "clock.txt";
        QVERIFY(w.ExportOption(file));
        const std::string saved = ReadFileText(file);
        // The newline in the searched text pins the whole value, so a longer one would not match.
        // A ticked box is stored as -1.
        QVERIFY2(saved.find("ComboBoxDateShift=-1:30\n") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("CheckBoxDateUtc=-1\n") != std::string::npos, saved.c_str());
        Action("MenuReset")->trigger();
        QCOMPARE(Find<QComboBox>("ComboBoxDateShift")->currentText(), QString());
        QVERIFY(!Find<QCheckBox>("CheckBoxDateUtc")->isChecked());
        QVERIFY(w.ImportOption(file));
        QCOMPARE(Find<QComboBox>("ComboBoxDateShift")->currentText(), QStringLiteral("-1:30"));
        QVERIFY(Find<QCheckBox>("CheckBoxDateUtc")->isChecked());
        QTRY_COMPARE(Cell(0, 3), QStringLiteral("0745.mp4"));
    }

    void historySavedAtCloseAndLoaded() {
        // A limit of two against the three texts entered below, so one of them has to be dropped.
        WriteFileText(SettingsPath(), "[Setting]\nRecordsCount=2\n");
        auto& w = Open();
        auto* filter = Find<QComboBox>("ComboBoxFilter");
        auto* lineEdit = filter->lineEdit();
        // A text enters the history when the focus leaves the box, and the newest goes to the top:
        // after the loop the items are three, two, one.
        for (const char* text : {"one", "two", "three"}) {
            filter->setFocus();
            QTRY_VERIFY(filter->hasFocus() || lineEdit->hasFocus());
            filter->setEditText(QString::fromLatin1(text));
            Find<QComboBox>("ComboBoxDeleteText")->setFocus();
            QTRY_COMPARE(filter->itemText(0), QString::fromLatin1(text));
        }
        filter->setEditText(QString());
        // The limit does not act while the window is open. It shows in the saved line, three|two,
        // where the oldest text is gone.
        QCOMPARE(filter->count(), 3);
        w.close();
        const std::string ini = ReadFileText(SettingsPath());
        QVERIFY2(ini.find("ComboBoxFilter=three|two") != std::string::npos, ini.c_str());
        QVERIFY(ini.find("LgnoreExt=1") != std::string::npos);
        // The first window is destroyed so that the second can know the history from the file
        // alone.
        m_window.reset();
        Open();
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->count(), 2);
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->itemText(0), QStringLiteral("three"));
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->currentText(), QString());
    }

    void exitDoesNotSave() {
        auto& w = Open();
        Find<QCheckBox>("CheckBoxSameName")->setChecked(true);
        // Leaves by the exit command instead of close(), so the ticked box must not reach the
        // file.
        w.MenuStopClick();
        m_window.reset();
        QVERIFY(ReadFileText(SettingsPath()).find("SameName=1") == std::string::npos);
    }

    // Stored at once and applied in the window: nothing restarts (the work would be lost).
    void themeCommandsStoreWithoutRestart() {
        int restarts = 0;
        MainWindow::SetRestartFunction([&](QString&) {
            ++restarts;
            return true;
        });
        Open();
        Action("MenuThemeDark")->trigger();
        QCOMPARE(ReadSetting(SettingsPath(), settings::kTheme), std::string("2"));
        Action("MenuThemeAuto")->trigger();
        QCOMPARE(ReadSetting(SettingsPath(), settings::kTheme), std::string("3"));
        QCOMPARE(restarts, 0);
        // The lambda refers to the local counter, so it has to be taken out before the method
        // returns.
        MainWindow::SetRestartFunction({});
        Action("MenuThemeLight")->trigger();
    }

    void savedSizeIsRestored() {
        WriteFileText(SettingsPath(),
                      "[Setting]\nSaveSize=1\nFormWidth=1000\nFormHeight=700\nTextboxHeight=150\n"
                      "SavePosition=1\nFormTop=0\nFormLeft=50\nTabIndex=2\n");
        auto& w = Open();
        QCOMPARE(w.size(), QSize(1000, 700));
        QCOMPARE(Find<QWidget>("Panel1")->height(), 150);
        QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), 2);
    }

    // A profile written by a window in one language reads the same in a window in the other.
    void profileReadsAlikeInEitherLanguage_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        QTest::newRow("English to Chinese") << QStringLiteral("ENG") << QStringLiteral("CNS");
        QTest::newRow("Chinese to English") << QStringLiteral("CNS") << QStringLiteral("ENG");
        QTest::newRow("German to Russian") << QStringLiteral("DEU") << QStringLiteral("RUS");
        QTest::newRow("Japanese to Traditional Chinese") << QStringLiteral("JPN") << QStringLiteral("CHT");
        QTest::newRow("Polish to Brazilian Portuguese") << QStringLiteral("PLK") << QStringLiteral("PTB");
        QTest::newRow("Korean to French") << QStringLiteral("KOR") << QStringLiteral("FRA");
        QTest::newRow("Spanish to Italian") << QStringLiteral("ESP") << QStringLiteral("ITA");
    }

    // The options are compared as values, not as captions. Item texts differ between the two
    // windows, so a profile passes only if the reader can map what the writer stored to the same
    // choices.
    void profileReadsAlikeInEitherLanguage() {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        const std::string profile = m_sandbox->Files / "profile.txt";
        auto& w = OpenIn(writer.toStdString());
        // Every drop-down without a typed text at an item other than its first.
        int combos = 0;
        for (QComboBox* box : w.findChildren<QComboBox*>()) {
            // Editable boxes hold typed text, and a box with one item offers no second choice.
            // With at least two items, the last index is never 0.
            if (box->isEditable() || box->count() < 2 || !box->isEnabled()) continue;
            box->setCurrentIndex(box->count() - 1);
            ++combos;
        }
        // Guards the loop: had it skipped the boxes, the final comparison would pass on defaults
        // alone.
        QVERIFY(combos >= 3);
        const RenameOptions written = w.ReadRenameOptions();
        QVERIFY(w.ExportOption(profile));
        // Ends the life of w; the options in written are a copy and stay valid.
        m_window.reset();

        auto& other = OpenIn(reader.toStdString());
        QVERIFY(other.ImportOption(profile));
        QVERIFY(other.ReadRenameOptions() == written);
    }
};

// The tests need widgets, for which QTEST_MAIN sets up a QApplication. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MainWindowSettingsTest)
#include "main_window_settings_test.moc"
