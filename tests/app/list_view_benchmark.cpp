// SPDX-License-Identifier: GPL-3.0-or-later
// Timings of the list view over a large list and of a rename from the window. Without
// NORVANTA_GUI_BENCH=1 the lists are small, so the code paths still run under ctest.
#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "platform/program_location.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace norvanta;

namespace {

// Times three paths of the list view through a real main window: reading the cells of one screen
// of rows, repainting after an option change, and a whole rename on disk. QtTest builds a fresh
// sandbox before each benchmark and cleanup takes it down; in between, the benchmark opens the
// window in it, fills the list, measures, and checks that the work really happened. The list sizes
// hang on an environment switch: only the exact text "1" picks the large ones, so an unset
// variable or "true" gives the small ones.
bool FullSize() {
    const char* value = std::getenv("NORVANTA_GUI_BENCH");
    return value && std::string(value) == "1";
}

} // namespace

class ListViewBenchmark : public QObject {
    Q_OBJECT

    std::unique_ptr<test::WindowSandbox> m_sandbox;

    // Declared after the sandbox, so member destruction would also take the window down first, as
    // cleanup() does.
    std::unique_ptr<MainWindow> m_window;

    // The reference points into m_window and dies with cleanup(). A window that is not exposed in
    // time gives a warning only, and the benchmark goes on.
    MainWindow& Open() {
        m_window =
            std::make_unique<MainWindow>(MainWindow::StartOptions{{}, m_sandbox->Program.Path(), false});
        m_window->resize(1200, 900);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }

    // Rows that need no files: the cells of missing files are cheap but still computed.
    void FillRows(MainWindow& w, size_t count) {
        for (size_t i = 0; i < count; ++i)
            w.Files().AddFileToList("/nonexistent/folder/file name " + std::to_string(i) + ".txt");
        w.Files().FinishAdding();
    }

private slots:
    void init() { m_sandbox = std::make_unique<test::WindowSandbox>(); }
    void cleanup() {
        m_window.reset();
        m_sandbox.reset();
    }

