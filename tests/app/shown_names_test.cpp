// SPDX-License-Identifier: GPL-3.0-or-later
// What the list shows is what Rename does: hand-given names from a profile, the question before a
// run, the check marks around a run and its undo.
#include "app/dialogs.h"
#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/pages/text_lines_view.h"
#include "config/profile.h"
#include "config/text_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

using namespace norvanta;
namespace fs = std::filesystem;

class ShownNamesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::WindowSandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;

    MainWindow& Open(std::vector<std::string> args = {}) {
        m_window.reset();
        m_window = std::make_unique<MainWindow>(
            MainWindow::StartOptions{std::move(args), m_sandbox->Program.Path(), false});
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }
    std::vector<std::string> Files(const std::string& folder, std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(m_sandbox->Files.WriteFile(folder + "/" + name, name));
        return paths;
    }
    QString Cell(int row, int column) const {
        return m_window->Model()->index(row, column).data().toString();
    }
    bool Italic(int row) const {
        return m_window->Model()->index(row, 3).data(Qt::FontRole).value<QFont>().italic();
    }
    // Painted, with the plan of the rows in.
    void Painted() {
        m_window->View()->viewport()->grab();
        m_window->Model()->index(0, 3).data();
        QVERIFY(QTest::qWaitFor([this] { return m_window->PlanReady(); }, 10000));
    }
    QLabel* HandGivenLabel() const {
        return m_window->findChild<QLabel*>(QStringLiteral("LabelHandGivenNames"));
    }

