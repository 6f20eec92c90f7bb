// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's file list: adding, clearing, columns, cell hints and paths handed over.
#include "app/dialogs.h"
#include "app/handoff.h"
#include "app/list_view.h"
#include "app/main_window_fixture.h"
#include "base/path_text.h"
#include "config/settings_file.h"
#include "widgets/qt_text.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <set>
#include <unistd.h>

using namespace norvanta;
namespace fs = std::filesystem;

// Exercises the main window's file list from outside: files are written into a sandbox, a window
// is opened on them, and results are read back from model cells, the status text, the settings
// file and the disk. QTest calls init() before and cleanup() after each test function and data
// row, so the fixture's set-up and clearing away surround them. Cells are addressed by number,
// such as 2 for the present name and 3 for the new one; optional columns start at 8 and shift with
// the ones switched on.
class MainWindowListTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void startsWithCommandLinePaths() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt", "x");
        const std::string b = m_sandbox->Files.WriteFile("sub/b.txt", "yy");
        // Four arguments give two rows: the file itself and the folder's one file. The switch and
        // the path that does not exist add nothing.
        auto& w = Open({a, m_sandbox->Files / "sub", "/restart", m_sandbox->Files / "missing.txt"});
        // Parented to the window, the tester lives as long as it does and reports inconsistencies
        // in the model as test failures.
        new QAbstractItemModelTester(w.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest, &w);
        QCOMPARE(w.Model()->rowCount(), 2);
        QCOMPARE(Cell(0, 2), QStringLiteral("a.txt"));
        QCOMPARE(Cell(1, 2), QStringLiteral("b.txt"));
        QCOMPARE(Cell(1, 7), QString::fromStdString(b));
        QCOMPARE(Cell(1, 6), QStringLiteral("2 B"));
        QCOMPARE(w.Model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(w.StatusText(), U("2 个"));
        QVERIFY(!w.Model()->index(0, 1).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void clearListAndLabels() {
        std::vector<std::string> args;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            args.push_back(m_sandbox->Files.WriteFile(name));
        auto& w = Open(args);
        // Rows start checked, so inverting leaves 0 of 3; the selected count follows the check
        // marks, not the highlighted rows.
        w.LabelSelectInvertClick();
        QCOMPARE(w.StatusText(), U("3 个，选中 0 个"));
        w.LabelSelectAllClick();
        QCOMPARE(w.StatusText(), U("3 个，选中 3 个"));
        QCOMPARE(w.View()->selectionModel()->selectedRows().size(), 3);
        Action("MenuClearFileList")->trigger();
        QCOMPARE(w.Model()->rowCount(), 0);
        QCOMPARE(w.StatusText(), U("0 个"));
    }

    void columnMenuAddsOptionalColumnsInOrder() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        auto& w = Open({a});
        QMenu menu;
        menu.addAction(QStringLiteral("auto"));
        QAction* create = menu.addAction(U("创建时间"));
        QAction* modify = menu.addAction(U("修改时间"));
        QAction* folder = menu.addAction(U("文件夹"));
        for (QAction* action : menu.actions())
            action->setCheckable(true);
        // The folder is clicked before the modified time, yet ends up after it: optional columns
        // keep a set order whatever the order of clicks. With 8 fixed columns and these two the
        // count is 10.
        w.MenuItemClick(folder);
        w.MenuItemClick(modify);
        QCOMPARE(w.Model()->columnCount(), 10);
        QCOMPARE(w.Model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), U("修改时间"));
        QCOMPARE(w.Model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), U("文件夹"));
        QCOMPARE(Cell(0, 9), QString::fromStdString(m_sandbox->Files.Path()));
        QVERIFY(ReadFileText(SettingsPath()).find("ShowDirectory=1") != std::string::npos);
        // The creation time goes in at 8 and pushes the other two to 9 and 10. The second click on
        // the modified time takes that column out, so the folder moves back to 9.
        w.MenuItemClick(create);
        QCOMPARE(w.Model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), U("创建时间"));
        w.MenuItemClick(modify);
        QCOMPARE(w.Model()->columnCount(), 10);
        QCOMPARE(w.Model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), U("文件夹"));
        w.AdjustColumnWidth();
        QVERIFY(w.View()->columnWidth(2) >= 10);
    }

    void cellHintsOnlyForCutOffCells() {
        const std::string longName = std::string(120, 'n') + ".txt";
        const std::string a = m_sandbox->Files.WriteFile(longName);
        const std::string b = m_sandbox->Files.WriteFile("b.txt");
        auto& w = Open({a, b});
        ListView* view = w.View();
        const QRect longCell = view->visualRect(w.Model()->index(0, 2));
        const QRect shortCell = view->visualRect(w.Model()->index(1, 2));
        QCOMPARE(view->CellHintAt(longCell.center()), QString::fromStdString(longName));
        QCOMPARE(view->CellHintAt(shortCell.center()), QString());
    }

    void secondStartHandsPathsOver() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        const std::string b = m_sandbox->Files.WriteFile("gui2/b.txt");
        const std::string name = m_sandbox->Files / "handoff";
        // The hook has to be set before Open(), since the window gets its server while it is being
        // opened. The server is the window's child and goes with it.
        MainWindow::SetHandoffSetUp([name](MainWindow& window) {
            auto* server = new HandoffServer(&window);
            connect(server, &HandoffServer::PathsReceived, &window,
                    [&window](const std::vector<std::string>& paths) { window.AddHandoffPaths(paths); });
            QVERIFY(server->Listen(name));
        });
        auto& w = Open();
        MainWindow::SetHandoffSetUp({});
        QVERIFY(!IsRestart({a}));
        QVERIFY(IsRestart({"/RESTART"}));
        // A relative path is the sender's: sent from another folder, it names the file there.
        const std::string cwd = WorkingFolder();
        // "b.txt" is in gui2, so it gives the second expected path only if it is resolved against
        // the sender's folder. The old folder is restored before the result is checked, because a
        // failed QVERIFY returns from the test and would leave the process there.
        QCOMPARE(chdir((m_sandbox->Files / "gui2").c_str()), 0);
        const bool sent = HandOffToRunningInstance({a, "b.txt", m_sandbox->Files / "none"}, name);
        QCOMPARE(chdir(cwd.c_str()), 0);
        QVERIFY(sent);
        // Paths arrive through the event loop, hence the wait. Of the three sent, the missing one
        // adds no row.
        QTRY_COMPARE(w.Model()->rowCount(), 2);
        QCOMPARE(w.Files().FileList(), (std::vector<std::string>{a, b}));
        QVERIFY(!HandOffToRunningInstance({a}, name + "-nobody"));
    }

    // Holiday photos numbered per day taken, days in order: the date-taken column switched on
    // from the header's menu, a sort by it (read in the background), the counter per name.
    void photosNumberedPerDayTaken_data() {
        QTest::addColumn<int>("readAtOnce");
        QTest::newRow("read at once") << 100;
        QTest::newRow("read in the background") << 0;
    }

    void photosNumberedPerDayTaken() {
        QFETCH(int, readAtOnce);
        const std::string data = std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/";
        // Each fixture is copied under a new name; dated.png is used twice, so two photos share a
        // date taken to the second and the counter has something to count.
        const std::pair<const char*, const char*> photos[] = {
            {"dated.tif", "IMG_0001.tif"},        // 2024-07-03
            {"dated.png", "IMG_0002.png"},        // 2024-07-02 18:00:05
            {"camera.jpeg", "PXL_20240703.jpeg"}, // 2024-07-01 09:15:30
            {"dated.png", "Screenshot.png"},      // 2024-07-02 18:00:05
        };
        fs::create_directories(m_sandbox->Files / "holiday");
        for (const auto& [fixture, name] : photos)
            fs::copy_file(data + fixture, m_sandbox->Files / (std::string("holiday/") + name));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(m_sandbox->Program / "state"));
        auto& w = Open({m_sandbox->Files / "holiday"});
        w.SetMetadataReadAtOnce(static_cast<size_t>(readAtOnce));
        QCOMPARE(w.Model()->rowCount(), 4);

        auto* header = w.View()->horizontalHeader();
        QMenu* menu = nullptr;
        // Queued first because the popup runs its own event loop and ListView1ContextPopup()
        // returns only once the menu is closed; the timer fires inside that loop, triggers the
        // entry and closes the menu.
        QTimer::singleShot(0, [&menu] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->text() == U("拍摄日期")) action->trigger();
            menu->close();
        });
        w.ListView1ContextPopup(header->geometry().center());
        const int column = w.Model()->ColumnOfKind(ColumnKind::DateTaken);
        QVERIFY(column >= 0);
        QCOMPARE(ReadFileText(SettingsPath()).find("ShowDateTaken=1") != std::string::npos, true);
        // Read on a worker: the cell waits, then shows the date.
        QTRY_COMPARE(Cell(0, column), QStringLiteral("2024-07-03 07:45:00"));

        // Sorted oldest first: July 1 at row 0, the two July 2 pictures at rows 1 and 2, July 3 at
        // row 3. The rows are compared only after the reading is over, as the order depends on the
        // dates.
        w.ListView1ColumnClick(column);
        QTRY_VERIFY(!w.MetadataReading());
        QCOMPARE(Cell(0, 2), QStringLiteral("PXL_20240703.jpeg"));
        QCOMPARE(Cell(3, 2), QStringLiteral("IMG_0001.tif"));
        QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisible());

        Find<QComboBox>("ComboBoxTemplateAdd")->setEditText(QStringLiteral("<pdate>_<###>"));
        // With the restart, row 2 is the second name of 2024-07-02 and gets 002; one running count
        // over the list would give it 003.
        Find<QCheckBox>("CheckBoxRestartCounter")->setChecked(true);
        QCOMPARE(Cell(2, 3), QStringLiteral("2024-07-02_002.png"));
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuRename")->trigger();
        // A set, since directory_iterator returns entries in no fixed order.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_sandbox->Files / "holiday"))
            names.insert(entry.path().filename().string());
        QCOMPARE(names, (std::set<std::string>{"2024-07-01_001.jpeg", "2024-07-02_001.png",
                                               "2024-07-02_002.png", "2024-07-03_001.tif"}));
        qunsetenv("XDG_STATE_HOME");
    }
};

QTEST_MAIN(MainWindowListTest)
#include "main_window_list_test.moc"
