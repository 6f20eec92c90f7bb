// SPDX-License-Identifier: GPL-3.0-or-later
// Renames and undos from the main window, with their progress and results.
#include "app/dialogs.h"
#include "app/main_window_fixture.h"
#include "base/atomic_file.h"
#include "config/settings_file.h"
#include "platform/file_system.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

using namespace norvanta;
namespace fs = std::filesystem;

class MainWindowRenameTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Every rename saves its options as the last-used ones; when that cannot be written, one box
    // says so, not one per rename, and the renames themselves go on.
    void lastOptionsThatCannotBeSavedAreReportedOnce() {
        m_sandbox->Files.WriteFile("once/a.txt", "1");
        m_sandbox->Files.WriteFile("once/b.txt", "2");
        auto& w = Open({m_sandbox->Files / "once/a.txt", m_sandbox->Files / "once/b.txt"});
        const int boxes = MessageBox::ShownCount();
        SetAtomicWriteFaultForTesting(AtomicWriteFault::Write);
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("x_"));
        Action("MenuRename")->trigger();
        QCOMPARE(MessageBox::ShownCount(), boxes + 1);
        QVERIFY(fs::exists(m_sandbox->Files / "once/x_a.txt"));
        // The list is rebuilt from the new names when the timer fires.
        w.Timer1()->stop();
        QMetaObject::invokeMethod(w.Timer1(), "timeout", Qt::DirectConnection);
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("y_"));
        Action("MenuRename")->trigger();
        SetAtomicWriteFaultForTesting(AtomicWriteFault::None);
        QVERIFY(fs::exists(m_sandbox->Files / "once/y_x_a.txt"));
        QCOMPARE(MessageBox::ShownCount(), boxes + 1);
    }

    void fullSessionRenameUndoRedo() {
        m_sandbox->Files.WriteFile("in/one.txt", "1");
        m_sandbox->Files.WriteFile("in/two.txt", "22");
        auto& w = Open();
        FileDialog::SetNextFileNames({QString::fromStdString(m_sandbox->Files / "in")});
        Action("MenuAddFileFromDir")->trigger();
        QCOMPARE(w.Model()->rowCount(), 2);
        Find<QRadioButton>("RadioUppercase")->click();
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("<#>-"));
        const QString first = Cell(0, 3);
        const QString second = Cell(1, 3);
        QVERIFY(first.startsWith(QStringLiteral("1-")));
        Action("MenuRename")->trigger();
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
        QCOMPARE(w.Timer1()->interval(), 3000);
        // The refresh brings the new names as rows.
        w.Timer1()->stop();
        QMetaObject::invokeMethod(w.Timer1(), "timeout", Qt::DirectConnection);
        QCOMPARE(Cell(0, 2), first);

        // Undo: "No" changes nothing, "Yes" renames back after the event.
        MessageBox::SetNextAnswer(QMessageBox::No);
        Action("MenuCancelRename")->trigger();
        QTest::qWait(20);
        QVERIFY(fs::exists(m_sandbox->Files / ("in/" + first.toStdString())));
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Find<QToolButton>("ToolButtonCancelRename")->click();
        QCOMPARE(MessageBox::LastText(), U("确定要撤销改名吗？"));
        QTRY_VERIFY(fs::exists(m_sandbox->Files / "in/one.txt"));
        QVERIFY(fs::exists(m_sandbox->Files / "in/two.txt"));
        QCOMPARE(w.StatusText(), U("撤销成功"));
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        QCOMPARE(w.Timer1()->interval(), 2000);
        // Redo through the menu.
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuCancelRename")->trigger();
        QTRY_VERIFY(fs::exists(m_sandbox->Files / ("in/" + first.toStdString())));
        QVERIFY(!fs::exists(m_sandbox->Files / "in/one.txt"));
    }

    void renameShowsFailuresRed() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        const std::string b = m_sandbox->Files.WriteFile("b.txt");
        auto& w = Open({a, b});
        WriteSettingText(SettingsPath(), "Setting", "RefreshFileList", "0");
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("same"));
        fs::remove(b);
        // The missing file would fail: the run asks first, and a "no" shows that row.
        MessageBox::SetNextAnswer(QMessageBox::No);
        Action("MenuRename")->trigger();
        QCOMPARE(MessageBox::LastText(), U("1 行无法改名。是否改名其余的行？"));
        QVERIFY(fs::exists(a));
        QCOMPARE(w.View()->selectionModel()->selectedRows().value(0).row(), 1);
        // Told never to ask, the run renames the others at once.
        WriteSettingText(SettingsPath(), "Setting", "AskOnConflicts", "0");
        const int shown = MessageBox::ShownCount();
        Action("MenuRename")->trigger();
        QCOMPARE(MessageBox::ShownCount(), shown);
        QCOMPARE(Cell(0, 4), U("√ 成功"));
        QCOMPARE(Cell(1, 4), U("x 不存在"));
        QCOMPARE(CellColor(1, 4).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!w.Timer1()->isActive());
    }

    // A run large enough to show progress: when it ends, rename or undo, the bar goes and every
    // row shows its file where it now is, size included, before any refresh.
    void runsEndWithTheirRowsShown() {
        const int files = 3000;
        for (int i = 0; i < files; ++i)
            m_sandbox->Files.WriteFile("f" + std::to_string(i) + ".txt", std::string(2048, 'x'));
        auto& w = Open();
        w.AddFile(m_sandbox->Files.Path());
        QCOMPARE(w.Model()->rowCount(), files);
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("new_"));
        const int size = w.Model()->ColumnOfKind(ColumnKind::Size);
        w.MenuRenameClick();
        // A run this long goes on while the window answers.
        QTRY_VERIFY(!w.RenameRunning());
        auto* bar = Find<QProgressBar>("ProgressBar1");
        QVERIFY(!bar->isVisible());
        QVERIFY(Cell(0, 2).startsWith(QStringLiteral("new_f")));
        QCOMPARE(Cell(0, size), QStringLiteral("2 KB"));

        MessageBox::SetNextAnswer(QMessageBox::Yes);
        w.MenuCancelRenameClick();
        QTRY_VERIFY(!Cell(0, 2).startsWith(QStringLiteral("new_")));
        QVERIFY(!bar->isVisible());
        QVERIFY(fs::exists(m_sandbox->Files / Cell(0, 2).toStdString()));
        QCOMPARE(Cell(0, size), QStringLiteral("2 KB"));
    }

    void largeRunShowsProgressAndKeepsPainting() {
        for (int i = 0; i < 4000; ++i)
            m_sandbox->Files.WriteFile("many/f" + std::to_string(i) + ".txt");
        auto& w = Open({m_sandbox->Files / "many"});
        QCOMPARE(w.Model()->rowCount(), 4000);
        Find<QComboBox>("ComboBoxInsertSuffix")->setEditText(QStringLiteral("_x"));
        auto* bar = Find<QProgressBar>("ProgressBar1");
        int shownValues = 0;
        connect(bar, &QProgressBar::valueChanged, this, [&] { shownValues += bar->isVisible(); });
        struct PaintCounter : QObject {
            MainWindow* Window = nullptr;
            int PaintsWhileRunning = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                PaintsWhileRunning += event->type() == QEvent::Paint && Window->RenameRunning();
                return false;
            }
        } counter;
        counter.Window = &w;
        w.View()->viewport()->installEventFilter(&counter);
        // Each rename is slowed down a little, as on a slow disk, so the run lasts long enough
        // for the window to paint while it goes on.
        SetBeforeRenameHookForTesting([](const std::string&, const std::string&) {
            QThread::usleep(200);
            return 0;
        });
        Action("MenuRename")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 30000);
        SetBeforeRenameHookForTesting({});
        QVERIFY(shownValues > 1);
        QVERIFY(counter.PaintsWhileRunning > 0);
        QVERIFY(!bar->isVisible());
        QCOMPARE(Cell(3999, 4), U("√ 成功"));
    }
};

QTEST_MAIN(MainWindowRenameTest)
#include "main_window_rename_test.moc"