private slots:
    void init() { m_sandbox = std::make_unique<test::WindowSandbox>(); }
    void cleanup() {
        m_window.reset();
        MessageBox::SetAutoAnswer(QMessageBox::Ok);
        m_sandbox.reset();
    }

    // A profile exported from a window with text-mode lines in force, imported into a window
    // listing other files: the list shows the lines as hand-given names, says so, and Rename
    // gives exactly what the list shows.
    void anImportedProfilesLinesShowAsTheRunGivesThem() {
        const std::vector<std::string> first = Files("first", {"abc123def.png", "x.jpg"});
        auto& w = Open(first);
        m_window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(6);
        QAbstractItemModel* lines = m_window->findChild<TextLinesView*>(QStringLiteral("Memo1"))->model();
        QVERIFY(lines->setData(lines->index(1, 0), QStringLiteral("Holiday Photo 2023")));
        const std::string profile = m_sandbox->Files / "profile.txt";
        QVERIFY(w.ExportOption(profile));

        const std::vector<std::string> other = Files("other", {"Holiday Photo.png", "IMG_0001.jpg", "c.txt",
                                                               "d.txt", "e.txt", "f.txt", "g.txt", "h.txt"});
        Open(other);
        MessageBox::SetAutoAnswer(QMessageBox::Ok);
        const int boxes = MessageBox::ShownCount();
        QVERIFY(m_window->ImportOption(profile));
        // Told, not taken in silence.
        QCOMPARE(MessageBox::ShownCount(), boxes + 1);
        QVERIFY(MessageBox::LastText().contains(QStringLiteral("2")));
        Painted();
        QCOMPARE(Cell(0, 3), QStringLiteral("abc123def.png"));
        QCOMPARE(Cell(1, 3), QStringLiteral("Holiday Photo 2023.jpg"));
        QCOMPARE(Cell(2, 3), QStringLiteral("c.txt"));
        QVERIFY(Italic(0));
        QVERIFY(Italic(1));
        QVERIFY(!Italic(2));
        QVERIFY(HandGivenLabel()->isVisibleTo(m_window.get()));
        QVERIFY(HandGivenLabel()->text().contains(QStringLiteral("2")));

        std::vector<QString> shown;
        for (int row = 0; row < 8; ++row)
            shown.push_back(Cell(row, 3));
        MessageBox::SetAutoAnswer(QMessageBox::Yes);
        m_window->MenuRenameClick();
        for (const QString& name : shown)
            QVERIFY2(fs::exists(m_sandbox->Files / ("other/" + name.toStdString())), qPrintable(name));
    }

    // The same import, then the lines dropped with the status bar's link: the rows follow the
    // rules again, and so does the run.
    void droppingTheLinesGivesTheComputedNamesBack() {
        const std::vector<std::string> rows = Files("d", {"a.txt", "b.txt"});
        auto& w = Open(rows);
        Profile profile = w.CurrentProfile();
        profile.Find("Memo1")->Text = "stale\nnames";
        profile.Find("ComboBoxInsertSuffix")->Text = "_s";
        const std::string file = m_sandbox->Files / "profile.txt";
        QVERIFY(norvanta::ExportOption(file, profile));
        QVERIFY(w.ImportOption(file));
        Painted();
        QCOMPARE(Cell(0, 3), QStringLiteral("stale.txt"));
        QTest::mouseClick(m_window->findChild<QLabel*>(QStringLiteral("LabelDropHandGivenNames")),
                          Qt::LeftButton);
        Painted();
        QCOMPARE(Cell(0, 3), QStringLiteral("a_s.txt"));
        QCOMPARE(Cell(1, 3), QStringLiteral("b_s.txt"));
        QVERIFY(!Italic(0));
        QVERIFY(!HandGivenLabel()->isVisibleTo(m_window.get()));
        MessageBox::SetAutoAnswer(QMessageBox::Yes);
        m_window->MenuRenameClick();
        QVERIFY(fs::exists(m_sandbox->Files / "d/a_s.txt"));
        QVERIFY(fs::exists(m_sandbox->Files / "d/b_s.txt"));
    }

    // A profile carries rules: without hand-given names it writes no lines.
    void anExportedProfileCarriesLinesOnlyWhileHandGivenNamesAreInForce() {
        auto& w = Open(Files("d", {"a.txt", "b.txt"}));
        m_window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(6);
        m_window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
        QCOMPARE(w.CurrentProfile().Find("Memo1")->Text, std::string());
        w.Files().SetCustomName(w.Files().Path(1), "mine.txt");
        QCOMPARE(w.CurrentProfile().Find("Memo1")->Text, std::string("a\nmine"));
    }

    // The question before a run counts what the run will do now: a file that came in the way
    // since the list was painted is counted.
    void theQuestionCountsTheFilesAsTheyAreNow() {
        const std::vector<std::string> rows = Files("d", {"a.txt", "b.txt", "c.txt"});
        auto& w = Open(rows);
        m_window->findChild<QComboBox*>(QStringLiteral("ComboBoxInsertSuffix"))
            ->setEditText(QStringLiteral("_n"));
        Painted();
        QCOMPARE(w.ConflictCount(), size_t{0});
        m_sandbox->Files.WriteFile("d/b_n.txt", "in the way");
        MessageBox::SetAutoAnswer(QMessageBox::No);
        const int boxes = MessageBox::ShownCount();
        w.MenuRenameClick();
        QCOMPARE(MessageBox::ShownCount(), boxes + 1);
        QVERIFY2(MessageBox::LastText().contains(QStringLiteral("1")), qPrintable(MessageBox::LastText()));
        QVERIFY(fs::exists(m_sandbox->Files / "d/a.txt"));
        QCOMPARE(w.ConflictCount(), size_t{1});
    }

    // The text page's lines are edited like a text: typed into, Enter to the next line, a block
    // of lines pasted over the lines from the current one on.
    void theLinesAreTypedIntoAndPastedOver() {
        auto& w = Open(Files("d", {"a.txt", "b.txt", "c.txt", "d.txt"}));
        m_window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(6);
        auto* lines = m_window->findChild<TextLinesView*>(QStringLiteral("Memo1"));
        lines->setFocus();
        lines->setCurrentIndex(lines->model()->index(0, 0));
        QCoreApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != lines);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("_1"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(*w.Files().CustomName(w.Files().Path(0)), std::string("a_1.txt"));
        QCOMPARE(lines->currentIndex().row(), 1);
        QApplication::clipboard()->setText(QStringLiteral("x\ny\nz\nbeyond\n"));
        QWidget* second = QApplication::focusWidget();
        QVERIFY(second);
        QTest::keySequence(second, QKeySequence::Paste);
        QCoreApplication::processEvents();
        QCOMPARE(Cell(0, 3), QStringLiteral("a_1.txt"));
        QCOMPARE(Cell(1, 3), QStringLiteral("x.txt"));
        QCOMPARE(Cell(3, 3), QStringLiteral("z.txt"));
        QCOMPARE(w.Files().CustomNameCount(), size_t{4});
        // Copying the chosen lines gives them back as text.
        lines->selectionModel()->select(
            QItemSelection(lines->model()->index(1, 0), lines->model()->index(2, 0)),
            QItemSelectionModel::ClearAndSelect);
        QCOMPARE(lines->SelectedText(), QStringLiteral("x\ny"));
    }

    // Check marks the user took off stay off through the refresh after a run, the question of an
    // undo answered No, and the undo itself.
    void checkMarksStayAsTheUserLeftThem() {
        const std::vector<std::string> rows = Files("d", {"a.txt", "b.txt", "c.txt"});
        auto& w = Open(rows);
        m_window->findChild<QComboBox*>(QStringLiteral("ComboBoxInsertSuffix"))
            ->setEditText(QStringLiteral("_n"));
        MessageBox::SetAutoAnswer(QMessageBox::Yes);
        w.MenuRenameClick();
        w.Files().SetChecked(1, false);
        MessageBox::SetAutoAnswer(QMessageBox::No);
        w.MenuCancelRenameClick();
        QVERIFY(!w.Files().IsChecked(1));
        // The delayed refresh of the run, brought forward.
        QVERIFY(w.Timer1()->isActive());
        w.Timer1()->start(0);
        QTRY_VERIFY(!w.Timer1()->isActive());
        QVERIFY(w.Files().IsChecked(0));
        QVERIFY(!w.Files().IsChecked(1));
        QVERIFY(w.Files().IsChecked(2));
        w.CancelRenameThread();
        QVERIFY(fs::exists(m_sandbox->Files / "d/a.txt"));
        QVERIFY(w.Timer1()->isActive());
        w.Timer1()->start(0);
        QTRY_VERIFY(!w.Timer1()->isActive());
        QVERIFY(!w.Files().IsChecked(1));
        QVERIFY(w.Files().IsChecked(0));
    }
};

QTEST_MAIN(ShownNamesTest)
#include "shown_names_test.moc"