    void oneScreenOfRowsThroughTheModel() {
        const size_t rows = FullSize() ? 1000000 : 20000;
        auto& w = Open();
        FillRows(w, rows);
        QCOMPARE(static_cast<size_t>(w.Model()->rowCount()), rows);
        ListView* view = w.View();
        QCoreApplication::processEvents();
        // Jumps to the middle, row 10000 of 20000, so the rows measured are not those shown at the
        // start. Events are processed before and after, so that the positions read below belong to
        // the scrolled view.
        view->scrollTo(w.Model()->index(static_cast<int>(rows / 2), 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        const int top = view->rowAt(0);
        const int bottom = view->rowAt(view->viewport()->height() - 1);
        // rowAt() gives -1 where there is no row, which would start the loop below at a bad index.
        // A top of 0 would mean that the scroll did not happen.
        QVERIFY2(top > 0 && bottom > top,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(top).arg(bottom).arg(view->viewport()->height())));
        int cells = 0;
        QBENCHMARK {
            for (int r = top; r <= bottom; ++r)
                for (int c = 0; c < w.Model()->columnCount(); ++c) {
                    const QModelIndex index = w.Model()->index(r, c);
                    // Counts the cells with text, so the check after the loop can tell real rows
                    // from blank ones. The three calls after it are made for their cost alone and
                    // their values dropped.
                    cells += index.data(Qt::DisplayRole).toString().size() > 0;
                    index.data(Qt::ForegroundRole);
                    index.data(Qt::DecorationRole);
                    index.data(Qt::CheckStateRole);
                }
        }
        QVERIFY(cells > 0);
        qInfo("rows on screen: %d of %zu", bottom - top + 1, rows);
    }

    void optionChangeToRepaintedView() {
        const size_t rows = FullSize() ? 1000000 : 20000;
        auto& w = Open();
        FillRows(w, rows);
        auto* upper = w.findChild<QRadioButton*>(QStringLiteral("RadioUppercase"));
        auto* lower = w.findChild<QRadioButton*>(QStringLiteral("RadioLowercase"));
        QCOMPARE(w.Model()->index(0, 3).data().toString(), QStringLiteral("file name 0.txt"));
        // Kept outside the measured block, which QtTest may run several times. After three runs it
        // is true and the final check expects upper case, after two runs lower case.
        bool flip = false;
        QElapsedTimer clock;
        qint64 worst = 0;
        QBENCHMARK {
            clock.start();
            flip = !flip;
            (flip ? upper : lower)->click();
            w.View()->viewport()->repaint();
            worst = std::max(worst, clock.elapsed());
        }
        QCOMPARE(w.Model()->index(0, 3).data().toString(),
                 flip ? QStringLiteral("FILE NAME 0.txt") : QStringLiteral("file name 0.txt"));
        qInfo("slowest option change to repainted view: %lld ms at %zu rows", worst, rows);
    }

    // The same with a script active: the window names only the rows it paints, each through the
    // script, while the plan of all rows is made on another thread.
    void optionChangeWithAScriptToRepaintedView() {
        const size_t rows = FullSize() ? 1000000 : 20000;
        auto& w = Open();
        FillRows(w, rows);
        w.findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))
            ->setPlainText(QStringLiteral("return row.name:gsub(\"^file\", \"File\")"));
        auto* upper = w.findChild<QRadioButton*>(QStringLiteral("RadioUppercase"));
        auto* lower = w.findChild<QRadioButton*>(QStringLiteral("RadioLowercase"));
        QCOMPARE(w.Model()->index(0, 3).data().toString(), QStringLiteral("File name 0.txt"));
        bool flip = false;
        QElapsedTimer clock;
        qint64 worst = 0;
        QBENCHMARK {
            clock.start();
            flip = !flip;
            (flip ? upper : lower)->click();
            w.View()->viewport()->repaint();
            worst = std::max(worst, clock.elapsed());
        }
        // Upper-case first, then the script: its pattern no longer finds "file".
        QCOMPARE(w.Model()->index(0, 3).data().toString(),
                 flip ? QStringLiteral("FILE NAME 0.txt") : QStringLiteral("File name 0.txt"));
        qInfo("slowest option change to repainted view with a script: %lld ms at %zu rows", worst, rows);
    }

    // <sha256> over a list of 1 MB files: how long until every row is named, and the longest the
    // GUI thread went without handling its timer meanwhile (the digests are made on the worker).
    void digestRunInTheWindow() {
        const int files = FullSize() ? 1000 : 50;
        test::GuiTempDir tree;
        const std::string block(1 << 20, 'n');
        for (int i = 0; i < files; ++i)
            std::ofstream(tree / ("f" + std::to_string(i) + ".bin"), std::ios::binary) << block << i;
        auto& w = Open();
        w.AddFile(tree.Path());
        QCOMPARE(w.Model()->rowCount(), files);
        QElapsedTimer clock;
        QElapsedTimer tick;
        qint64 worstGap = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { worstGap = std::max(worstGap, tick.restart()); });
        beat.start(5);
        clock.start();
        tick.start();
        w.findChild<QComboBox*>(QStringLiteral("ComboBoxTemplateAdd"))
            ->setEditText(QStringLiteral("<sha256>"));
        w.View()->viewport()->repaint();
        // The stalls counted are those while the worker reads, after the change was shown.
        QCoreApplication::processEvents();
        tick.restart();
        worstGap = 0;
        QVERIFY(QTest::qWaitFor(
            [&] { return !w.ReadingNames() && !w.NewNamePending(static_cast<size_t>(files - 1)); }, 120000));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(w.Model()->index(0, 3).data().toString().size(), 64 + 4);
        qInfo("<sha256> of %d files of 1 MB in the window: %lld ms; longest GUI stall %lld ms", files,
              elapsed, worstGap);
    }

    void renameFromTheWindow() {
        const int files = FullSize() ? 100000 : 2000;
        test::GuiTempDir tree;
        for (int i = 0; i < files; ++i)
            std::ofstream(tree / ("f" + std::to_string(i) + ".txt"));
        auto& w = Open();
        w.AddFile(tree.Path());
        QCOMPARE(w.Model()->rowCount(), files);
        w.findChild<QComboBox*>(QStringLiteral("ComboBoxInsertPrefix"))
            ->setEditText(QStringLiteral("<#####>_"));
        QElapsedTimer clock;
        clock.start();
        w.MenuRenameClick();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RenameRunning(), 600000);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(w.Model()->index(0, 4).data().toString(), QString::fromUtf8("√ 成功"));
        // The row shows the file under its new name at once.
        QCOMPARE(w.Model()->index(0, 2).data().toString(), QStringLiteral("00001_f0.txt"));
        QVERIFY(std::filesystem::exists(tree / "00001_f0.txt"));
        qInfo("rename of %d rows from the command to the summary: %lld ms", files, elapsed);
        qInfo("%s", qPrintable(w.StatusText()));
    }
};

QTEST_MAIN(ListViewBenchmark)
#include "list_view_benchmark.moc"
