// SPDX-License-Identifier: GPL-3.0-or-later
// A long rename in the window: the window answers while files move, the run stops between two
// moves when asked (and when the window closes), and undo takes back exactly what was done.
#include "app/dialogs.h"
#include "app/main_window_fixture.h"
#include "journal/run_history.h"
#include "platform/file_system.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// A disk the test slows down: the moves of a run wait at one of them until the test lets them go
// on. The wait is bounded, so a window that never answers fails its test instead of hanging it.
class MoveGate {
public:
    explicit MoveGate(int holdAt) : m_holdAt(holdAt) {
        SetBeforeRenameHookForTesting([this](const std::string&, const std::string&) { return Pass(); });
    }
    ~MoveGate() {
        Release();
        SetBeforeRenameHookForTesting({});
    }
    MoveGate(const MoveGate&) = delete;
    MoveGate& operator=(const MoveGate&) = delete;

    // The run is waiting at the gate.
    bool Held() {
        std::lock_guard lock(m_mutex);
        return m_held && !m_released;
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    int Pass() {
        std::unique_lock lock(m_mutex);
        if (m_calls++ != m_holdAt) return 0;
        m_held = true;
        m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
        return 0;
    }

    const int m_holdAt;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_calls = 0;
    bool m_held = false;
    bool m_released = false;
};

constexpr int kFiles = 3000; // above the rows a click waits for

} // namespace

class MainWindowRunTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // While the files move the window handles events: a timer fires, a menu opens, moved rows
    // show as renamed; what would change the list or the options is disabled until the end.
    void theWindowAnswersWhileFilesMove() {
        auto& w = OpenWithFiles();
        MoveGate gate(1000);
        int ticks = 0;
        int ticksWhileRunning = 0;
        QTimer tick;
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            ticksWhileRunning += w.RenameRunning();
        });
        tick.start();
        Action("MenuRename")->trigger();
        QTRY_VERIFY(gate.Held());
        const int ticksAtGate = ticks;
        QTRY_VERIFY(ticks >= ticksAtGate + 3);
        QVERIFY(w.RenameRunning());

        auto* cancel = Find<QToolButton>("ButtonCancelRun");
        QVERIFY(cancel->isVisible());
        QVERIFY(cancel->isEnabled());
        QCOMPARE(cancel->text(), U("停止"));
        QVERIFY(Find<QProgressBar>("ProgressBar1")->isVisible());
        QVERIFY(!Find<QComboBox>("ComboBoxInsertPrefix")->isEnabled());
        for (const char* name : {"MenuRename", "MenuCancelRename", "MenuClearFileList", "MenuAddFile",
                                 "MenuReset", "MenuSet", "MenuHistory", "MenuRestart"})
            QVERIFY2(!Action(name)->isEnabled(), name);
        QVERIFY(Action("MenuAbout")->isEnabled());
        QVERIFY(Action("MenuItemToClipboard")->isEnabled());
        auto* help = Find<QMenu>("MenuItem11");
        help->popup(w.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(help->isVisible());
        help->hide();
        // The rows moved so far show it; the rest wait.
        QTRY_COMPARE(Cell(0, 4), U("√ 成功"));
        QCOMPARE(Cell(kFiles - 1, 4), QString());
        // A key that would remove rows does nothing now.
        w.View()->setFocus();
        w.View()->selectRow(0);
        QTest::keyClick(w.View(), Qt::Key_Delete);
        QCOMPARE(w.Model()->rowCount(), kFiles);
        // Menus and buttons are out of reach, and so are their shortcuts.
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(w.Model()->rowCount(), kFiles);

        gate.Release();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 60000);
        tick.stop();
        QVERIFY(ticksWhileRunning >= 3);
        QCOMPARE(RenamedFiles(), kFiles);
        QCOMPARE(w.StatusText(), U("改名完成: 成功 3000 个, 失败 0 个, 未改变 0 个"));
        QVERIFY(!cancel->isVisible());
        QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisible());
        QVERIFY(Find<QComboBox>("ComboBoxInsertPrefix")->isEnabled());
        for (const char* name : {"MenuRename", "MenuClearFileList", "MenuAddFile", "MenuSet", "MenuHistory"})
            QVERIFY2(Action(name)->isEnabled(), name);
        QVERIFY(Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
    }

    // Cancel stops the run after the move under way: the rows not reached keep their names and
    // say so, the journal records a stopped run, and undo brings back exactly the files moved.
    void cancelStopsBetweenMovesAndUndoTakesBackWhatWasDone() {
        auto& w = OpenWithFiles();
        {
            MoveGate gate(100);
            Action("MenuRename")->trigger();
            QTRY_VERIFY(gate.Held());
            Find<QToolButton>("ButtonCancelRun")->click();
            QCOMPARE(w.StatusText(), U("正在停止：当前这一步完成后停下…"));
            QVERIFY(!Find<QToolButton>("ButtonCancelRun")->isEnabled());
            gate.Release();
            QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 60000);
        }
        // The move held at the gate was under way: it and the hundred before it happened.
        QCOMPARE(RenamedFiles(), 101);
        QCOMPARE(w.StatusText(), U("改名已停止: 成功 101 个, 失败 0 个, 未改变 2899 个"));
        QCOMPARE(Cell(100, 4), U("√ 成功"));
        QCOMPARE(Cell(101, 4), U("- 无改变: 改名在这一行之前被停止"));
        QCOMPARE(Cell(kFiles - 1, 4), U("- 无改变: 改名在这一行之前被停止"));

        const std::vector<RunRecord> runs = Journals();
        QCOMPARE(runs.size(), size_t(1));
        QVERIFY(runs[0].Complete);
        QCOMPARE(runs[0].End, RunEnd::Stopped);
        QCOMPARE(runs[0].StepCount, uint64_t(kFiles));
        QCOMPARE(runs[0].NotDone.size(), size_t(kFiles - 101));
        QCOMPARE(RunHistory(*JournalFolder({}, false)).back().Status, RunState::Stopped);

        QVERIFY(Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuCancelRename")->trigger();
        QTRY_COMPARE(w.StatusText(), U("撤销成功"));
        QCOMPARE(RenamedFiles(), 0);
        QCOMPARE(OriginalFiles(), kFiles);
        const std::vector<RunRecord> after = Journals();
        QCOMPARE(after.size(), size_t(2));
        QCOMPARE(after[1].Header.Kind, RunKind::Undo);
        QCOMPARE(after[1].StepCount, uint64_t(101));
        QVERIFY(after[1].NotDone.empty());
    }

    // Closing while files move asks; "no" lets the run go on, "yes" stops it between two moves and
    // closes the window once it has stopped, with its journal ended and every move undoable.
    void closingDuringARunStopsItFirst() {
        auto& w = OpenWithFiles();
        {
            MoveGate gate(50);
            Action("MenuRename")->trigger();
            QTRY_VERIFY(gate.Held());
            MessageBox::SetNextAnswer(QMessageBox::No);
            QVERIFY(!w.close());
            QCOMPARE(MessageBox::LastText(),
                     U("改名正在进行。要在当前这一步之后停止它并关闭窗口吗？已改的文件可以撤销。"));
            QVERIFY(w.isVisible());
            QVERIFY(Find<QToolButton>("ButtonCancelRun")->isEnabled());
            MessageBox::SetNextAnswer(QMessageBox::Yes);
            QVERIFY(!w.close());
            QVERIFY(w.isVisible());
            QVERIFY(w.RenameRunning());
            // Asked once: a second close waits for the stop without asking again.
            const int shown = MessageBox::ShownCount();
            QVERIFY(!w.close());
            QCOMPARE(MessageBox::ShownCount(), shown);
            gate.Release();
            QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 60000);
        }
        QVERIFY(!w.RenameRunning());
        QCOMPARE(RenamedFiles(), 51);
        const std::vector<RunRecord> runs = Journals();
        QCOMPARE(runs.size(), size_t(1));
        QVERIFY(runs[0].Complete);
        QCOMPARE(runs[0].End, RunEnd::Stopped);
        const Result<ReplayReport> undo = UndoHistoryRun(HistoryPlace{}, runs[0].Id);
        QVERIFY(undo);
        QCOMPARE(undo->Moved, size_t(51));
        QCOMPARE(OriginalFiles(), kFiles);
    }

    // A window destroyed while files move (the program ending) stops the run and waits for it:
    // the journal is never left without its end, and undo finds every file.
    void aWindowDestroyedDuringARunEndsItsJournal() {
        OpenWithFiles();
        {
            MoveGate gate(20);
            Action("MenuRename")->trigger();
            QTRY_VERIFY(gate.Held());
            gate.Release();
            m_window.reset();
        }
        const std::vector<RunRecord> runs = Journals();
        QCOMPARE(runs.size(), size_t(1));
        QVERIFY(runs[0].Complete);
        QVERIFY(runs[0].End == RunEnd::Stopped || runs[0].End == RunEnd::Done);
        QCOMPARE(OriginalFiles() + RenamedFiles(), kFiles);
        QVERIFY(UndoHistoryRun(HistoryPlace{}, runs[0].Id));
        QCOMPARE(OriginalFiles(), kFiles);
    }

    // A long undo moves its files away from the window's thread too; it has no stop of its own.
    void aLongUndoGoesOnWhileTheWindowAnswers() {
        auto& w = OpenWithFiles();
        Action("MenuRename")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 60000);
        QCOMPARE(RenamedFiles(), kFiles);
        MoveGate gate(100);
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuCancelRename")->trigger();
        QTRY_VERIFY(gate.Held());
        QVERIFY(w.RenameRunning());
        QVERIFY(Find<QProgressBar>("ProgressBar1")->isVisible());
        QVERIFY(!Find<QToolButton>("ButtonCancelRun")->isVisible());
        QVERIFY(!Action("MenuRename")->isEnabled());
        QVERIFY(!Find<QComboBox>("ComboBoxInsertPrefix")->isEnabled());
        gate.Release();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 60000);
        QCOMPARE(w.StatusText(), U("撤销成功"));
        QCOMPARE(OriginalFiles(), kFiles);
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
        QVERIFY(Action("MenuRename")->isEnabled());
    }

    // A long run that would fail on some rows asks about them once its own plan is made, with
    // the window going on; "no" renames nothing, leaves no journal and shows the first of them.
    void theQuestionAboutFailingRowsComesFromTheRunsPlan_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void theQuestionAboutFailingRowsComesFromTheRunsPlan() {
        QFETCH(bool, yes);
        auto& w = OpenWithFiles();
        // Gone after it was listed: the run's plan finds it missing.
        fs::remove(m_sandbox->Files / "run/f2000.txt");
        int row = 0;
        while (row < kFiles && Cell(row, 2) != QStringLiteral("f2000.txt"))
            ++row;
        MessageBox::SetNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        Action("MenuRename")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 60000);
        QCOMPARE(MessageBox::LastText(), U("1 行无法改名。是否改名其余的行？"));
        QCOMPARE(RenamedFiles(), yes ? kFiles - 1 : 0);
        QCOMPARE(Journals().size(), size_t(yes ? 1 : 0));
        if (yes) {
            QCOMPARE(Cell(row, 4), U("x 不存在"));
            return;
        }
        QCOMPARE(w.View()->selectionModel()->selectedRows().value(0).row(), row);
        QCOMPARE(w.ConflictCount(), size_t(1));
        QVERIFY(Find<QComboBox>("ComboBoxInsertPrefix")->isEnabled());
    }

private:
    MainWindow& OpenWithFiles() {
        for (int i = 0; i < kFiles; ++i)
            m_sandbox->Files.WriteFile("run/f" + std::to_string(i) + ".txt");
        auto& w = Open({m_sandbox->Files / "run"});
        if (w.Model()->rowCount() != kFiles) qWarning("rows not added");
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("new_"));
        return w;
    }
    int CountFiles(bool renamed) const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(m_sandbox->Files / "run"))
            count += entry.path().filename().string().starts_with("new_") == renamed;
        return count;
    }
    int RenamedFiles() const { return CountFiles(true); }
    int OriginalFiles() const { return CountFiles(false); }
    static std::vector<RunRecord> Journals() {
        const Result<std::string> folder = JournalFolder({}, false);
        return folder ? ListRunJournals(*folder) : std::vector<RunRecord>();
    }
};

QTEST_MAIN(MainWindowRunTest)
#include "main_window_run_test.moc"
