// SPDX-License-Identifier: GPL-3.0-or-later
// The list's table view on the offscreen platform: columns and keyboard moves.
#include "app/list_view.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>

using namespace norvanta;

// Checks the list's table view by itself, over a plain 5 by 4 item model in place of the window's
// own. Before each test, and each data row of a test, init() builds the model, hands it to a new
// view and waits until that is on screen, since the tests read real geometry and send real key
// presses. The tests then resize the view or press Home and End, and read back the column widths,
// current cell and selection.
class ListViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<ListView> m_view;

private slots:
    void init() {
        m_model = std::make_unique<QStandardItemModel>(5, 4);
        // Each cell holds its own "row,column" text. The model takes ownership of the items.
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 4; ++column)
                m_model->setItem(row, column,
                                 new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(column)));
        m_view = std::make_unique<ListView>();
        m_view->setModel(m_model.get());
        for (int column = 0; column < 4; ++column)
            m_view->setColumnWidth(column, 60);
        m_view->resize(800, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() {
        // The view goes first because it does not own the model and still points at it.
        m_view.reset();
        m_model.reset();
    }

    // No empty band right of the last column, however wide the window.
    void lastColumnFillsTheView() {
        for (const int width : {800, 1400}) {
            m_view->resize(width, 300);
            QCoreApplication::processEvents();
            // The header's length is the sum of its column widths, so equality means neither a gap
            // nor an overhang. Column 0 keeping its 60 pixels shows that the extra width did not
            // go there.
            QCOMPARE(m_view->horizontalHeader()->length(), m_view->viewport()->width());
            QCOMPARE(m_view->columnWidth(0), 60);
        }
    }

    void homeAndEndMoveBetweenRows_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("row");
        // The test starts on row 2 of rows 0 to 4, so both ends are real moves.
        QTest::newRow("End") << int(Qt::Key_End) << false << 4;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << true << 4;
        QTest::newRow("Home") << int(Qt::Key_Home) << false << 0;
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << true << 0;
    }
    void homeAndEndMoveBetweenRows() {
        QFETCH(int, key);
        QFETCH(bool, control);
        QFETCH(int, row);
        m_view->setFocus();
        m_view->setCurrentIndex(m_model->index(2, 1));
        QTest::keyClick(m_view.get(), Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(m_view->currentIndex().row(), row);
        // The keys move between rows and leave the column alone, whereas a plain table view would
        // go to the row's first or last cell.
        QCOMPARE(m_view->currentIndex().column(), 1);
        // Without Ctrl the row is selected, as a click would select it; with Ctrl the cursor
        // moves alone, as with Ctrl and the arrow keys.
        if (control) return;
        QCOMPARE(m_view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(m_view->selectionModel()->selectedRows().first().row(), row);
    }

    void hiddenRowsAreSkipped() {
        m_view->setRowHidden(4, true);
        m_view->setCurrentIndex(m_model->index(0, 2));
        // With row 4 hidden, the last row that can be reached from row 0 is 3.
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m_view->currentIndex(), m_model->index(3, 2));
    }
};

QTEST_MAIN(ListViewTest)
#include "list_view_test.moc"
