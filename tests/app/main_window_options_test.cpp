// SPDX-License-Identifier: GPL-3.0-or-later
// The option pages of the main window and the new names they give.
#include "app/list_view.h"
#include "app/main_window_fixture.h"
#include "app/pages/text_lines_view.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using namespace norvanta;
namespace fs = std::filesystem;

// Sets controls on the option pages by object name and checks what follows: the new name and its
// colour in column 3, the planned result in column 4, the options read back, and in some tests the
// files after a rename. Each test opens its own window through the fixture, on sandbox files or
// with an empty list. Controls take effect as they change, without an apply step, so a check may
// directly follow a click; checks that depend on focus or on the plan for the whole list wait with
// the QTRY macros.
class MainWindowOptionsTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Rows name a control, the text to type and the new name expected for "my File.txt"; the text
    // is empty for buttons, which are only clicked. Name and extension are treated apart:
    // uppercase gives "MY FILE.txt" and leaves the extension, while the extension option gives
    // ".TXT" and leaves the name.
    void optionsChangeColumn3_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uppercase") << "RadioUppercase"
                                   << ""
                                   << "MY FILE.txt";
        QTest::newRow("lowercase ext") << "RadioUppercaseExt"
                                       << ""
                                       << "my File.TXT";
        QTest::newRow("delete blank") << "CheckBoxDeleteBlank"
                                      << ""
                                      << "myFile.txt";
        QTest::newRow("prefix") << "ComboBoxInsertPrefix"
                                << "new_"
                                << "new_my File.txt";
        QTest::newRow("suffix") << "ComboBoxInsertSuffix"
                                << "_v2"
                                << "my File_v2.txt";
        QTest::newRow("new name") << "ComboBoxFileName"
                                  << "report"
                                  << "report.txt";
        QTest::newRow("new ext") << "ComboBoxExtName"
                                 << "md"
                                 << "my File.md";
        QTest::newRow("template") << "ComboBoxTemplateAdd"
                                  << "x<name>"
                                  << "xmy File.txt";
        QTest::newRow("delete text") << "ComboBoxDeleteText"
                                     << "File"
                                     << "my .txt";
    }

    void optionsChangeColumn3() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::string path = m_sandbox->Files.WriteFile("my File.txt");
        auto& w = Open({path});
        QCOMPARE(Cell(0, 3), QStringLiteral("my File.txt"));
        // There is no colour while the new name equals the present one; red after the change marks
        // a name that differs.
        QVERIFY(!CellColor(0, 3).isValid());
        QObject* object = w.findChild<QObject*>(control);
        QVERIFY(object);
        // Radio buttons and check boxes are both QAbstractButton, so one click covers them. A
        // control of neither kind is left untouched and the comparison below fails.
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->click();
        else if (auto* combo = qobject_cast<QComboBox*>(object))
            combo->setEditText(text);
        QCOMPARE(Cell(0, 3), expected);
        QCOMPARE(CellColor(0, 3).value<QColor>(), QColor(255, 0, 0));
    }

    void prefixWithCounterTagCountsRows() {
        std::vector<std::string> args;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            args.push_back(m_sandbox->Files.WriteFile(name));
        auto& w = Open(args);
        Find<QRadioButton>("RadioUppercase")->click();
        // Two # signs give a two-digit counter, so rows 0 and 2 get 01 and 03. The uppercase
        // option still applies to the name behind the prefix.
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("<##>_"));
        QCOMPARE(Cell(0, 3), QStringLiteral("01_A.txt"));
        QCOMPARE(Cell(2, 3), QStringLiteral("03_C.txt"));
        // An unchecked row keeps its name and is not red.
        QVERIFY(w.Model()->setData(w.Model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(Cell(1, 3), QStringLiteral("b.txt"));
        QVERIFY(!CellColor(1, 3).isValid());
        QCOMPARE(w.StatusText(), U("3 个，选中 2 个"));
    }

    void tagDescriptionBecomesBareTag() {
        auto& w = Open();
        auto* prefix = Find<QComboBox>("ComboBoxInsertPrefix");
        // List entries start with the tag and go on with its description, so only the start is
        // matched. Picking one must leave the bare tag in the box as well as in the options, while
        // text typed after a tag is kept whole.
        const int index = prefix->findText(QStringLiteral("<##>"), Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        prefix->setCurrentIndex(index);
        QCOMPARE(w.ReadRenameOptions().Prefix, std::string("<##>"));
        QCOMPARE(prefix->currentText(), QStringLiteral("<##>"));
        prefix->setEditText(QStringLiteral("<#> and more"));
        QCOMPARE(w.ReadRenameOptions().Prefix, std::string("<#> and more"));
    }

    void controlsActOnEachOther() {
        auto& w = Open();
        Find<QRadioButton>("RadioUppercase")->click();
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::Uppercase);
        // Moving into the new-name box unchecks the case option, and the extension box does the
        // same for the extension option. Focus changes arrive through events, so the test waits.
        Find<QComboBox>("ComboBoxFileName")->setFocus();
        QTRY_VERIFY(!Find<QRadioButton>("RadioUppercase")->isChecked());
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::NoChange);
        Find<QRadioButton>("RadioDeleteExt")->click();
        Find<QComboBox>("ComboBoxExtName")->setFocus();
        QTRY_VERIFY(!Find<QRadioButton>("RadioDeleteExt")->isChecked());
        auto* direction = Find<QComboBox>("ComboBoxDeleteDirection");
        // Direction index 2 turns the number box off, and index 0 turns it on again.
        direction->setCurrentIndex(2);
        QVERIFY(!Find<QSpinBox>("SpinEditDeleteTextNum")->isEnabled());
        direction->setCurrentIndex(0);
        QVERIFY(Find<QSpinBox>("SpinEditDeleteTextNum")->isEnabled());
        // Clearing the inner line edit is the way to an empty box, which a value set on the spin
        // box cannot give. Empty reads as 0.
        Find<QSpinBox>("SpinEditStartNumber")->findChild<QLineEdit*>()->clear();
        QCOMPARE(w.ReadRenameOptions().SerialStart, 0);
    }

    void resetPutsOptionsBack() {
        auto& w = Open();
        Find<QRadioButton>("RadioLowercase")->click();
        Find<QRadioButton>("RadioUppercaseExt")->click();
        Find<QCheckBox>("CheckBoxRegex")->setChecked(true);
        Find<QCheckBox>("CheckBoxMatchCase")->setChecked(false);
        Find<QCheckBox>("CheckBoxReplaceAll")->setChecked(false);
        Find<QCheckBox>("CheckBoxSameName")->setChecked(true);
        Find<QCheckBox>("CheckBoxSerialNumber")->setChecked(true);
        Find<QPlainTextEdit>("MemoReplace")->setPlainText(QStringLiteral("a\nb"));
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("p"));
        Find<QComboBox>("ComboBoxFilter")->setEditText(QStringLiteral("zzz"));
        Find<QSpinBox>("SpinEditStartNumber")->setValue(7);
        Find<QSpinBox>("SpinEditDeletePosition")->setValue(3);
        Find<QComboBox>("ComboBoxInsertDirection")->setCurrentIndex(0);
        Action("MenuReset")->trigger();
        // A reset is not a plain return to the defaults: the transform choice ends as Unselected,
        // and ReplaceAll and SameName keep the values set above. The rest, such as the start
        // number, must equal the defaults.
        RenameOptions expected = DefaultRenameOptions();
        expected.Transform = TransformMode::Unselected;
        expected.ReplaceAll = false;
        expected.SameName = true;
        QCOMPARE(w.ReadRenameOptions(), expected);
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->currentText(), QString());
        // The tool button does the same.
        Find<QRadioButton>("RadioLowercase")->click();
        Find<QToolButton>("ToolButtonReset")->click();
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::NoChange);
    }

    void invalidRegexIsShownAndRenamesNothing() {
        const std::string file = m_sandbox->Files.WriteFile("abc.txt");
        auto& w = Open({file});
        Find<QCheckBox>("CheckBoxRegex")->setChecked(true);
        Find<QRadioButton>("RadioUppercase")->click();
        auto* memo = Find<QPlainTextEdit>("MemoReplace");
        memo->setPlainText(QStringLiteral("((b"));
        // In the interface language, naming the page and the box the user typed it in.
        QCOMPARE(w.StatusText(), U("替换页“查找”框第 1 行的正则表达式“((b”无效：第 3 个字符处有误"));
        QCOMPARE(memo->toolTip(), w.StatusText());
        // The other rules still show; the broken one changes nothing.
        QCOMPARE(Cell(0, 3), QStringLiteral("ABC.txt"));
        // Column 3 offers ABC.txt, yet the run must not start: the file keeps its name and the
        // status cell stays empty.
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(file));
        QVERIFY(Cell(0, 4).isEmpty());

        memo->setPlainText(QStringLiteral("(b)"));
        QVERIFY(memo->toolTip().isEmpty());
        QVERIFY(!w.StatusText().contains(U("无效")));
    }

    void textModeEditsNewNames() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        const std::string b = m_sandbox->Files.WriteFile("b.txt");
        Open({a, b});
        auto* pages = Find<QTabWidget>("PageControl1");
        pages->setCurrentIndex(6);
        auto* memo = Find<TextLinesView>("Memo1");
        QAbstractItemModel* lines = memo->model();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("a"));
        QCOMPARE(lines->index(1, 0).data().toString(), QStringLiteral("b"));
        // A line break in the text given to one line spreads over the rows: "first" goes to row 0
        // and "second" to row 1.
        lines->setData(lines->index(0, 0), QStringLiteral("first\nsecond"));
        QCOMPARE(Cell(0, 3), QStringLiteral("first.txt"));
        QCOMPARE(Cell(1, 3), QStringLiteral("second.txt"));
        // Replace over all lines, then take it back.
        Find<QComboBox>("ComboBoxTextReplace")->setEditText(QStringLiteral("s"));
        Find<QComboBox>("ComboBoxTextReplaceTo")->setEditText(QStringLiteral("S"));
        // Replacing changes "first" to "firSt"; cancelling brings the earlier lines back, so row 0
        // reads "first" again.
        Find<QToolButton>("SpeedButtonTextReplace")->click();
        QCOMPARE(Cell(0, 3), QStringLiteral("firSt.txt"));
        QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("firSt"));
        QVERIFY(Find<QToolButton>("SpeedButtonCancelReplace")->isEnabled());
        Find<QToolButton>("SpeedButtonCancelReplace")->click();
        QCOMPARE(Cell(0, 3), QStringLiteral("first.txt"));
        // On another page the hand-given names still show, marked, and the lines are let go.
        pages->setCurrentIndex(0);
        QCOMPARE(lines->rowCount(), 0);
        QCOMPARE(Cell(0, 3), QStringLiteral("first.txt"));
        QVERIFY(m_window->Model()->index(0, 3).data(Qt::FontRole).value<QFont>().italic());
        // isVisibleTo() asks whether the label would show if the window did, so the answer does
        // not hang on the window being shown.
        QVERIFY(Find<QLabel>("LabelHandGivenNames")->isVisibleTo(m_window.get()));
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(m_sandbox->Files / "first.txt"));
        QVERIFY(fs::exists(m_sandbox->Files / "second.txt"));
    }

    void conflictsShowBeforeTheRun() {
        std::vector<std::string> args;
        for (int i = 1; i <= 10; ++i)
            args.push_back(m_sandbox->Files.WriteFile("track " + std::string(i < 10 ? "0" : "") +
                                                      std::to_string(i) + ".txt"));
        auto& w = Open(args);
        // Without digits all ten names, "track 01.txt" to "track 10.txt", become "track .txt". Row
        // 0 takes it and rows 1 to 9 collide with it, hence 9 conflicts.
        Find<QCheckBox>("CheckBoxDeleteNumber")->setChecked(true);
        auto* conflicts = Find<QLabel>("LabelConflicts");
        Cell(0, 3); // a paint asks for the plan
        QTRY_VERIFY(conflicts->isVisible());
        QVERIFY(conflicts->text().contains(U("9 个冲突")));
        QCOMPARE(Cell(0, 3), QStringLiteral("track .txt"));
        QCOMPARE(Cell(0, 4), QString());
        QVERIFY(Cell(1, 4).startsWith(U("x ")));
        QCOMPARE(CellColor(1, 4).value<QColor>(), ListViewModel::PlannedFailureColor());
        QVERIFY(!w.Model()->index(1, 4).data(Qt::ToolTipRole).toString().isEmpty());
        // Return on the label jumps to the first row in conflict, which is row 1, as row 0 is
        // planned to succeed.
        QTest::keyClick(conflicts, Qt::Key_Return);
        QCOMPARE(w.View()->selectionModel()->selectedRows().value(0).row(), 1);

        // Equal names now get a number instead: row 1 becomes "track (2).txt" and row 9 "track
        // (10).txt", which the rename then puts on disk.
        Find<QCheckBox>("CheckBoxSameName")->setChecked(true);
        Cell(0, 3);
        QTRY_VERIFY(!conflicts->isVisible());
        QTRY_COMPARE(Cell(1, 3), QStringLiteral("track (2).txt"));
        QCOMPARE(Cell(1, 4), QString());
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(m_sandbox->Files / "track (10).txt"));
    }
};

QTEST_MAIN(MainWindowOptionsTest)
#include "main_window_options_test.moc"
