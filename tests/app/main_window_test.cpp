// Drives the real main window on the offscreen platform.
#include "app/dialogs.h"
#include "app/gui_test_support.h"
#include "app/handoff.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "base/path_text.h"
#include "platform/file_system.h"
#include "platform/program_location.h"
#include "rename/rename_file_list.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <unistd.h>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// Works the main window as a user would: opens it in a fresh sandbox, uses its controls, menu
// actions and prepared dialog answers, and checks the list cells, the status line, the files on
// disk and the settings file. init makes the sandbox, Open or OpenIn puts a window into m_window,
// and cleanup takes both away. Stored settings and language files have to be written before the
// window opens, and dialog answers have to be set before the command that asks. Tests that install
// a static hook put an empty one back afterwards.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, because an ofstream does not: Language/ENG.ini in a new sandbox
// would otherwise not be written. An existing file is replaced. The temporary stream closes at the
// end of the statement, so the text is complete on disk before the next call, which is often Open.
void WriteFileText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Qt Test runs the private slots that take no argument, with init and cleanup around every data
// row, so rows share no window and no files. Open, Find and the other helpers stand outside the
// slots section; OpenIn stands inside it but needs an argument, so it is not run as a test.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window so that it is destroyed after it; the window is given a folder
    // that lives in this sandbox.
    std::unique_ptr<test::WindowSandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;

    // Lies in the same program folder that Open passes to the window. Tests write it before
    // opening to play an earlier start, and read it afterwards to see what was stored.
    std::string SettingsPath() const { return m_sandbox->Program / "norvanta.ini"; }

    // The returned reference holds until m_window is next reset or assigned. If a window is still
    // held, the new one is built before the old one is destroyed, so a test that needs the old one
    // gone first has to reset m_window itself. A window that is not exposed in time gives a
    // warning and the test goes on.
    MainWindow& Open(std::vector<std::string> args = {}) {
        m_window = std::make_unique<MainWindow>(
            MainWindow::StartOptions{std::move(args), m_sandbox->Program.Path(), false});
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }
    // Matches the object name and the type, so a control of another class is reported as missing
    // too. Asking for a base class such as QWidget accepts what derives from it. The result is
    // null after the warning, and many callers use it at once, so the warning is the clue to a
    // crash that follows.
    template <typename T> T* Find(const char* name) const {
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!widget) qWarning("no control %s", name);
        return widget;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    // Reads the model, not the painted view, so a row scrolled out of sight can be checked as
    // well. Asking for a cell can also set work going: conflictsShowBeforeTheRun calls it just for
    // that.
    QString Cell(int row, int column) const {
        return m_window->Model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    // An invalid variant means that the model gives the cell no colour of its own. The tests use
    // this to tell an unchanged name from a red one.
    QVariant CellColor(int row, int column) const {
        return m_window->Model()->index(row, column).data(Qt::ForegroundRole);
    }

private slots:
    void init() { m_sandbox = std::make_unique<test::WindowSandbox>(); }
    // The window goes first, while the folders it was opened on still exist. Qt Test calls this
    // after a failed test as well, so a test that returns early leaves no window behind.
    void cleanup() {
        m_window.reset();
        m_sandbox.reset();
    }

    void controlsCarryComponentNamesAndCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // One row for each component, tagged with its name, so a failure says which caption is
        // wrong. newRow copies the tag, which lets the temporary string go at the end of the
        // statement. Text and length are passed together, so no terminating zero is relied on.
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
        // Looked up as a plain QObject because the table mixes actions, menus, buttons, labels,
        // groups and tab pages.
        QObject* object = m_window->findChild<QObject*>(name);
        QVERIFY2(object, qPrintable(name));
        QString shown;
        // The order of the casts matters. Menus, buttons, labels and groups are QWidgets too, so
        // the plain widget case has to come last; placed earlier it would take them for tab pages.
        // An object that fits no case leaves the text empty.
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
            // A page does not show its own caption, the tab does. For a widget that is not a page,
            // indexOf gives -1 and tabText an empty string, so the comparison fails for any
            // component with a caption.
            auto* pages = Find<QTabWidget>("PageControl1");
            shown = pages->tabText(pages->indexOf(page));
        }
        QCOMPARE(shown, caption);
    }

    void optionControlsExist() {
        Open();
        // Find checks the class along with the name, so these lists also fix which kind of control
        // stands behind each name. Other tests, and the profile entries that carry the same names,
        // lean on them.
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
        for (const char* name : {"MemoReplace", "MemoReplaceTo", "Memo1", "Memo2"})
            QVERIFY2(Find<QPlainTextEdit>(name), name);
        for (const char* name : {"ToolButtonRefresh", "ToolButtonSetTop", "SpeedButtonTextReplace",
                                 "SpeedButtonCancelReplace", "SpeedButtonCase", "SpeedButtonTextRegex"})
            QVERIFY2(Find<QToolButton>(name), name);
        // Asked for as plain widgets, so their concrete classes may change without breaking this
        // test.
        QVERIFY(Find<QWidget>("ToolButton1"));
        QVERIFY(Find<QWidget>("CustomSplitter1"));
        QVERIFY(Find<QWidget>("ListView1"));
        // The bar has to exist from the start but stay hidden until a long run or read needs it.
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
        // The sandbox is new and no settings were written, so this size and the states below come
        // from the program itself.
        QCOMPARE(w.size(), QSize(789, 608));
        QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
        QVERIFY(Find<QCheckBox>("CheckBoxLgnoreExt")->isChecked());
        QVERIFY(!Find<QCheckBox>("CheckBoxIncludeSubDir")->isChecked());
        QVERIFY(!Find<QCheckBox>("CheckBoxDirRename")->isChecked());
        QVERIFY(!Find<QCheckBox>("CheckBoxSameName")->isChecked());
        // Nothing has been renamed yet, so there is nothing to undo.
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        QCOMPARE(w.StatusText(), U("可直接拖入文件或文件夹到上框中"));
        // Ties the controls to the built-in defaults: a control whose starting state disagrees
        // with DefaultRenameOptions fails here, even if it is not checked by name.
        QCOMPARE(w.ReadRenameOptions(), DefaultRenameOptions());
        QCOMPARE(Find<QComboBox>("ComboBoxTransform")->count(), 7);
        QCOMPARE(Find<QComboBox>("ComboBoxDeleteDirection")->currentIndex(), 1);
        QCOMPARE(Find<QComboBox>("ComboBoxInsertDirection")->currentIndex(), 1);
        QCOMPARE(Find<QComboBox>("ComboBoxExtName")->count(), 10);
        QCOMPARE(Find<QComboBox>("ComboBoxInsertPrefix")->count(), 36);
        // -1 means that no template is chosen, which is not the same as the first one being
        // chosen.
        QCOMPARE(Find<QComboBox>("ComboBoxTemplate")->currentIndex(), -1);
        QCOMPARE(Find<QSpinBox>("SpinEditStartNumber")->maximum(), 1000000);
        QCOMPARE(Find<QSpinBox>("SpinEditNumberLength")->maximum(), 255);
        // Tests below address these columns by number: 0 holds the tick, 1 the icon, 2 the file
        // name, 3 the new name, 4 the status, 6 the size and 7 the full path. Optional columns
        // come after them, from 8 on. A new column in between would shift those numbers in many
        // tests.
        QCOMPARE(w.Model()->columnCount(), 8);
        QCOMPARE(w.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), U("新文件名"));
    }

    void startsWithCommandLinePaths() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt", "x");
        const std::string b = m_sandbox->Files.WriteFile("sub/b.txt", "yy");
        // Four arguments give two rows: the file itself and the one file found in the folder. The
        // restart switch is not taken for a path, and the missing file adds no row.
        auto& w = Open({a, m_sandbox->Files / "sub", "/restart", m_sandbox->Files / "missing.txt"});
        // Checks the model's indexes and signals against Qt's rules and reports breaches as test
        // failures. It is a child of the window, so it is deleted along with it.
        new QAbstractItemModelTester(w.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest, &w);
        QCOMPARE(w.Model()->rowCount(), 2);
        QCOMPARE(Cell(0, 2), QStringLiteral("a.txt"));
        QCOMPARE(Cell(1, 2), QStringLiteral("b.txt"));
        QCOMPARE(Cell(1, 7), QString::fromStdString(b));
        // The file holds the two bytes "yy".
        QCOMPARE(Cell(1, 6), QStringLiteral("2 B"));
        QCOMPARE(w.Model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(w.StatusText(), U("2 个"));
        QVERIFY(!w.Model()->index(0, 1).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void optionsChangeColumn3_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text column stays empty for buttons, which are clicked and need no text.
        QTest::newRow("uppercase") << "RadioUppercase"
                                   << ""
                                   << "MY FILE.txt";
        // The stem keeps its case here and the extension is raised, txt to TXT.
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
        // <name> stands for the old stem, so x<name> gives "x" followed by "my File", and the
        // extension is put back after it.
        QTest::newRow("template") << "ComboBoxTemplateAdd"
                                  << "x<name>"
                                  << "xmy File.txt";
        // Just the word goes. The blank before it stays in the stem, which gives "my .txt".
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
        // The state before the change: name equal to the old one and no colour. Without it, a cell
        // that was red from the start would pass the last check.
        QCOMPARE(Cell(0, 3), QStringLiteral("my File.txt"));
        QVERIFY(!CellColor(0, 3).isValid());
        QObject* object = w.findChild<QObject*>(control);
        QVERIFY(object);
        // The class of the control decides how it is worked: buttons are clicked, combo boxes get
        // the text as if it had been typed. A control of any other class would be left alone, and
        // the name check below would fail.
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->click();
        else if (auto* combo = qobject_cast<QComboBox*>(object))
            combo->setEditText(text);
        // Read with no wait in between, so the change has to be visible to the very next read of
        // the model.
        QCOMPARE(Cell(0, 3), expected);
        QCOMPARE(CellColor(0, 3).value<QColor>(), QColor(255, 0, 0));
    }

    void prefixWithCounterTagCountsRows() {
        std::vector<std::string> args;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            args.push_back(m_sandbox->Files.WriteFile(name));
        auto& w = Open(args);
        Find<QRadioButton>("RadioUppercase")->click();
        // Two # signs ask for at least two digits, so row 0 gets 01 and row 2 gets 03. The case
        // rule works on the stem, a to A, and leaves the extension alone.
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("<##>_"));
        QCOMPARE(Cell(0, 3), QStringLiteral("01_A.txt"));
        QCOMPARE(Cell(2, 3), QStringLiteral("03_C.txt"));
        // An unchecked row keeps its name and is not red.
        QVERIFY(w.Model()->setData(w.Model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(Cell(1, 3), QStringLiteral("b.txt"));
        QVERIFY(!CellColor(1, 3).isValid());
        // The chosen count is shown beside the total once they differ: three rows, two ticked.
        QCOMPARE(w.StatusText(), U("3 个，选中 2 个"));
    }

    void tagDescriptionBecomesBareTag() {
        auto& w = Open();
        auto* prefix = Find<QComboBox>("ComboBoxInsertPrefix");
        // The items hold a tag followed by its description, so the search goes by the start of the
        // text, not by the whole of it.
        const int index = prefix->findText(QStringLiteral("<##>"), Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        prefix->setCurrentIndex(index);
        // Choosing the item has to leave the bare tag both in the options and in the box, or the
        // description would end up in file names.
        QCOMPARE(w.ReadRenameOptions().Prefix, std::string("<##>"));
        QCOMPARE(prefix->currentText(), QStringLiteral("<##>"));
        // Typed text that begins with a tag is kept whole; the cut applies to a chosen item, not
        // to what the user writes.
        prefix->setEditText(QStringLiteral("<#> and more"));
        QCOMPARE(w.ReadRenameOptions().Prefix, std::string("<#> and more"));
    }

    void controlsActOnEachOther() {
        auto& w = Open();
        Find<QRadioButton>("RadioUppercase")->click();
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::Uppercase);
        // Focus alone is enough to withdraw the case choice, before anything is typed, since a new
        // name and a case rule exclude each other here. The wait is needed because focus changes
        // pass through the event loop.
        Find<QComboBox>("ComboBoxFileName")->setFocus();
        QTRY_VERIFY(!Find<QRadioButton>("RadioUppercase")->isChecked());
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::NoChange);
        // The same link between the extension choices and the extension box.
        Find<QRadioButton>("RadioDeleteExt")->click();
        Find<QComboBox>("ComboBoxExtName")->setFocus();
        QTRY_VERIFY(!Find<QRadioButton>("RadioDeleteExt")->isChecked());
        auto* direction = Find<QComboBox>("ComboBoxDeleteDirection");
        // The third direction needs no count, so its spin box goes off, and going back to the
        // first switches it on again.
        direction->setCurrentIndex(2);
        QVERIFY(!Find<QSpinBox>("SpinEditDeleteTextNum")->isEnabled());
        direction->setCurrentIndex(0);
        QVERIFY(Find<QSpinBox>("SpinEditDeleteTextNum")->isEnabled());
        // Empties the line edit inside the spin box, which setValue could not do. An empty start
        // number has to read as 0.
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
        // The expected state is not quite the defaults. The transform ends as unselected, while
        // the replace-all and same-name boxes keep what was set above, so a reset does not reach
        // those two. Adding an option means deciding on which side of this line it falls.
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

    void fullSessionRenameUndoRedo() {
        m_sandbox->Files.WriteFile("in/one.txt", "1");
        m_sandbox->Files.WriteFile("in/two.txt", "22");
        auto& w = Open();
        // The folder has to be known before the trigger, as the command asks for it while
        // trigger() runs.
        FileDialog::SetNextFileNames({QString::fromStdString(m_sandbox->Files / "in")});
        Action("MenuAddFileFromDir")->trigger();
        QCOMPARE(w.Model()->rowCount(), 2);
        Find<QRadioButton>("RadioUppercase")->click();
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("<#>-"));
        // Which file comes first is not assumed. The new names are read from the cells and reused
        // below, and the test insists just on the first one starting with "1-".
        const QString first = Cell(0, 3);
        const QString second = Cell(1, 3);
        QVERIFY(first.startsWith(QStringLiteral("1-")));
        Action("MenuRename")->trigger();
        // Read straight after trigger(), so the run has to be over when the command returns.
        QCOMPARE(Cell(0, 4), U("√ 成功"));
        QCOMPARE(CellColor(0, 4).value<QColor>(), QColor(0, 128, 0));
        QVERIFY(fs::exists(m_sandbox->Files / ("in/" + first.toStdString())));
        QVERIFY(fs::exists(m_sandbox->Files / ("in/" + second.toStdString())));
        QVERIFY(!fs::exists(m_sandbox->Files / "in/one.txt"));
        QCOMPARE(w.StatusText(), U("改名完成: 成功 2 个, 失败 0 个, 未改变 0 个"));
        QVERIFY(Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        // The options are reset after the run (default setting) and the last profile saved.
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::NoChange);
        QVERIFY(ReadFileText(SettingsPath()).find("[Option]") != std::string::npos);
        QVERIFY(w.Timer1()->isActive());
        // Three seconds after a rename, against the two seconds checked after an undo below.
        QCOMPARE(w.Timer1()->interval(), 3000);
        // The refresh brings the new names as rows.
        w.Timer1()->stop();
        // Sends the timeout by hand, so the test need not wait three seconds. A direct connection
        // runs the slots before the call returns, and the timer was stopped first so that it
        // cannot fire a second time later on.
        QMetaObject::invokeMethod(w.Timer1(), "timeout", Qt::DirectConnection);
        QCOMPARE(Cell(0, 2), first);

        // Undo: "No" changes nothing, "Yes" renames back after the event.
        MessageBox::SetNextAnswer(QMessageBox::No);
        Action("MenuCancelRename")->trigger();
        // An undo starts after the click has been handled, so one begun by mistake would show only
        // once events have run. The short wait gives it that chance.
        QTest::qWait(20);
        QVERIFY(fs::exists(m_sandbox->Files / ("in/" + first.toStdString())));
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Find<QToolButton>("ToolButtonCancelRename")->click();
        QCOMPARE(MessageBox::LastText(), U("确定要撤销改名吗？"));
        // Polled, because the files move back after the click returns.
        QTRY_VERIFY(fs::exists(m_sandbox->Files / "in/one.txt"));
        QVERIFY(fs::exists(m_sandbox->Files / "in/two.txt"));
        QCOMPARE(w.StatusText(), U("撤销成功"));
        // The tool button goes off after an undo, although the menu command still works and turns
        // into a redo below.
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        QCOMPARE(w.Timer1()->interval(), 2000);
        // Redo through the menu.
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuCancelRename")->trigger();
        // A second use of the same command reverses the undo, so the numbered name is back and
        // one.txt is gone again.
        QTRY_VERIFY(fs::exists(m_sandbox->Files / ("in/" + first.toStdString())));
        QVERIFY(!fs::exists(m_sandbox->Files / "in/one.txt"));
    }

    void renameShowsFailuresRed() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        const std::string b = m_sandbox->Files.WriteFile("b.txt");
        auto& w = Open({a, b});
        // Written while the window is open, so the setting has to be read at the time of the run.
        // With the refresh off, the status column keeps its results and Timer1 stays idle, which
        // is checked at the end.
        WriteSettingText(SettingsPath(), "Setting", "RefreshFileList", "0");
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("same"));
        // Removed after it was listed, so the row stays while its file is gone.
        fs::remove(b);
        // The missing file would fail: the run asks first, and a "no" shows that row.
        MessageBox::SetNextAnswer(QMessageBox::No);
        Action("MenuRename")->trigger();
        QCOMPARE(MessageBox::LastText(), U("1 行无法改名。是否改名其余的行？"));
        QVERIFY(fs::exists(a));
        // Row 1, whose file is missing, is selected so that the user sees which row the question
        // was about.
        QCOMPARE(w.View()->selectionModel()->selectedRows().value(0).row(), 1);
        // Told never to ask, the run renames the others at once.
        WriteSettingText(SettingsPath(), "Setting", "AskOnConflicts", "0");
        // The count runs on from earlier boxes, so it is compared with its value just before the
        // run.
        const int shown = MessageBox::ShownCount();
        Action("MenuRename")->trigger();
        QCOMPARE(MessageBox::ShownCount(), shown);
        QCOMPARE(Cell(0, 4), U("√ 成功"));
        // The missing file fails on its own row and does not keep row 0 from being renamed.
        QCOMPARE(Cell(1, 4), U("x 不存在"));
        QCOMPARE(CellColor(1, 4).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!w.Timer1()->isActive());
    }

    // Ten rows that would all take one name: nine conflicts, each marked before the run, and
    // with clashes resolved, the numbered names the run will give.
    void conflictsShowBeforeTheRun() {
        std::vector<std::string> args;
        // Gives "track 01.txt" to "track 10.txt". They differ in their digits alone, so deleting
        // the digits turns each of them into "track .txt".
        for (int i = 1; i <= 10; ++i)
            args.push_back(m_sandbox->Files.WriteFile("track " + std::string(i < 10 ? "0" : "") +
                                                      std::to_string(i) + ".txt"));
        auto& w = Open(args);
        Find<QCheckBox>("CheckBoxDeleteNumber")->setChecked(true);
        auto* conflicts = Find<QLabel>("LabelConflicts");
        Cell(0, 3); // a paint asks for the plan
        QTRY_VERIFY(conflicts->isVisible());
        // Ten rows want one name; the first can have it, which leaves nine in conflict. So row 0
        // has an empty status and row 1 is marked.
        QVERIFY(conflicts->text().contains(U("9 个冲突")));
        QCOMPARE(Cell(0, 3), QStringLiteral("track .txt"));
        QCOMPARE(Cell(0, 4), QString());
        QVERIFY(Cell(1, 4).startsWith(U("x ")));
        QCOMPARE(CellColor(1, 4).value<QColor>(), ListViewModel::PlannedFailureColor());
        QVERIFY(!w.Model()->index(1, 4).data(Qt::ToolTipRole).toString().isEmpty());
        // Stands for a click on the link in the label. It has to lead to the first row in
        // conflict, which is row 1.
        emit conflicts->linkActivated(QStringLiteral("#"));
        QCOMPARE(w.View()->selectionModel()->selectedRows().value(0).row(), 1);

        Find<QCheckBox>("CheckBoxSameName")->setChecked(true);
        // The read asks for a new plan. The result comes later, so the checks after it wait.
        Cell(0, 3);
        QTRY_VERIFY(!conflicts->isVisible());
        // Clashes are numbered from 2, as the first row takes the plain name. Rows 1 to 9 thus get
        // (2) to (10), and after the run the last of these is looked for on disk.
        QTRY_COMPARE(Cell(1, 3), QStringLiteral("track (2).txt"));
        QCOMPARE(Cell(1, 4), QString());
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(m_sandbox->Files / "track (10).txt"));
    }

    // Holiday photos numbered per day taken, days in order: the date-taken column switched on
    // from the header's menu, a sort by it (read in the background), the counter per name.
    void photosNumberedPerDayTaken_data() {
        QTest::addColumn<int>("readAtOnce");
        // The number is a limit on how many files may be read directly. With four photos, 100
        // covers them all and 0 sends the reading to the background, and both ways have to give
        // the same names.
        QTest::newRow("read at once") << 100;
        QTest::newRow("read in the background") << 0;
    }
    void photosNumberedPerDayTaken() {
        QFETCH(int, readAtOnce);
        const std::string data = std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/";
        // The names sort in another order than the dates, so the sort by date has something to
        // change. One image is used twice, which puts two photos on the same day and makes the
        // counter go past 1.
        const std::pair<const char*, const char*> photos[] = {
            {"dated.tif", "IMG_0001.tif"},        // 2024-07-03
            {"dated.png", "IMG_0002.png"},        // 2024-07-02 18:00:05
            {"camera.jpeg", "PXL_20240703.jpeg"}, // 2024-07-01 09:15:30
            {"dated.png", "Screenshot.png"},      // 2024-07-02 18:00:05
        };
        fs::create_directories(m_sandbox->Files / "holiday");
        for (const auto& [fixture, name] : photos)
            fs::copy_file(data + fixture, m_sandbox->Files / (std::string("holiday/") + name));
        // Set before the window opens, so state kept under the XDG folder lands in the sandbox and
        // not in the home folder of the user. It is unset again at the end for the tests that
        // follow.
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(m_sandbox->Program / "state"));
        auto& w = Open({m_sandbox->Files / "holiday"});
        w.SetMetadataReadAtOnce(static_cast<size_t>(readAtOnce));
        QCOMPARE(w.Model()->rowCount(), 4);

        auto* header = w.View()->horizontalHeader();
        QMenu* menu = nullptr;
        // Queued before the popup call below, because it has to run while the menu is open. It
        // finds the menu, triggers the date entry and closes it, which lets that call return. If
        // no menu is open it does nothing, and the column check fails instead.
        QTimer::singleShot(0, [&menu] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->text() == U("拍摄日期")) action->trigger();
            menu->close();
        });
        w.ListView1ContextPopup(header->geometry().center());
        // The place of an optional column depends on which others are shown, so it is looked up by
        // kind. A negative number would mean that it is not shown.
        const int column = w.Model()->ColumnOfKind(ColumnKind::DateTaken);
        QVERIFY(column >= 0);
        QCOMPARE(ReadFileText(SettingsPath()).find("ShowDateTaken=1") != std::string::npos, true);
        QCOMPARE(Cell(0, column), QStringLiteral("2024-07-03 07:45:00"));

        w.ListView1ColumnClick(column);
        // Rows can be put in date order only once the dates are known, so the checks wait until
        // the reading is over. With the limit at 100 there may be nothing to wait for.
        QTRY_VERIFY(!w.MetadataReading());
        // The earliest photo, taken on 1 July, is now first and the one from 3 July last, the
        // reverse of where their names would put them.
        QCOMPARE(Cell(0, 2), QStringLiteral("PXL_20240703.jpeg"));
        QCOMPARE(Cell(3, 2), QStringLiteral("IMG_0001.tif"));
        QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisible());

        Find<QComboBox>("ComboBoxTemplateAdd")->setEditText(QStringLiteral("<pdate>_<###>"));
        // The counter starts again for every new name. In date order the rows get 001 for 1 July,
        // 001 and 002 for 2 July and 001 for 3 July, so row 2 is the second photo of its day.
        Find<QCheckBox>("CheckBoxRestartCounter")->setChecked(true);
        QCOMPARE(Cell(2, 3), QStringLiteral("2024-07-02_002.png"));
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuRename")->trigger();
        // A set sorts the names, since a directory is listed in no fixed order.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_sandbox->Files / "holiday"))
            names.insert(entry.path().filename().string());
        QCOMPARE(names, (std::set<std::string>{"2024-07-01_001.jpeg", "2024-07-02_001.png",
                                               "2024-07-02_002.png", "2024-07-03_001.tif"}));
        qunsetenv("XDG_STATE_HOME");
    }

    void profileRoundTripThroughMenu() {
        auto& w = Open();
        Find<QRadioButton>("RadioFirstUppercase")->click();
        Find<QPlainTextEdit>("MemoReplace")->setPlainText(QStringLiteral("a\nb\nc"));
        Find<QComboBox>("ComboBoxInsertSuffix")->setEditText(QStringLiteral("_s"));
        Find<QComboBox>("ComboBoxTransform")->setCurrentIndex(3);
        Find<QCheckBox>("CheckBoxDeleteNumber")->setChecked(true);
        Find<QSpinBox>("SpinEditIncreaNumber")->setValue(5);
        // Both copies are taken before the export. The options show what the window would do, the
        // profile shows each stored entry, and the two are compared separately below.
        const RenameOptions saved = w.ReadRenameOptions();
        const Profile profile = w.CurrentProfile();
        const std::string file = m_sandbox->Files / "profile.txt";
        FileDialog::SetNextFileNames({QString::fromStdString(file)});
        Action("MenuItemExportOption")->trigger();
        QVERIFY(fs::exists(file));
        Action("MenuReset")->trigger();
        // The reset has to change something, or an import without effect would go unnoticed.
        QVERIFY(w.ReadRenameOptions() != saved);
        FileDialog::SetNextFileNames({QString::fromStdString(file)});
        Action("MenuItemImportOption")->trigger();
        QCOMPARE(w.ReadRenameOptions(), saved);
        const Profile back = w.CurrentProfile();
        // A failed entry is named with both its texts. Entries are matched by position, so an
        // import that changed their order would fail as well.
        for (size_t i = 0; i < back.Entries.size(); ++i)
            QVERIFY2(back.Entries[i] == profile.Entries[i],
                     (back.Entries[i].Name + ": " + back.Entries[i].Text + " vs " + profile.Entries[i].Text)
                         .c_str());
        QCOMPARE(Find<QPlainTextEdit>("MemoReplace")->toPlainText(), QStringLiteral("a\nb\nc"));
    }

    void historySavedAtCloseAndLoaded() {
        // Keeps at most two texts in a stored history. It has to be in the file before the window
        // starts.
        WriteFileText(SettingsPath(), "[Setting]\nRecordsCount=2\n");
        auto& w = Open();
        auto* filter = Find<QComboBox>("ComboBoxFilter");
        auto* lineEdit = filter->lineEdit();
        // Moving the focus to another box is what files the text in the history. Either the combo
        // box or its line edit may hold the focus, so both are accepted.
        for (const char* text : {"one", "two", "three"}) {
            filter->setFocus();
            QTRY_VERIFY(filter->hasFocus() || lineEdit->hasFocus());
            filter->setEditText(QString::fromLatin1(text));
            Find<QComboBox>("ComboBoxDeleteText")->setFocus();
            QTRY_COMPARE(filter->itemText(0), QString::fromLatin1(text));
        }
        // Emptied before closing, to show that the history comes back without a text being typed
        // into the box.
        filter->setEditText(QString());
        // The open window still lists three texts; the limit takes effect when the history is
        // stored.
        QCOMPARE(filter->count(), 3);
        w.close();
        const std::string ini = ReadFileText(SettingsPath());
        QVERIFY2(ini.find("ComboBoxFilter=three|two") != std::string::npos, ini.c_str());
        QVERIFY(ini.find("LgnoreExt=1") != std::string::npos);
        m_window.reset();
        Open();
        // Two of the three texts come back, newest first: "three" on top, while "one" was dropped
        // on saving.
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->count(), 2);
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->itemText(0), QStringLiteral("three"));
        QCOMPARE(Find<QComboBox>("ComboBoxFilter")->currentText(), QString());
    }

    void exitDoesNotSave() {
        auto& w = Open();
        Find<QCheckBox>("CheckBoxSameName")->setChecked(true);
        // close() stores the settings, as the test above shows, while this exit command must not.
        // The window is destroyed before the file is read, so a late write from its destructor
        // would be caught too.
        w.MenuStopClick();
        m_window.reset();
        QVERIFY(ReadFileText(SettingsPath()).find("SameName=1") == std::string::npos);
    }

    void toolBarSizes_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<int>("buttonWidth");
        // The heights are those of the bar without captions; captions add 16 pixels, so the small
        // bar measures 25, or 41 with them.
        QTest::newRow("small") << "MenuItemSmallIcon" << 1 << 25 << 27;
        QTest::newRow("medium") << "MenuItemMidIcon" << 2 << 33 << 38;
        QTest::newRow("large") << "MenuItemLargeIcon" << 3 << 41 << 44;
    }
    void toolBarSizes() {
        QFETCH(QString, item);
        QFETCH(int, size);
        QFETCH(int, barHeight);
        QFETCH(int, buttonWidth);
        Open();
        auto* bar = Find<QWidget>("ToolBar1");
        // The starting height is 33 + 16 = 49. For the medium row the trigger therefore keeps the
        // height, and the stored IconSize is what shows that the command ran.
        QCOMPARE(bar->height(), 33 + 16); // medium with captions when nothing is stored
        m_window->findChild<QAction*>(item)->trigger();
        QCOMPARE(bar->height(), barHeight + 16);
        QCOMPARE(Find<QToolButton>("ToolButtonSetTop")->width(), buttonWidth);
        QVERIFY(ReadFileText(SettingsPath()).find("IconSize=" + std::to_string(size)) != std::string::npos);
        // Captions off and on again: the same height as before.
        Action("MenuItemShowText")->trigger();
        // Taking the captions away removes exactly the 16 pixels, and the choice is stored at
        // once, without closing the window.
        QCOMPARE(bar->height(), barHeight);
        QVERIFY(ReadFileText(SettingsPath()).find("ShowText=0") != std::string::npos);
        Action("MenuItemShowText")->trigger();
        QCOMPARE(bar->height(), barHeight + 16);
    }

    void toolBarSeparatorKeepsPinAtRight() {
        auto& w = Open();
        auto* pin = Find<QToolButton>("ToolButtonSetTop");
        auto* bar = Find<QWidget>("ToolBar1");
        // ToolButton1 is the stretching separator. Widening the window has to widen it, and that
        // pushes the pin to the right.
        const int before = Find<QWidget>("ToolButton1")->width();
        w.resize(1100, 650);
        QTRY_VERIFY(Find<QWidget>("ToolButton1")->width() > before);
        // Allows 60 pixels between the pin and the edge of the bar, enough for margins but not for
        // a pin left standing in the middle.
        QTRY_VERIFY(pin->geometry().right() >= bar->width() - 60);
    }

    void windowOnTopFollowsCtrlT() {
        auto& w = Open();
        auto* pin = Find<QToolButton>("ToolButtonSetTop");
        QCOMPARE(pin->toolTip(), U("置顶(Ctrl+T)"));
        // Sent to the window itself, so the shortcut has to work without the pin having the focus.
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(w.WindowOnTop());
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // The tip names what the next press will do, so it changes along with the state.
        QCOMPARE(pin->toolTip(), U("取消置顶(Ctrl+T)"));
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!w.WindowOnTop());
        QCOMPARE(pin->toolTip(), U("置顶(Ctrl+T)"));
    }

    void lockControlsEnablesEverythingAfterwards() {
        auto& w = Open();
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        w.LockControls(true);
        QVERIFY(!Find<QRadioButton>("RadioUppercase")->isEnabled());
        QVERIFY(!Find<QToolButton>("ToolButtonRename")->isEnabled());
        w.LockControls(false);
        QVERIFY(Find<QRadioButton>("RadioUppercase")->isEnabled());
        // Unlocking does not put back what was there before. The undo button was off when the lock
        // began and is on afterwards, so code that needs it off has to say so after the unlock.
        QVERIFY(Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
    }

    void themeCommandsStoreAndRestart() {
        int restarts = 0;
        // Counts the calls in place of a real restart, and returns true as a restart that worked.
        MainWindow::SetRestartFunction([&](QString&) {
            ++restarts;
            return true;
        });
        Open();
        Action("MenuThemeDark")->trigger();
        QCOMPARE(ReadSetting(SettingsPath(), settings::kTheme), std::string("2"));
        Action("MenuThemeAuto")->trigger();
        QCOMPARE(ReadSetting(SettingsPath(), settings::kTheme), std::string("3"));
        // Two theme commands, two calls, and each time the setting was already stored. A restarted
        // program reads its theme from that file.
        QCOMPARE(restarts, 2);
        // Removes the lambda while the counter it refers to still exists.
        MainWindow::SetRestartFunction({});
    }

    void savedSizeIsRestored() {
        // The values differ from those of a first start, 789 by 608 on tab 0, so the checks cannot
        // pass on defaults. The position is given too but not compared.
        WriteFileText(SettingsPath(),
                      "[Setting]\nSaveSize=1\nFormWidth=1000\nFormHeight=700\nTextboxHeight=150\n"
                      "SavePosition=1\nFormTop=0\nFormLeft=50\nTabIndex=2\n");
        auto& w = Open();
        QCOMPARE(w.size(), QSize(1000, 700));
        QCOMPARE(Find<QWidget>("Panel1")->height(), 150);
        QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), 2);
    }

    void splitterDoubleClickRestoresDesignedHeight() {
        // A stored height of 120 moves the panel away from its designed 210, so the double click
        // has a visible effect.
        WriteFileText(SettingsPath(), "[Setting]\nSaveSize=1\nTextboxHeight=120\n");
        Open();
        auto* panel = Find<QWidget>("Panel1");
        QCOMPARE(panel->height(), 120);
        auto* splitter = Find<QWidget>("CustomSplitter1");
        QTest::mouseDClick(splitter, Qt::LeftButton);
        QCOMPARE(panel->height(), 210);
    }

    void columnMenuAddsOptionalColumnsInOrder() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        auto& w = Open({a});
        // MenuItemClick takes an action, so a menu made here will do and no popup has to be
        // opened. The captions are the ones the column headers show.
        QMenu menu;
        menu.addAction(QStringLiteral("auto"));
        QAction* create = menu.addAction(U("创建时间"));
        QAction* modify = menu.addAction(U("修改时间"));
        QAction* folder = menu.addAction(U("文件夹"));
        for (QAction* action : menu.actions())
            action->setCheckable(true);
        // Folder is clicked before modified time, yet it ends up behind it. The columns keep an
        // order of their own, whatever the order of the clicks: 8 + 2 = 10 columns, with modified
        // time at 8 and folder at 9.
        w.MenuItemClick(folder);
        w.MenuItemClick(modify);
        QCOMPARE(w.Model()->columnCount(), 10);
        QCOMPARE(w.Model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), U("修改时间"));
        QCOMPARE(w.Model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), U("文件夹"));
        QCOMPARE(Cell(0, 9), QString::fromStdString(m_sandbox->Files.Path()));
        QVERIFY(ReadFileText(SettingsPath()).find("ShowDirectory=1") != std::string::npos);
        // Created time goes in front of both, which moves the other two one place to the right and
        // makes eleven columns.
        w.MenuItemClick(create);
        QCOMPARE(w.Model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), U("创建时间"));
        // A second click on a shown column takes it away again: back to ten, and folder closes up
        // to 9.
        w.MenuItemClick(modify);
        QCOMPARE(w.Model()->columnCount(), 10);
        QCOMPARE(w.Model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), U("文件夹"));
        w.AdjustColumnWidth();
        QVERIFY(w.View()->columnWidth(2) >= 10);
    }

    void cellHintsOnlyForCutOffCells() {
        // 124 characters, too wide for the name column, while b.txt fits into it with ease.
        const std::string longName = std::string(120, 'n') + ".txt";
        const std::string a = m_sandbox->Files.WriteFile(longName);
        const std::string b = m_sandbox->Files.WriteFile("b.txt");
        auto& w = Open({a, b});
        ListView* view = w.View();
        const QRect longCell = view->visualRect(w.Model()->index(0, 2));
        const QRect shortCell = view->visualRect(w.Model()->index(1, 2));
        // visualRect gives viewport coordinates, which is what CellHintAt is asked with. The
        // cut-off cell returns its full text; the other returns an empty string, which means no
        // hint.
        QCOMPARE(view->CellHintAt(longCell.center()), QString::fromStdString(longName));
        QCOMPARE(view->CellHintAt(shortCell.center()), QString());
    }

    void languageFileSwitchesCaptions() {
        std::string ini = "[Language]\n";
        // Gives every component a text made from its own name, so a caption that is missing or
        // went to the wrong control shows up in the comparison.
        for (const ComponentCaption& component : MainWindowComponents())
            ini += std::string(component.Name) + "=EN " + std::string(component.Name) + "\n";
        ini += "FileName=File name\nDragFiles=Drop files here\nItems=items\n";
        WriteFileText(m_sandbox->Program / "Language/ENG.ini", ini);
        // The language is chosen at start, so both files have to be written before the window
        // opens.
        WriteFileText(SettingsPath(), "[Setting]\nLanguage=ENG\n");
        auto& w = Open();
        for (const ComponentCaption& component : MainWindowComponents()) {
            const QString name =
                QString::fromUtf8(component.Name.data(), static_cast<qsizetype>(component.Name.size()));
            QObject* object = w.findChild<QObject*>(name);
            QVERIFY2(object, qPrintable(name));
            QString shown;
            // The widget case comes last here too, for menus, buttons, labels and groups would all
            // match it.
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
        // Headers and the status line belong to no component. Their texts come from the separate
        // keys added to the file above.
        QCOMPARE(w.Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("File name"));
        QCOMPARE(w.StatusText(), QStringLiteral("Drop files here"));
    }

    void windowRendersWithRows() {
        std::vector<std::string> args;
        // 1536 bytes are 1.5 times 1024, hence the size text of 1.5 KB.
        for (const char* name : {"holiday photo 01.jpg", "holiday photo 02.jpg", "notes.txt",
                                 "report final.pdf", "song.mp3", "archive.zip"})
            args.push_back(m_sandbox->Files.WriteFile(name, std::string(1536, 'x')));
        auto& w = Open(args);
        w.resize(900, 620);
        Find<QRadioButton>("RadioUppercase")->click();
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("<##>_"));
        Find<QCheckBox>("CheckBoxDeleteBlank")->setChecked(true);
        // Lets layout and painting catch up with the changes before the picture is taken.
        QTest::qWait(50);
        const QPixmap picture = w.grab();
        QCOMPARE(picture.size(), w.size());
        // Three rules at once on "holiday photo 01": blanks removed, letters raised and the
        // counter 01_ put in front. The extension stays as it was.
        QCOMPARE(Cell(0, 3), QStringLiteral("01_HOLIDAYPHOTO01.jpg"));
        QCOMPARE(Cell(0, 6), QStringLiteral("1.5 KB"));
        // NORVANTA_SCREENSHOT names a file to keep the picture in (used for the documentation).
        if (const char* out = std::getenv("NORVANTA_SCREENSHOT"))
            QVERIFY(picture.save(QString::fromLocal8Bit(out)));
    }

    void textModeEditsNewNames() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        const std::string b = m_sandbox->Files.WriteFile("b.txt");
        Open({a, b});
        auto* pages = Find<QTabWidget>("PageControl1");
        // Page 6 is the text page, where the new names are edited as lines.
        pages->setCurrentIndex(6);
        auto* memo = Find<QPlainTextEdit>("Memo1");
        // The lines hold the names without their extensions. Just the first two are compared, so
        // anything after them does not matter.
        QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')).mid(0, 2),
                 QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        // Line n belongs to row n, and each row keeps its own extension.
        memo->setPlainText(QStringLiteral("first\nsecond"));
        QCOMPARE(Cell(0, 3), QStringLiteral("first.txt"));
        QCOMPARE(Cell(1, 3), QStringLiteral("second.txt"));
        // Replace over all lines, then take it back.
        Find<QComboBox>("ComboBoxTextReplace")->setEditText(QStringLiteral("s"));
        Find<QComboBox>("ComboBoxTextReplaceTo")->setEditText(QStringLiteral("S"));
        // "first" has one s, which becomes "firSt". The replacement is written back into the
        // lines, so the cell follows.
        Find<QToolButton>("SpeedButtonTextReplace")->click();
        QCOMPARE(Cell(0, 3), QStringLiteral("firSt.txt"));
        QVERIFY(Find<QToolButton>("SpeedButtonCancelReplace")->isEnabled());
        Find<QToolButton>("SpeedButtonCancelReplace")->click();
        QCOMPARE(Cell(0, 3), QStringLiteral("first.txt"));
        // On another page the computed names show again; the rename uses the hand-given ones.
        pages->setCurrentIndex(0);
        QCOMPARE(Cell(0, 3), QStringLiteral("a.txt"));
        // The page shown when the run starts does not matter: the names given by hand still win
        // over the computed ones.
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(m_sandbox->Files / "first.txt"));
        QVERIFY(fs::exists(m_sandbox->Files / "second.txt"));
    }

    void largeRunShowsProgressAndKeepsPainting() {
        for (int i = 0; i < 4000; ++i)
            m_sandbox->Files.WriteFile("many/f" + std::to_string(i) + ".txt");
        auto& w = Open({m_sandbox->Files / "many"});
        QCOMPARE(w.Model()->rowCount(), 4000);
        Find<QComboBox>("ComboBoxInsertSuffix")->setEditText(QStringLiteral("_x"));
        auto* bar = Find<QProgressBar>("ProgressBar1");
        // Adds one for each value change that arrives while the bar is visible, so changes made
        // while it is hidden do not count.
        int shownValues = 0;
        connect(bar, &QProgressBar::valueChanged, this, [&] { shownValues += bar->isVisible(); });
        // Sees events before the view does and returns false, so painting goes on as usual. Just
        // the paints that arrive while a run is on are counted.
        struct PaintCounter : QObject {
            MainWindow* Window = nullptr;
            int PaintsWhileRunning = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                PaintsWhileRunning += event->type() == QEvent::Paint && Window->RenameRunning();
                return false;
            }
        } counter;
        counter.Window = &w;
        // An item view paints on its viewport, so that is where the filter has to sit; on the view
        // itself it would miss the rows.
        w.View()->viewport()->installEventFilter(&counter);
        // Each rename is slowed down a little, as on a slow disk, so the run lasts long enough
        // for the window to paint while it goes on.
        SetBeforeRenameHookForTesting([](const std::string&, const std::string&) {
            // 200 microseconds for each of 4000 files make at least 0.8 seconds. Returning 0 lets
            // the rename go ahead.
            QThread::usleep(200);
            return 0;
        });
        Action("MenuRename")->trigger();
        SetBeforeRenameHookForTesting({});
        // The run is over when trigger() returns, so what was counted happened inside that call.
        // More than one value shows that the bar moved and did not just appear.
        QVERIFY(shownValues > 1);
        QVERIFY(counter.PaintsWhileRunning > 0);
        QVERIFY(!bar->isVisible());
        QCOMPARE(Cell(3999, 4), U("√ 成功"));
    }

    void secondStartHandsPathsOver() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        const std::string b = m_sandbox->Files.WriteFile("gui2/b.txt");
        const std::string name = m_sandbox->Files / "handoff";
        // Has to be in place before Open, where it is applied to the new window. It is cleared
        // right after, so later windows do not listen on the same name.
        MainWindow::SetHandoffSetUp([name](MainWindow& window) {
            // A child of the window, so it stops listening when the window goes.
            auto* server = new HandoffServer(&window);
            connect(server, &HandoffServer::PathsReceived, &window,
                    [&window](const std::vector<std::string>& paths) { window.AddHandoffPaths(paths); });
            // Leaves just the lambda when it fails. The failure is recorded, but the test goes on
            // from Open.
            QVERIFY(server->Listen(name));
        });
        auto& w = Open();
        MainWindow::SetHandoffSetUp({});
        // A path is not a restart; the switch is, in any case of letters.
        QVERIFY(!IsRestart({a}));
        QVERIFY(IsRestart({"/RESTART"}));
        // A relative path is the sender's: sent from another folder, it names the file there.
        const std::string cwd = WorkingFolder();
        // Stands in another folder while sending, so that "b.txt" can be found only if the sender
        // makes it absolute.
        QCOMPARE(chdir((m_sandbox->Files / "gui2").c_str()), 0);
        // Three paths are sent, but the one that names no file adds no row, which leaves two.
        const bool sent = HandOffToRunningInstance({a, "b.txt", m_sandbox->Files / "none"}, name);
        // Goes back before the result is checked. A failed check returns from the test at once and
        // would leave the later tests in a sandbox folder that no longer exists.
        QCOMPARE(chdir(cwd.c_str()), 0);
        QVERIFY(sent);
        // The paths arrive through the event loop of this same process, so the list fills up a
        // little later.
        QTRY_COMPARE(w.Model()->rowCount(), 2);
        QCOMPARE(w.Files().FileList(), (std::vector<std::string>{a, b}));
        // Nobody listens under this name, so the sender is told that the paths were not taken.
        QVERIFY(!HandOffToRunningInstance({a}, name + "-nobody"));
    }

    void invalidRegexIsShownAndRenamesNothing() {
        const std::string file = m_sandbox->Files.WriteFile("abc.txt");
        auto& w = Open({file});
        Find<QCheckBox>("CheckBoxRegex")->setChecked(true);
        Find<QRadioButton>("RadioUppercase")->click();
        auto* memo = Find<QPlainTextEdit>("MemoReplace");
        // Two brackets are opened and none is closed. The pattern is three characters long, so the
        // error is found at its end, offset 3.
        memo->setPlainText(QStringLiteral("((b"));
        QVERIFY(w.StatusText().contains(QStringLiteral("\"((b\": missing closing parenthesis at offset 3")));
        QCOMPARE(memo->toolTip(), w.StatusText());
        // The other rules still show; the broken one changes nothing.
        QCOMPARE(Cell(0, 3), QStringLiteral("ABC.txt"));
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(file));
        // An empty status means that the row was not even tried: the run stops before the first
        // file, although the upper-case rule alone could have renamed it.
        QVERIFY(Cell(0, 4).isEmpty());

        // A valid pattern has to clear both places where the error was shown.
        memo->setPlainText(QStringLiteral("(b)"));
        QVERIFY(memo->toolTip().isEmpty());
        QVERIFY(!w.StatusText().contains(QStringLiteral("offset")));
    }

    void clearListAndLabels() {
        std::vector<std::string> args;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            args.push_back(m_sandbox->Files.WriteFile(name));
        auto& w = Open(args);
        // Rows start ticked, so inverting leaves none of the three chosen.
        w.LabelSelectInvertClick();
        QCOMPARE(w.StatusText(), U("3 个，选中 0 个"));
        w.LabelSelectAllClick();
        QCOMPARE(w.StatusText(), U("3 个，选中 3 个"));
        // Choosing all also selects the rows in the view, which is separate from their ticks.
        QCOMPARE(w.View()->selectionModel()->selectedRows().size(), 3);
        Action("MenuClearFileList")->trigger();
        QCOMPARE(w.Model()->rowCount(), 0);
        QCOMPARE(w.StatusText(), U("0 个"));
    }

    // ---- The look in each shipped language ----

    // The window in a shipped language, its files copied from the source tree.
    MainWindow& OpenIn(const std::string& language, std::vector<std::string> args = {}) {
        // Both files are copied whichever language is asked for. They are the shipped texts, so
        // the layout tests below measure real captions and not made-up ones.
        for (const char* file : {"ENG.ini", "CNS.ini"})
            WriteFileText(m_sandbox->Program / ("Language/" + std::string(file)),
                          ReadFileText(std::string(NORVANTA_SOURCE_DIR) + "/Language/" + file));
        // Replaces the whole settings file. A test that needs further settings has to add them
        // after this, and they are then seen only by what reads them later.
        WriteFileText(SettingsPath(), "[Setting]\nLanguage=" + language + "\n");
        return Open(std::move(args));
    }

    void toolBarStaysPackedAtTheLeft() {
        auto& w = OpenIn("ENG");
        w.resize(1400, 900);
        // The resize has to reach the layout before positions are read.
        QCoreApplication::processEvents();
        auto* bar = Find<QWidget>("ToolBar1");
        QTRY_COMPARE(bar->width(), w.width());
        const char* names[] = {"ToolButtonAddFile", "ToolButtonAddFileFromDir", "ToolButtonImport",
                               "ToolButtonCopy",    "ToolButtonClearList",      "ToolButtonReset",
                               "ToolButtonRefresh", "ToolButtonCancelRename",   "ToolButtonRename"};
        // The first button at the left edge, the others right after it: only the separator grows.
        QVERIFY(Find<QToolButton>(names[0])->x() <= bar->contentsMargins().left() + 2);
        // right() is the last pixel inside a widget, so two buttons that touch give a gap of 1. Up
        // to 4 is let through, that is three free pixels. A failure names the button that stands
        // too far off.
        for (size_t i = 1; i < std::size(names); ++i) {
            const int gap =
                Find<QToolButton>(names[i])->x() - Find<QToolButton>(names[i - 1])->geometry().right();
            QVERIFY2(gap <= 4, names[i]);
        }
        // At 1400 pixels this means more than 466 for the separator, so the spare width went there
        // and not between the buttons.
        QVERIFY(Find<QWidget>("ToolButton1")->width() > w.width() / 3);
    }

    void statusColumnFitsEachStatus_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("succeeded");
        QTest::newRow("English") << QStringLiteral("ENG") << QString::fromUtf8("√ Succeeded");
        QTest::newRow("Chinese") << QStringLiteral("CNS") << QString::fromUtf8("√ 成功");
    }
    void statusColumnFitsEachStatus() {
        QFETCH(QString, language);
        QFETCH(QString, succeeded);
        auto& w = OpenIn(language.toStdString());
        // Looked up by kind, so the test does not depend on where the column stands.
        const int status = w.Model()->ColumnOfKind(ColumnKind::Status);
        // Measured in the view's own font, with 8 pixels added for the space around the text. Each
        // language has its own text, so a width that suits one may cut off the other.
        QVERIFY(w.View()->columnWidth(status) >= w.View()->fontMetrics().horizontalAdvance(succeeded) + 8);
    }

    // "All" and "Invert" read as two links.
    void selectLinksStandApart() {
        OpenIn("ENG");
        auto* all = Find<QLabel>("LabelSelectAll");
        auto* invert = Find<QLabel>("LabelSelectInvert");
        QCOMPARE(all->text(), QStringLiteral("All"));
        // The gap is measured against the letter M in the label's font, so it grows with the font.
        QVERIFY(invert->x() - all->geometry().right() >=
                all->fontMetrics().horizontalAdvance(QStringLiteral("M")));
    }

    void tagNoteFitsItsText_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("ENG");
        QTest::newRow("Chinese") << QStringLiteral("CNS");
    }
    void tagNoteFitsItsText() {
        QFETCH(QString, language);
        OpenIn(language.toStdString());
        Find<QTabWidget>("PageControl1")->setCurrentIndex(5);
        // The note opens when the pointer enters the label. The event is made by hand and sent
        // directly, so the test needs no real pointer and the slots have run when sendEvent
        // returns.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(Find<QLabel>("Label27"), &enter);
        auto* note = Find<QWidget>("TagNoteWindow");
        QVERIFY(note->isVisible());
        // The text label sits inside the note, so its geometry is in the note's coordinates and
        // can be compared with the note's own rectangle.
        auto* text = note->findChild<QLabel*>();
        QVERIFY(!text->text().isEmpty());
        QVERIFY(note->rect().contains(text->geometry()));
        // Every line shown whole (wrapped only when wider than half the screen).
        if (text->wordWrap())
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
        else
            QCOMPARE(text->size().expandedTo(text->sizeHint()), text->size());
        // No empty half: the note is not much larger than its text.
        QVERIFY(note->height() <= text->height() + 20);
        // At most 20 pixels more than the text in each direction, enough for a frame.
        QVERIFY(note->width() <= text->width() + 20);
    }

    // A profile written by a window in one language reads the same in a window in the other.
    void profileReadsAlikeInEitherLanguage_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        // Both directions are tried, because reading and writing could each be tied to one
        // language.
        QTest::newRow("English to Chinese") << QStringLiteral("ENG") << QStringLiteral("CNS");
        QTest::newRow("Chinese to English") << QStringLiteral("CNS") << QStringLiteral("ENG");
    }
    void profileReadsAlikeInEitherLanguage() {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        const std::string profile = m_sandbox->Files / "profile.txt";
        auto& w = OpenIn(writer.toStdString());
        // Every drop-down without a typed text at an item other than its first.
        int combos = 0;
        for (QComboBox* box : w.findChildren<QComboBox*>()) {
            // Skips boxes with typed text, boxes without a second item and boxes that are switched
            // off, as those could not take a new choice.
            if (box->isEditable() || box->count() < 2 || !box->isEnabled()) continue;
            box->setCurrentIndex(box->count() - 1);
            ++combos;
        }
        // If the loop found next to nothing to change, the comparison would say little; three
        // boxes are the least accepted.
        QVERIFY(combos >= 3);
        const RenameOptions written = w.ReadRenameOptions();
        QVERIFY(w.ExportOption(profile));
        // After this w must not be used any more. The options were copied into written before, and
        // the second window starts without the first.
        m_window.reset();

        auto& other = OpenIn(reader.toStdString());
        QVERIFY(other.ImportOption(profile));
        QVERIFY(other.ReadRenameOptions() == written);
    }

    // A run large enough to show progress: when it ends, rename or undo, the bar goes and every
    // row shows its file where it now is, size included, before any refresh.
    void runsEndWithTheirRowsShown() {
        const int files = 3000;
        for (int i = 0; i < files; ++i)
            m_sandbox->Files.WriteFile("f" + std::to_string(i) + ".txt", std::string(2048, 'x'));
        // Opened empty and filled through AddFile with the folder, which brings in its 3000 files
        // as rows.
        auto& w = Open();
        w.AddFile(m_sandbox->Files.Path());
        QCOMPARE(w.Model()->rowCount(), files);
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("new_"));
        const int size = w.Model()->ColumnOfKind(ColumnKind::Size);
        // The checks follow with no wait, so the run has to be finished, bar and rows included,
        // when this returns.
        w.MenuRenameClick();
        auto* bar = Find<QProgressBar>("ProgressBar1");
        QVERIFY(!bar->isVisible());
        QVERIFY(Cell(0, 2).startsWith(QStringLiteral("new_f")));
        // 2048 bytes make 2 KB. The size can be read only where the file now is, so a row still
        // pointing at the old path would show up here.
        QCOMPARE(Cell(0, size), QStringLiteral("2 KB"));

        MessageBox::SetNextAnswer(QMessageBox::Yes);
        w.MenuCancelRenameClick();
        // An undo goes on after the call returns, so the test waits for the old name to come back.
        QTRY_VERIFY(!Cell(0, 2).startsWith(QStringLiteral("new_")));
        QVERIFY(!bar->isVisible());
        // The name in the row has to be that of a real file, not just a text put back in the cell.
        QVERIFY(fs::exists(m_sandbox->Files / Cell(0, 2).toStdString()));
        QCOMPARE(Cell(0, size), QStringLiteral("2 KB"));
    }

    // ---- Run journals ----

    void aRunThatCannotBeRecordedRenamesNothing() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        // A file where the state folder should be: no journal can be made there.
        const std::string blocker = m_sandbox->Files.WriteFile("plain-file", "x");
        // A path that leads through a plain file cannot be made into a folder, and the system
        // answers "Not a directory". The scope has to be set up before the window opens and lasts
        // until the test ends.
        const test::StateFolderScope blocked(blocker + "/state");
        Open({a});
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
        Action("MenuRename")->trigger();
        QVERIFY2(MessageBox::LastText().startsWith(U("无法记录这次改名，没有改名任何文件：")),
                 qPrintable(MessageBox::LastText()));
        // The reason given by the system has to be part of the message, not just the fact that the
        // run was refused.
        QVERIFY2(MessageBox::LastText().contains(QStringLiteral("Not a directory")),
                 qPrintable(MessageBox::LastText()));
        // The run is refused before the first file moves, so nothing has changed and there is
        // nothing to undo.
        QVERIFY(fs::exists(a));
        QVERIFY(!fs::exists(m_sandbox->Files / "new.txt"));
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
    }

    void anInterruptedRunIsDealtWithAtStart_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names"); // where the files are afterwards
        QTest::addColumn<QString>("summary");
        // Finishing moves b to y and finds x already there: one moved, one in place.
        QTest::newRow("finish") << int(QMessageBox::Yes)
                                << QStringList{QStringLiteral("x"), QStringLiteral("y")}
                                << U("中断的改名已处理：移动 1 个，已在原位 1 个，失败 0 个");
        // Rolling back moves x to a and finds b still there, so the counts are the same although
        // the files end up elsewhere.
        QTest::newRow("roll back") << int(QMessageBox::No)
                                   << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                   << U("中断的改名已处理：移动 1 个，已在原位 1 个，失败 0 个");
        // Put off: the files stay as the cut left them, b not yet moved and x already moved, and
        // no summary is shown.
        QTest::newRow("later") << int(QMessageBox::Cancel)
                               << QStringList{QStringLiteral("b"), QStringLiteral("x")} << QString();
    }
    void anInterruptedRunIsDealtWithAtStart() {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        QFETCH(QString, summary);
        // A run of a→x, b→y cut short after its first move.
        const std::string folder = m_sandbox->Files / "cut/";
        const std::string a = m_sandbox->Files.WriteFile("cut/a");
        const std::string b = m_sandbox->Files.WriteFile("cut/b");
        std::vector<MoveStep> steps;
        for (const auto& [from, to] : {std::pair{a, folder + "x"}, std::pair{b, folder + "y"}}) {
            // The device and inode numbers are taken before anything moves, so a file can be known
            // again under either name.
            const PathStat file = StatPath(from);
            // The size of the list before the step is added serves as its number, so the steps are
            // 0 and 1.
            steps.push_back({from, to, file.Dev, file.Ino, static_cast<uint32_t>(steps.size()), 0, false});
        }
        {
            // The journal object ends with this block, before the window opens, having received a
            // plan but no word of how it went.
            Result<RunJournal> journal =
                StartRunJournal(*JournalFolder({}, true), RunKind::Rename, 0, 2, folder);
            QVERIFY(journal);
            QVERIFY(journal->WritePlan(steps));
            // Moves the first file without telling the journal, as a run cut off right after its
            // first step would leave it. That the step was done can be seen from the disk alone.
            QVERIFY(std::rename(a.c_str(), (folder + "x").c_str()) == 0);
        }

        MessageBox::SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
        const int shown = MessageBox::ShownCount();
        auto& w = Open();
        // The question comes up on its own after the start, so the test waits for it instead of
        // for a command.
        QTRY_VERIFY(MessageBox::ShownCount() > shown);
        // One box is the question. Finishing and rolling back add a second one with the summary.
        QCOMPARE(MessageBox::ShownCount(), shown + (summary.isEmpty() ? 1 : 2));
        if (!summary.isEmpty()) {
            QCOMPARE(MessageBox::LastText(), summary);
            QCOMPARE(w.StatusText(), summary);
        } else {
            // With nothing done the question is the last box, and it tells the state: b under its
            // old name, a under its new one, none in between and none lost.
            QVERIFY2(
                MessageBox::LastText().contains(U("1 个文件在原名下，1 个在新名下，0 个在中间，0 个找不到")),
                qPrintable(MessageBox::LastText()));
        }
        QStringList found;
        for (const auto& entry : fs::directory_iterator(folder))
            found << QString::fromStdString(entry.path().filename().string());
        // A directory is listed in no fixed order, and the expected names are written in sorted
        // order.
        found.sort();
        QCOMPARE(found, names);

        if (summary.isEmpty()) {
            // Left for later: nothing else moves until it is dealt with, and the rename asks again.
            Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
            // Adds a file through the list itself, so that the rename has a row to work on. Its
            // path is one of those in the unfinished run.
            w.Files().AddFileToList(m_sandbox->Files / "cut/b");
            w.Files().FinishAdding();
            MessageBox::SetNextAnswer(QMessageBox::Cancel);
            Action("MenuRename")->trigger();
            QVERIFY(MessageBox::LastText().contains(U("完成这次改名，还是撤回到改名前？")));
            // Putting it off once more also stops the new rename, so b keeps its name.
            QVERIFY(fs::exists(m_sandbox->Files / "cut/b"));
        }
    }

    void theHistoryWindowUndoesARunOfTheWindow() {
        const std::string a = m_sandbox->Files.WriteFile("h/a.txt");
        Open({a});
        // With the refresh off, no timer rebuilds the list while the history window is at work.
        WriteSettingText(SettingsPath(), "Setting", "RefreshFileList", "0");
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(m_sandbox->Files / "h/new.txt"));
        QStringList states;
        // Gets the dialog while the menu command runs, so it can be worked without a user. The
        // states are read before the undo button is clicked, as the undo may change them.
        ModalWindow::SetHook([&](QDialog& dialog) {
            auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("ListHistory"));
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                states << list->topLevelItem(i)->text(5);
            MessageBox::SetNextAnswer(QMessageBox::Yes);
            dialog.findChild<QPushButton*>(QStringLiteral("ButtonUndoRun"))->click();
            return 0;
        });
        Action("MenuHistory")->trigger();
        // The hook refers to the local list of states. It goes before the checks, since a failed
        // check returns at once and would leave it in place for other tests.
        ModalWindow::SetHook({});
        // One run, and it was finished: the history in this sandbox holds nothing from other
        // tests.
        QCOMPARE(states, QStringList{U("完成")});
        QVERIFY(fs::exists(a));
        QVERIFY(!fs::exists(m_sandbox->Files / "h/new.txt"));
        // It was the window's last run: its undo button went off as with the button itself.
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
    }

    void anUndoUnderALaterRunIsRefusedWithTheReason() {
        const std::string a = m_sandbox->Files.WriteFile("u/a.txt");
        Open({a});
        WriteSettingText(SettingsPath(), "Setting", "RefreshFileList", "0");
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
        Action("MenuRename")->trigger();
        // Another front end renames the file again.
        FileListModel other;
        // A list of its own, apart from the window's, so the window does not learn that new.txt is
        // renamed once more.
        other.AddFileToList(m_sandbox->Files / "u/new.txt");
        other.FinishAdding();
        RenameHost quiet;
        // The name function gives "later.txt" for any row; there is just one. The run goes through
        // the journal like the window's own, so it counts as a later run on the same file.
        QVERIFY(JournalledReName(
            other, [](size_t, const std::string&, bool) { return std::string("later.txt"); }, false, quiet,
            BuiltInText, {}, HistoryPlace{}));
        QVERIFY(fs::exists(m_sandbox->Files / "u/later.txt"));

        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuCancelRename")->trigger();
        // The window's undo would have to move new.txt back to a.txt, but that file is now
        // later.txt. It has to refuse with the reason and leave the file where it is.
        QTRY_VERIFY2(MessageBox::LastText().startsWith(U("无法撤销：")), qPrintable(MessageBox::LastText()));
        QVERIFY(MessageBox::LastText().contains(QStringLiteral("renamed")));
        QVERIFY(fs::exists(m_sandbox->Files / "u/later.txt"));
    }
};

// Makes a QApplication, which the widgets need, and runs the slots in the order they are declared.
// The include below brings in the moc code for the class, as it is defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
