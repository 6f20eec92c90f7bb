// SPDX-License-Identifier: GPL-3.0-or-later
// The list view's commands on the real window, offscreen: row menu, keys, check-box click,
// in-place edit, opening and the clipboard.
#include "app/dialogs.h"
#include "app/gui_test_support.h"
#include "app/list_commands.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "platform/program_location.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace norvanta;

namespace {} // namespace

// Drives a real MainWindow over files in a temporary folder and checks what the list view's
// commands do to it. A typical test calls Open to list the files, sets the rows with Select, then
// gives a command through Trigger, a key click or an event sent straight to the viewport. The
// outcome is read back from the file list, the Qt model, the clipboard or the URLs a hook
// collected. Row numbers refer to the current order, so after a removal or a move they name other
// files than before. Functions ending in _data supply the rows of the test they are named after.
class ListCommandsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, so that members, destroyed in reverse order, let the window go
    // while its folders still exist.
    std::unique_ptr<test::WindowSandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
    // Full paths in the order given to Open: m_paths[1] is the file of row 1 until rows are moved
    // or removed.
    std::vector<std::string> m_paths;

    // A window listing the named files (created in a temporary folder), all checked.
    MainWindow& Open(const std::vector<std::string>& names) {
        m_window =
            std::make_unique<MainWindow>(MainWindow::StartOptions{{}, m_sandbox->Program.Path(), false});
        m_window->show();
        // Only a warning, because QVERIFY leaves its function with a plain return, which a
        // function returning a reference cannot have.
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        m_paths.clear();
        for (const std::string& name : names)
            m_paths.push_back(m_sandbox->Files.WriteFile(name, "x"));
        for (const std::string& path : m_paths)
            m_window->AddFile(path);
        return *m_window;
    }
    // Replaces the selection through the selection model, without a mouse click that could also
    // toggle a check box. An empty list leaves nothing selected. The Rows flag extends each index
    // over its whole row, which selectedRows() requires before it reports a row.
    void Select(const std::vector<int>& rows) {
        auto* selection = m_window->View()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(m_window->Model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (const QModelIndex& index : m_window->View()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // The selection model promises no order, so the rows are sorted before tests compare them
        // with a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Returns null when the window offers no menu, as with an empty selection; callers must check
    // before using it.
    QMenu* RowMenu() {
        QMenu* menu = m_window->ShowRowMenu(QPoint(5, 5));
        if (!menu) qWarning("no row menu");
        return menu;
    }
    // Finds an entry by its object name, not its translated text, and runs it. Needs a selected
    // row, since the menu does not come up otherwise. A failing check returns from this helper
    // only: the test is marked as failed, but its body goes on.
    void Trigger(const char* name) {
        QMenu* menu = RowMenu();
        QVERIFY(menu);
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        // An unavailable entry is reported here by name instead of showing up later as a command
        // without effect.
        QVERIFY2(action->isEnabled(), name);
        menu->hide();
        action->trigger();
        // Lets work that was posted during the command run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    // Asks the file list itself, whereas Cell goes through the Qt model and so sees the text the
    // view displays. The tests use Cell with column 3, where an edited name appears.
    std::string FileNameAt(size_t row) const { return m_window->Files().CellText(row, ColumnKind::FileName); }
    QString Cell(int row, int column) const {
        return m_window->Model()->index(row, column).data(Qt::DisplayRole).toString();
    }

private slots:
    // Qt Test calls init and cleanup around each test function and each of its data rows, so no
    // files or window carry over from one data row to the next.
    void init() { m_sandbox = std::make_unique<test::WindowSandbox>(); }
    void cleanup() {
        m_window.reset();
        // The hook outlives the window and may hold a reference to a test's local vector, so it
        // must be emptied before another test runs.
        DesktopOpener::SetHook({});
        m_sandbox.reset();
    }

    // Character i of the flags belongs to entry i. For the first row "00111111111" turns off set
    // top and move up. For all three rows "00110001111" also turns off open, open folder and
    // modify, while move down and set bottom stay enabled although the last row is selected.
    void rowMenuEntriesAndStates_data() {
        QTest::addColumn<std::vector<int>>("selected");
        // Enabled flags of the eleven entries in menu order.
        QTest::addColumn<QString>("enabled");
        QTest::newRow("first row") << std::vector<int>{0} << QStringLiteral("00111111111");
        QTest::newRow("middle row") << std::vector<int>{1} << QStringLiteral("11111111111");
        QTest::newRow("last row") << std::vector<int>{2} << QStringLiteral("11001111111");
        QTest::newRow("three rows") << std::vector<int>{0, 1, 2} << QStringLiteral("00110001111");
    }
    void rowMenuEntriesAndStates() {
        QFETCH(std::vector<int>, selected);
        QFETCH(QString, enabled);
        Open({"a.txt", "b.txt", "c.txt"});
        Select(selected);
        QMenu* menu = RowMenu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("ListViewRowMenu"));
        const std::pair<const char*, const char*> entries[] = {
            {"RowMenuSetTop", "置顶 (&T)"},
            {"RowMenuMoveUp", "上移 (Ctrl+↑)"},
            {"RowMenuMoveDown", "下移 (Ctrl+↓)"},
            {"RowMenuSetBottom", "置底 (&B)"},
            {"RowMenuOpen", "打开 (&O)"},
            {"RowMenuOpenFolderOfFile", "打开文件所在目录 (&F)"},
            {"RowMenuModifyName", "修改当前文件 (&M)"},
            {"RowMenuChecked", "勾选"},
            {"RowMenuUnchecked", "取消勾选"},
            {"RowMenuRemove", "移除 (&R)"},
            {"RowMenuClear", "清空 (&C)"},
        };
        const QList<QAction*> actions = menu->actions();
        // Compared before the loop, which indexes both the actions and the entries up to 10.
        QCOMPARE(actions.size(), qsizetype(11));
        for (int i = 0; i < 11; ++i) {
            QAction* action = actions[i];
            QCOMPARE(action->objectName(), QString::fromLatin1(entries[i].first));
            QCOMPARE(action->text(), U(entries[i].second));
            QCOMPARE(action->isEnabled(), enabled.at(i) == QLatin1Char('1'));
        }
        menu->hide();
    }

    void rightClickOpensTheRowMenu() {
        Open({"a.txt", "b.txt"});
        Select({1});
        // The event position is relative to the viewport, not the window; the global position is
        // derived from the same point.
        const QPoint pos = m_window->View()->visualRect(m_window->Model()->index(1, 2)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                m_window->View()->viewport()->mapToGlobal(pos));
        // sendEvent delivers at once, so the menu can be looked up on the next line.
        QApplication::sendEvent(m_window->View()->viewport(), &event);
        auto* menu = m_window->findChild<QMenu*>(QStringLiteral("ListViewRowMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // Deferred deletions are not carried out by ordinary event processing at this level, so
        // they are flushed explicitly before checking that the menu is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The menu is discarded after use.
        QVERIFY(!m_window->findChild<QMenu*>(QStringLiteral("ListViewRowMenu")));
    }

    void noRowMenuWithoutSelection() {
        Open({"a.txt"});
        Select({});
        // The answer is a null pointer, not a menu with its entries disabled.
        QVERIFY(!m_window->ShowRowMenu(QPoint(5, 5)));
    }

    void removeThroughMenuAndDeleteKey() {
        Open({"a.txt", "b.txt", "c.txt", "d.txt"});
        Select({1, 2});
        Trigger("RowMenuRemove");
        QCOMPARE(m_window->Files().RowCount(), size_t(2));
        QCOMPARE(FileNameAt(0), std::string("a.txt"));
        QCOMPARE(FileNameAt(1), std::string("d.txt"));
        // The list is now a, d. Removing row 0 leaves d, which moves up to row 0.
        Select({0});
        QTest::keyClick(m_window->View(), Qt::Key_Delete);
        QCOMPARE(m_window->Files().RowCount(), size_t(1));
        QCOMPARE(FileNameAt(0), std::string("d.txt"));
        // Without a selection the key changes nothing.
        Select({});
        QTest::keyClick(m_window->View(), Qt::Key_Delete);
        QCOMPARE(m_window->Files().RowCount(), size_t(1));
        // Clearing is not tied to this row; one is selected because the menu needs a selection to
        // appear.
        Select({0});
        Trigger("RowMenuClear");
        QCOMPARE(m_window->Files().RowCount(), size_t(0));
    }

    void checkAndUncheckSelected() {
        Open({"a.txt", "b.txt", "c.txt"});
        Select({0, 2});
        Trigger("RowMenuUnchecked");
        const FileListModel& files = m_window->Files();
        QVERIFY(!files.IsChecked(0));
        QVERIFY(files.IsChecked(1));
        QVERIFY(!files.IsChecked(2));
        // The second number counts check marks, not selected rows: rows 0 and 2 are selected here,
        // but only row 1 is still checked.
        QCOMPARE(m_window->StatusText(), U("3 个，选中 1 个"));
        Select({2});
        Trigger("RowMenuChecked");
        QVERIFY(!files.IsChecked(0));
        QVERIFY(files.IsChecked(2));
    }

    void checkBoxClickTogglesOnlyInLeftHalf() {
        Open({"a.txt", "b.txt"});
        QWidget* viewport = m_window->View()->viewport();
        const QRect cell = m_window->View()->visualRect(m_window->Model()->index(1, 0));
        // The middle of the first column is the border: a click left of it toggles the mark, a
        // click right of it only selects the row. The clicks at two pixels on either side pin that
        // border down.
        const int width = m_window->View()->columnWidth(0);
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(cell.left() + width / 2 - 2, cell.center().y()));
        QVERIFY(!m_window->Files().IsChecked(1));
        QVERIFY(m_window->Files().IsChecked(0));
        QCOMPARE(m_window->StatusText(), U("2 个，选中 1 个"));
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(cell.left() + width / 2 + 2, cell.center().y()));
        QVERIFY(!m_window->Files().IsChecked(1));
        QCOMPARE(SelectedRows(), std::vector<int>{1});
        // Everywhere in the left half, also over the drawn box, one click is one toggle.
        for (int x = 1; x < width / 2; x += 3) {
            // Read anew for each click, since the mark alternates as x goes 1, 4, 7 and so on.
            const bool before = m_window->Files().IsChecked(1);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(cell.left() + x, cell.center().y()));
            QCOMPARE(m_window->Files().IsChecked(1), !before);
        }
    }

    // The order column spells the one-letter file names from top to bottom after the command,
    // starting from abcde.
    void reorderKeepsMarksWithFiles_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<QString>("order");
        QTest::addColumn<std::vector<int>>("selectedAfter");
        // b and d go to the front and keep their own order, so bdace has them in rows 0 and 1.
        QTest::newRow("set top") << "RowMenuSetTop" << std::vector<int>{1, 3} << "bdace"
                                 << std::vector<int>{0, 1};
        QTest::newRow("set bottom") << "RowMenuSetBottom" << std::vector<int>{1, 3} << "acebd"
                                    << std::vector<int>{3, 4};
        // Selected rows that are apart are gathered: b moves up one place to row 0 and d joins it,
        // giving bdace and not badce.
        QTest::newRow("move up") << "RowMenuMoveUp" << std::vector<int>{1, 3} << "bdace"
                                 << std::vector<int>{0, 1};
        // b and c step past d together, from rows 1 and 2 to rows 2 and 3.
        QTest::newRow("move down") << "RowMenuMoveDown" << std::vector<int>{1, 2} << "adbce"
                                   << std::vector<int>{2, 3};
        QTest::newRow("ctrl up") << "Ctrl+Up" << std::vector<int>{2} << "acbde" << std::vector<int>{1};
        QTest::newRow("ctrl down") << "Ctrl+Down" << std::vector<int>{1} << "acbde" << std::vector<int>{2};
        QTest::newRow("ctrl up at top") << "Ctrl+Up" << std::vector<int>{0} << "abcde" << std::vector<int>{0};
        QTest::newRow("ctrl down at end")
            << "Ctrl+Down" << std::vector<int>{4} << "abcde" << std::vector<int>{4};
    }
    void reorderKeepsMarksWithFiles() {
        QFETCH(QString, command);
        QFETCH(std::vector<int>, selected);
        QFETCH(QString, order);
        QFETCH(std::vector<int>, selectedAfter);
        Open({"a", "b", "c", "d", "e"});
        FileListModel& files = m_window->Files();
        // b and d are unchecked; the marks must travel with them.
        files.SetChecked(1, false);
        files.SetChecked(3, false);
        Select(selected);
        // The two Ctrl commands are sent to the view as keys; any other command is taken as the
        // object name of a menu entry.
        if (command == QStringLiteral("Ctrl+Up"))
            QTest::keyClick(m_window->View(), Qt::Key_Up, Qt::ControlModifier);
        else if (command == QStringLiteral("Ctrl+Down"))
            QTest::keyClick(m_window->View(), Qt::Key_Down, Qt::ControlModifier);
        else
            Trigger(command.toLatin1().constData());
        QString shown;
        for (size_t row = 0; row < files.RowCount(); ++row) {
            const std::string name = FileNameAt(row);
            shown += QString::fromStdString(name);
            // The expected mark depends on the name, not the row: after set top, rows 0 and 1 hold
            // b and d and must be the unchecked ones.
            QCOMPARE(files.IsChecked(row), name != "b" && name != "d");
        }
        QCOMPARE(shown, order);
        // A key at the edge of the list moves nothing, and for those two cases selectedAfter is
        // not compared.
        if (!command.startsWith(QStringLiteral("Ctrl")) || order != QStringLiteral("abcde"))
            QCOMPARE(SelectedRows(), selectedAfter);
    }

    // With the extension ignored, the editor offers only "b". Typing "x:y/z" turns the slash into
    // its full-width form, keeps the colon and gets ".txt" put back, giving "x:y／z.txt".
    void inPlaceEditSetsCustomName_data() {
        QTest::addColumn<bool>("ignoreExt");
        QTest::addColumn<QString>("shownInEditor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // An editor left as shown keeps no name of its own.
        QTest::addColumn<bool>("kept");
        // The list's folder is no Windows file system: only "/" cannot stay.
        QTest::newRow("without extension") << true << "b"
                                           << "x:y/z" << U("x:y／z.txt") << true;
        // When the extension is shown, the typed text replaces the whole name, so ".doc" takes the
        // place of ".txt".
        QTest::newRow("with extension") << false << "b.txt"
                                        << "p?q|r.doc" << U("p?q|r.doc") << true;
        QTest::newRow("left unchanged") << false << "b.txt"
                                        << "b.txt"
                                        << "b.txt" << false;
    }
    void inPlaceEditSetsCustomName() {
        QFETCH(bool, ignoreExt);
        QFETCH(QString, shownInEditor);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Open({"a.txt", "b.txt"});
        // Must be set before the editor opens, because it decides whether the editor's text
        // includes the extension.
        m_window->findChild<QCheckBox*>(QStringLiteral("CheckBoxLgnoreExt"))->setChecked(ignoreExt);
        Select({1});
        Trigger("RowMenuModifyName");
        auto* editor = m_window->View()->findChild<QLineEdit*>(QStringLiteral("ListViewEditor"));
        QVERIFY(editor);
        QCOMPARE(editor->text(), shownInEditor);
        editor->setText(typed);
        // Called directly to commit the text, so this test does not depend on the platform moving
        // the focus.
        m_window->EditExitHandler();
        // The closed editor is deleted later, so the deletion is flushed before the last check
        // looks for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFETCH(bool, kept);
        QCOMPARE(m_window->Files().CustomNamesInUse(), kept);
        // Custom names are looked up by path, and null means the file has none. In the unchanged
        // case the cell still shows "b.txt" although no custom name is stored.
        QCOMPARE(m_window->Files().CustomName(m_paths[1]) != nullptr, kept);
        QCOMPARE(Cell(1, 3), expected);
        QCOMPARE(Cell(0, 3), QStringLiteral("a.txt"));
        QVERIFY(!m_window->View()->findChild<QLineEdit*>(QStringLiteral("ListViewEditor")));
    }

    void inPlaceEditCommitsWhenFocusLeaves() {
        Open({"a.txt"});
        m_window->findChild<QCheckBox*>(QStringLiteral("CheckBoxLgnoreExt"))->setChecked(false);
        QApplication::setActiveWindow(m_window.get());
        // The commit under test is set off by a loss of focus, so the test means nothing where the
        // window cannot become active.
        if (!QTest::qWaitForWindowActive(m_window.get())) QSKIP("the platform gives the window no focus");
        Select({0});
        m_window->ListView1DblClick();
        auto* editor = m_window->View()->findChild<QLineEdit*>(QStringLiteral("ListViewEditor"));
        QVERIFY(editor);
        // Without waiting for the focus to arrive, moving it to the view would take nothing from
        // the editor and commit nothing.
        QTRY_VERIFY(editor->hasFocus());
        editor->setText(QStringLiteral("renamed.txt"));
        m_window->View()->setFocus();
        QTRY_COMPARE(Cell(0, 3), QStringLiteral("renamed.txt"));
        QTRY_VERIFY(!m_window->View()->findChild<QLineEdit*>(QStringLiteral("ListViewEditor")));
    }

    void closingTheWindowWhileEditingIsSafe() {
        Open({"a.txt"});
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get())) QSKIP("the platform gives the window no focus");
        Select({0});
        m_window->ListView1DblClick();
        // QPointer turns null when its object is destroyed, so the check after the reset does not
        // touch a dangling pointer.
        QPointer<QLineEdit> editor =
            m_window->View()->findChild<QLineEdit*>(QStringLiteral("ListViewEditor"));
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        // The editor's last focus-out comes while the window is being destroyed.
        m_window.reset();
        // The editor lives below the view and must go with the window. The later reset in cleanup
        // finds an empty pointer and does nothing.
        QVERIFY(!editor);
    }

    void copyPutsSelectedNamesWithLineBreaks() {
        Open({"a.txt", "b.txt", "c.txt"});
        // A known text shows whether copying with nothing selected leaves the clipboard as it was.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Select({});
        QTest::keyClick(m_window->View(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        Select({0, 2});
        QTest::keyClick(m_window->View(), Qt::Key_C, Qt::ControlModifier);
        // Bare file names without folders, each followed by CR LF, the last one too.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a.txt\r\nc.txt\r\n"));
    }

    void pasteImportsWithoutSelection() {
        Open({"a.txt"});
        const std::string b = m_sandbox->Files.WriteFile("b.txt", "1");
        const std::string c = m_sandbox->Files.WriteFile("c.txt", "2");
        // Full paths this time, in the CR LF form. The break after the last path must not add a
        // row: one listed file plus two pasted ones make 3.
        QApplication::clipboard()->setText(QString::fromStdString(b + "\r\n" + c + "\r\n"));
        Select({});
        QTest::keyClick(m_window->View(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_window->Files().RowCount(), size_t(3));
        QVERIFY(m_window->Files().Contains(b));
        QVERIFY(m_window->Files().Contains(c));
    }

    void ctrlASelectsAllWithoutChangingMarks() {
        Open({"a", "b", "c"});
        m_window->Files().SetChecked(1, false);
        Select({});
        QTest::keyClick(m_window->View(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedRows(), (std::vector<int>{0, 1, 2}));
        // Selection and check marks are separate states, so selecting row 1 must not check it
        // again.
        QVERIFY(!m_window->Files().IsChecked(1));
    }

    void openFileAndFolderUseFileUrls() {
        Open({"my file.txt"});
        std::vector<QUrl> opened;
        // The vector is captured by reference, so each command appends its URL here in the order
        // the commands were given.
        DesktopOpener::SetHook([&opened](const QUrl& url) { opened.push_back(url); });
        Select({0});
        Trigger("RowMenuOpen");
        Trigger("RowMenuOpenFolderOfFile");
        QCOMPARE(opened.size(), size_t(2));
        QCOMPARE(opened[0], QUrl::fromLocalFile(QString::fromStdString(m_paths[0])));
        // The folder is passed with a trailing slash.
        QCOMPARE(opened[1].toLocalFile(), QString::fromStdString(m_sandbox->Files.Path() + "/"));
        // A file that has gone is not opened; its folder still is.
        std::remove(m_paths[0].c_str());
        opened.clear();
        Trigger("RowMenuOpen");
        QVERIFY(opened.empty());
        Trigger("RowMenuOpenFolderOfFile");
        QCOMPARE(opened.size(), size_t(1));
    }

    void droppingADraggedRowMovesOnlyThatRow() {
        Open({"a", "b", "c", "d", "e"});
        m_window->Files().SetChecked(0, false);
        Select({0, 1});
        // Puts the list into the state of dragging row 0, as no real mouse drag takes place here.
        // Both selected rows could move, but only this one should.
        m_window->Files().StartRowDrag(0, true);
        QWidget* viewport = m_window->View()->viewport();
        const QPoint target = m_window->View()->visualRect(m_window->Model()->index(3, 2)).center();
        // The events keep a plain pointer to this data, so it has to outlive both of them.
        const std::unique_ptr<QMimeData> mime(RowDragData(m_window->View()));
        QDragEnterEvent enter(target, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(target), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QString order;
        for (size_t row = 0; row < m_window->Files().RowCount(); ++row)
            order += QString::fromStdString(FileNameAt(row));
        // a leaves row 0 and lands in row 3, the row it was dropped on; b, c and d each move up
        // one.
        QCOMPARE(order, QStringLiteral("bcdae"));
        QVERIFY(!m_window->Files().IsChecked(3));
        // The selection follows a to row 3, while row 1 stays selected by position and now holds
        // c.
        QCOMPARE(SelectedRows(), (std::vector<int>{1, 3}));
        // A drag row of -1 means that no drag is under way, so the drop has ended it.
        QCOMPARE(m_window->Files().DragRow(), -1);
    }

    void foreignDragIsLeftToTheWindow() {
        Open({"a", "b"});
        Select({0});
        m_window->Files().StartRowDrag(0, true);
        QMimeData mime;
        // The format name alone must not be enough: a row drag is active in the list, yet this
        // content does not come from its view, so the view leaves the event unaccepted.
        mime.setData(QStringLiteral("application/x-norvanta-list-row"), "someone else");
        const QPoint target = m_window->View()->visualRect(m_window->Model()->index(1, 2)).center();
        QDragEnterEvent enter(target, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(m_window->View()->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(FileNameAt(0), std::string("a"));
    }

    void fileUrlKeepsBytesThatAreNotUtf8() {
        // The byte FF never occurs in valid UTF-8, and an unescaped # would start the URL's
        // fragment and cut the path short. The space after \xff also ends the escape, which would
        // otherwise take in the b as another hex digit.
        const std::string path = std::string("/tmp/a\xff b#.txt");
        const QUrl url = DesktopOpener::LocalFileUrl(path);
        QVERIFY(url.isValid());
        // Compared as bytes: FF travels as %FF in the encoded path and decodes to the same byte,
        // whereas a decoded QString could not hold it unchanged.
        QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
                 QByteArray::fromStdString(path));
    }
};

// Creates the QApplication that widgets and the clipboard need, then runs the private slots. The
// .moc file is included below because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(ListCommandsTest)
#include "list_commands_test.moc"
