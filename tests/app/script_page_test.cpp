// SPDX-License-Identifier: GPL-3.0-or-later
// The script page of the real main window, on the offscreen platform.
#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/pages/script_page.h"
#include "config/input_history.h"
#include "config/profile.h"
#include "config/settings_file.h"
#include "rules/script_rule.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace norvanta;

// Types scripts into the editor of the main window's script page and checks what the file list,
// the problem label and the disk show afterwards. init() makes a new sandbox before each test and
// Open() builds a window on it, so Open() has to run before Find(), Cell() or ShowScriptPage(),
// which use that window. Setting the editor's text is enough to recompute the list: the tests then
// read new names from column 3 and row messages from column 4. The last test also closes the
// window and opens another on the same sandbox, to see what was kept.
class ScriptPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::WindowSandbox> m_sandbox;
    // Declared after the sandbox, so it is also destroyed first when the members go without
    // cleanup().
    std::unique_ptr<MainWindow> m_window;

    // The arguments are file paths that become the rows, in their order. A second call builds the
    // new window before the old one is released, so a test that needs the old one gone must reset
    // m_window first.
    MainWindow& Open(std::vector<std::string> args = {}) {
        m_window = std::make_unique<MainWindow>(
            MainWindow::StartOptions{std::move(args), m_sandbox->Program.Path(), false});
        m_window->show();
        // QVERIFY fails with a bare return, which a function returning a reference cannot use; an
        // unexposed window therefore leaves a warning and the test goes on.
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }
    // Searches the whole window, including pages that are not current. A wrong name or type gives
    // null after the warning, and most callers use the result unchecked.
    template <typename T> T* Find(const char* name) const {
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!widget) qWarning("no control %s", name);
        return widget;
    }
    // Reads the model and not the view, so the list needs no repaint first. Rows and columns count
    // from 0.
    QString Cell(int row, int column) const {
        return m_window->Model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    // Controls on a page that is not current report isVisible() as false, so the visibility checks
    // need this call first.
    void ShowScriptPage() {
        auto* pages = Find<QTabWidget>("PageControl1");
        pages->setCurrentWidget(Find<QWidget>("TabSheet9"));
    }
    std::string SettingsPath() const { return m_sandbox->Program / "norvanta.ini"; }

private slots:
    void init() { m_sandbox = std::make_unique<test::WindowSandbox>(); }
    // The window was started on the sandbox's program folder, so it has to go before that folder
    // does.
    void cleanup() {
        m_window.reset();
        m_sandbox.reset();
    }

    void thePageIsShownWithACodeEditor() {
        Open();
        auto* pages = Find<QTabWidget>("PageControl1");
        const int index = pages->indexOf(Find<QWidget>("TabSheet9"));
        QVERIFY(index >= 0);
        QVERIFY(pages->isTabVisible(index));
        QCOMPARE(pages->tabText(index), U("脚本"));
        auto* memo = Find<QPlainTextEdit>("Memo2");
        // QFontInfo describes the font really matched on this machine, while QFont would just
        // repeat what was asked for.
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
        QVERIFY(!memo->tabChangesFocus());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        ShowScriptPage();
        // The numbers fill the margin left of the text.
        const int margin = memo->viewport()->geometry().left() - memo->contentsRect().left();
        QVERIFY(margin > 0);
        // The layout may settle after the page is shown, so the width is polled.
        QTRY_COMPARE(Find<QWidget>("ScriptLineNumbers")->width(), margin);
        QVERIFY(!memo->accessibleName().isEmpty());
        QVERIFY(!Find<QComboBox>("ComboBoxScriptExample")->accessibleName().isEmpty());
        QVERIFY(!Find<QLabel>("LabelScriptProblem")->accessibleName().isEmpty());
    }

    void tabIndentsEnterKeepsTheIndentCtrlTabLeaves() {
        Open();
        ShowScriptPage();
        auto* memo = Find<QPlainTextEdit>("Memo2");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        QTest::keyClicks(memo, QStringLiteral("if x then"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("y()"));
        // The second tab was not typed: Return copied it from the line above.
        QCOMPARE(memo->toPlainText(), QStringLiteral("\tif x then\n\ty()"));
        // Shift+Tab takes the indent of the line (or of every selected line) back; Tab gives it again.
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("if x then\ny()"));
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(memo->toPlainText(), QStringLiteral("\tif x then\n\ty()"));
        // Focus arrives through the event loop. Without waiting for it here, the check after
        // Ctrl+Tab could pass on an editor that had no focus to lose.
        QTRY_VERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(!memo->hasFocus());
    }

    void anExampleGoesIntoTheEditorAndRenamesTheRows() {
        auto& w = Open({m_sandbox->Files.WriteFile("IMG_7.jpg"), m_sandbox->Files.WriteFile("a12b3.txt")});
        ShowScriptPage();
        auto* examples = Find<QComboBox>("ComboBoxScriptExample");
        // Entry 0 is no example, so example n sits at entry n + 1.
        QCOMPARE(examples->count(), 1 + static_cast<int>(ScriptExamples().size()));
        QCOMPARE(examples->itemText(1), U("第一个数字补零到三位"));
        // Qt sends activated() for a user's choice and not for setCurrentIndex(), so the signal is
        // emitted by hand.
        emit examples->activated(1);
        QCOMPARE(examples->currentIndex(), 0);
        QCOMPARE(ToStd(Find<QPlainTextEdit>("Memo2")->toPlainText()),
                 std::string(ScriptExamples()[0].Script));
        QCOMPARE(w.ReadRenameOptions().Script, std::string(ScriptExamples()[0].Script));
        QCOMPARE(Cell(0, 3), QStringLiteral("IMG_007.jpg"));
        // The first number alone is padded: 12 becomes 012 and the 3 stays.
        QCOMPARE(Cell(1, 3), QStringLiteral("a012b3.txt"));
        QVERIFY(Find<QLabel>("LabelScriptProblem")->text().isEmpty());
        // The insertion is one edit: undo brings the empty editor back.
        Find<QPlainTextEdit>("Memo2")->undo();
        QCOMPARE(Find<QPlainTextEdit>("Memo2")->toPlainText(), QString());
        QCOMPARE(Cell(0, 3), QStringLiteral("IMG_7.jpg"));
    }

    void aCompileErrorShowsWithItsLine() {
        Open({m_sandbox->Files.WriteFile("a.txt")});
        ShowScriptPage();
        Find<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral("local x = 1\nreturn x +"));
        auto* problem = Find<QLabel>("LabelScriptProblem");
        QVERIFY(problem->isVisible());
        QVERIFY2(problem->text().startsWith(U("第 2 行：")), qPrintable(problem->text()));
        // The find box is the replace page's: it is not blamed.
        QVERIFY(Find<QPlainTextEdit>("MemoReplace")->toolTip().isEmpty());
        Find<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral("return row.name"));
        QVERIFY(!problem->isVisible());
    }

    void theFirstFailingRowIsNamedUnderTheEditor() {
        Open({m_sandbox->Files.WriteFile("a.txt"), m_sandbox->Files.WriteFile("b.txt")});
        ShowScriptPage();
        Find<QPlainTextEdit>("Memo2")->setPlainText(
            QStringLiteral("if row.base == 'b' then\n  error('no b')\nend\nreturn row.name:upper()"));
        QCOMPARE(Cell(0, 3), QStringLiteral("A.TXT"));
        // The failing row keeps its name; the plan marks it and the page says why.
        QCOMPARE(Cell(1, 3), QStringLiteral("b.txt"));
        auto* problem = Find<QLabel>("LabelScriptProblem");
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->text(), U("第 2 个文件 b.txt：脚本第 2 行出错：no b"));
        QTRY_VERIFY(Cell(1, 4).contains(U("脚本第 2 行出错：no b")));
        QVERIFY(Find<QLabel>("LabelConflicts")->isVisible());
    }

    void anEndlessScriptLeavesTheWindowWorking() {
        Open({m_sandbox->Files.WriteFile("a.txt"), m_sandbox->Files.WriteFile("b.txt")});
        ShowScriptPage();
        // row.index counts from 1, so the loop catches model row 0. It is stopped for that row
        // alone, and the next one still gets 'ok' .. 2 .. '.txt'.
        Find<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral(
            "if row.index == 1 then while true do end end\nreturn 'ok' .. row.index .. row.ext"));
        QCOMPARE(Cell(0, 3), QStringLiteral("a.txt"));
        QCOMPARE(Cell(1, 3), QStringLiteral("ok2.txt"));
        QTRY_VERIFY(Find<QLabel>("LabelScriptProblem")->text().contains(U("脚本已停止：运行时间太长")));
    }

    void theRunRenamesTheScriptsNamesAndFailsItsRows() {
        auto& w = Open({m_sandbox->Files.WriteFile("a.txt", "a"), m_sandbox->Files.WriteFile("b.txt", "b")});
        WriteSettingText(SettingsPath(), "Setting", "AskOnConflicts", "0");
        // A number is refused as a name even though it could be turned into text, so b.txt stays
        // while a.txt is renamed.
        Find<QPlainTextEdit>("Memo2")->setPlainText(
            QStringLiteral("if row.base == 'b' then return 42 end\nreturn 'x_' .. row.name"));
        w.MenuRenameClick();
        QVERIFY(std::filesystem::exists(m_sandbox->Files / "x_a.txt"));
        QVERIFY(std::filesystem::exists(m_sandbox->Files / "b.txt"));
        QVERIFY2(Cell(1, 4).contains(U("脚本返回了 number，不是文件名")), qPrintable(Cell(1, 4)));
    }

    void theScriptTravelsWithProfilesAndTheHistory() {
        const std::string script = "-- bars | and \\n stay\nreturn row.name";
        const std::string profile = m_sandbox->Files / "p.txt";
        {
            auto& w = Open();
            Find<QPlainTextEdit>("Memo2")->setPlainText(ToQ(script));
            QVERIFY(w.ExportOption(profile));
            Find<QPlainTextEdit>("Memo2")->clear();
            QVERIFY(w.ImportOption(profile));
            // The backslash and n typed in the comment come back from the profile as a real line
            // break; the bar comes back unchanged.
            QCOMPARE(ToStd(Find<QPlainTextEdit>("Memo2")->toPlainText()),
                     "-- bars | and \n stay\nreturn row.name");
            // The import changed the text, so the script is set again before closing. No rename
            // runs here: the editor's content alone reaches the history.
            Find<QPlainTextEdit>("Memo2")->setPlainText(ToQ(script));
            w.close();
            m_window.reset();
        }
        // The history keeps the script byte for byte, and offers it after the examples.
        const std::vector<std::string> history = LoadScriptHistory(SettingsFile(SettingsPath()));
        QVERIFY(!history.empty());
        QCOMPARE(history.front(), script);
        Open();
        auto* examples = Find<QComboBox>("ComboBoxScriptExample");
        const int recent = examples->count() - 1;
        // The examples fill entries 1 to size(), so a last index above size() belongs to the
        // history.
        QVERIFY(recent > static_cast<int>(ScriptExamples().size()));
        QVERIFY2(examples->itemText(recent).contains(QStringLiteral("-- bars | and")),
                 qPrintable(examples->itemText(recent)));
        emit examples->activated(recent);
        QCOMPARE(ToStd(Find<QPlainTextEdit>("Memo2")->toPlainText()), script);
    }
};

QTEST_MAIN(ScriptPageTest)
#include "script_page_test.moc"
