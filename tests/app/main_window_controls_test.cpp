// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: names, captions, defaults and what the language file sets.
#include "app/list_view.h"
#include "app/main_window_fixture.h"
#include "app/pages/text_lines_view.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace norvanta;

class MainWindowControlsTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void controlsCarryComponentNamesAndCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        for (const ComponentCaption& component : MainWindowComponents())
            QTest::newRow(std::string(component.Name).c_str())
                << QString::fromUtf8(component.Name.data(), static_cast<qsizetype>(component.Name.size()))
                << QString::fromUtf8(component.Caption.data(),
                                     static_cast<qsizetype>(component.Caption.size()));
    }

    void controlsCarryComponentNamesAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        Open();
        QObject* object = m_window->findChild<QObject*>(name);
        QVERIFY2(object, qPrintable(name));
        QString shown;
        if (auto* action = qobject_cast<QAction*>(object))
            shown = action->text();
        else if (auto* menu = qobject_cast<QMenu*>(object))
            shown = menu->title();
        else if (auto* button = qobject_cast<QAbstractButton*>(object))
            shown = button->text();
        else if (auto* label = qobject_cast<QLabel*>(object))
            shown = label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(object))
            shown = group->title();
        else if (auto* page = qobject_cast<QWidget*>(object)) {
            auto* pages = Find<QTabWidget>("PageControl1");
            shown = pages->tabText(pages->indexOf(page));
        }
        QCOMPARE(shown, caption);
    }

    void optionControlsExist() {
        Open();
        const char* combos[] = {
            "ComboBoxFileName",       "ComboBoxExtName",         "ComboBoxTransform",
            "ComboBoxInsertPrefix",   "ComboBoxInsertSuffix",    "ComboBoxInsertPositionText",
            "ComboBoxInsertFindText", "ComboBoxInsertDirection", "ComboBoxInsertText",
            "ComboBoxDeleteText",     "ComboBoxDeleteFindText",  "ComboBoxDeleteDirection",
            "ComboBoxTemplateAdd",    "ComboBoxTemplate",        "ComboBoxFilter",
            "ComboBoxTextReplace",    "ComboBoxTextReplaceTo"};
        for (const char* name : combos)
            QVERIFY2(Find<QComboBox>(name), name);
        const char* spins[] = {"SpinEditInsertPosition",    "SpinEditDeletePosition",
                               "SpinEditDeletePositionNum", "SpinEditDeleteTextNum",
                               "SpinEditStartNumber",       "SpinEditIncreaNumber",
                               "SpinEditNumberLength"};
        for (const char* name : spins)
            QVERIFY2(Find<QSpinBox>(name), name);
        for (const char* name : {"MemoReplace", "MemoReplaceTo", "Memo2"})
            QVERIFY2(Find<QPlainTextEdit>(name), name);
        // The text mode's lines are drawn from the rows, not held in a text box.
        QVERIFY(Find<TextLinesView>("Memo1"));
        for (const char* name : {"ToolButtonRefresh", "ToolButtonSetTop", "SpeedButtonTextReplace",
                                 "SpeedButtonCancelReplace", "SpeedButtonCase", "SpeedButtonTextRegex"})
            QVERIFY2(Find<QToolButton>(name), name);
        QVERIFY(Find<QWidget>("ToolButton1"));
        QVERIFY(Find<QWidget>("CustomSplitter1"));
        QVERIFY(Find<QWidget>("ListView1"));
        QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisible());
        // Shortcuts of the menu tree.
        QCOMPARE(Action("MenuRename")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
        QCOMPARE(Action("MenuCancelRename")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2));
        QCOMPARE(Action("MenuReset")->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(Action("MenuClearFileList")->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(Action("MenuRestart")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QCOMPARE(Action("MenuStop")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void firstStartShowsDesignedDefaults() {
        auto& w = Open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Norvanta"));
        QCOMPARE(w.size(), QSize(789, 608));
        QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
        QVERIFY(Find<QCheckBox>("CheckBoxLgnoreExt")->isChecked());
        QVERIFY(!Find<QCheckBox>("CheckBoxIncludeSubDir")->isChecked());
        QVERIFY(!Find<QCheckBox>("CheckBoxDirRename")->isChecked());
        QVERIFY(!Find<QCheckBox>("CheckBoxSameName")->isChecked());
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        QCOMPARE(w.StatusText(), U("可直接拖入文件或文件夹到上框中"));
        QCOMPARE(w.ReadRenameOptions(), DefaultRenameOptions());
        QCOMPARE(Find<QComboBox>("ComboBoxTransform")->count(), 11);
        QCOMPARE(Find<QComboBox>("ComboBoxDeleteDirection")->currentIndex(), 1);
        QCOMPARE(Find<QComboBox>("ComboBoxInsertDirection")->currentIndex(), 1);
        QCOMPARE(Find<QComboBox>("ComboBoxExtName")->count(), 10);
        QCOMPARE(Find<QComboBox>("ComboBoxInsertPrefix")->count(), 44);
        // The content digests are in the tag list, and the missing-data text feeds the options.
        for (const char* tag : {"<md5>", "<sha1>", "<sha256>", "<sha256:8>", "<crc32>"})
            QVERIFY2(
                Find<QComboBox>("ComboBoxTemplate")->findText(QString::fromUtf8(tag), Qt::MatchStartsWith) >=
                    0,
                tag);
        Find<QComboBox>("ComboBoxMissingText")->setEditText(U("无"));
        QCOMPARE(w.ReadRenameOptions().MissingText, std::string("无"));
        Find<QComboBox>("ComboBoxMissingText")->setEditText(QString());
        QCOMPARE(Find<QComboBox>("ComboBoxTemplate")->currentIndex(), -1);
        QCOMPARE(Find<QSpinBox>("SpinEditStartNumber")->maximum(), 1000000);
        QCOMPARE(Find<QSpinBox>("SpinEditNumberLength")->maximum(), 255);
        QCOMPARE(w.Model()->columnCount(), 8);
        QCOMPARE(w.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), U("新文件名"));
    }

    void languageFileSwitchesCaptions() {
        std::string ini = "[Language]\n";
        for (const ComponentCaption& component : MainWindowComponents())
            ini += std::string(component.Name) + "=EN " + std::string(component.Name) + "\n";
        ini += "FileName=File name\nDragFiles=Drop files here\nItems=items\n";
        WriteFileText(m_sandbox->Program / "Language/ENG.ini", ini);
        WriteFileText(SettingsPath(), "[Setting]\nLanguage=ENG\n");
        auto& w = Open();
        for (const ComponentCaption& component : MainWindowComponents()) {
            const QString name =
                QString::fromUtf8(component.Name.data(), static_cast<qsizetype>(component.Name.size()));
            QObject* object = w.findChild<QObject*>(name);
            QVERIFY2(object, qPrintable(name));
            QString shown;
            if (auto* action = qobject_cast<QAction*>(object))
                shown = action->text();
            else if (auto* menu = qobject_cast<QMenu*>(object))
                shown = menu->title();
            else if (auto* button = qobject_cast<QAbstractButton*>(object))
                shown = button->text();
            else if (auto* label = qobject_cast<QLabel*>(object))
                shown = label->text();
            else if (auto* group = qobject_cast<QGroupBox*>(object))
                shown = group->title();
            else if (auto* page = qobject_cast<QWidget*>(object)) {
                auto* pages = Find<QTabWidget>("PageControl1");
                shown = pages->tabText(pages->indexOf(page));
            }
            // The few captions that are also set by key (the "include self" box) keep their key text.
            if (name == QStringLiteral("CheckBoxIncludeSelf")) continue;
            QCOMPARE(shown, QStringLiteral("EN ") + name);
        }
        QCOMPARE(w.Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("File name"));
        QCOMPARE(w.StatusText(), QStringLiteral("Drop files here"));
    }

    void lockControlsEnablesEverythingAfterwards() {
        auto& w = Open();
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        w.LockControls(true);
        QVERIFY(!Find<QRadioButton>("RadioUppercase")->isEnabled());
        QVERIFY(!Find<QToolButton>("ToolButtonRename")->isEnabled());
        w.LockControls(false);
        QVERIFY(Find<QRadioButton>("RadioUppercase")->isEnabled());
        QVERIFY(Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
    }
};

QTEST_MAIN(MainWindowControlsTest)
#include "main_window_controls_test.moc"
