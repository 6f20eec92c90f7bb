// SPDX-License-Identifier: GPL-3.0-or-later
// The history window over real journals: runs of the window's core and of the command line, newest
// first, and a chosen run turned back or refused with the reason.
#include "app/dialogs.h"
#include "app/gui_test_support.h"
#include "app/history_dialog.h"
#include "platform/program_location.h"
#include "rename/rename_file_list.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// Checks HistoryDialog against journals on disk rather than made-up data. init points the state
// folder into a new temporary folder, Rename writes runs there through JournalledReName in this
// process, and CliRename writes them from a child process that inherits the same environment. Open
// joins the dialog to that folder with two callbacks, one that reads the history and one that
// undoes a run by its number. A test therefore makes its runs first, opens the dialog next, and
// then compares rows of ListHistory, the state of ButtonUndoRun and the files themselves.
QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// QTest runs the private slots as tests, so the helpers stay in the plain private section, where
// they are not taken for tests.
class HistoryDialogTest : public QObject {
    Q_OBJECT

private:
    // A pointer because init makes a new folder for each test and cleanup deletes it.
    std::unique_ptr<test::GuiTempDir> m_dir;
    FileListModel m_list;
    RenameHost m_host;
    HistoryPlace m_place; // the user's state folder, redirected to the test's

    std::string P(const std::string& name) const { return *m_dir / ("files/" + name); }
    // Uses an empty place, as the default m_place does, so the dialog reads where Rename writes.
    // The result is dereferenced unchecked, so the folder must be obtainable, which needs init to
    // have run.
    std::string Folder() const { return *JournalFolder({}, true); }

    // A rename through the window's core: every listed file to its new name.
    uint64_t Rename(const std::map<std::string, std::string>& names) {
        // The model outlives a single call and a single test, so files of an earlier run must go
        // first.
        m_list.ClearList();
        for (const auto& [from, to] : names)
            m_list.AddFileToList(P(from));
        m_list.FinishAdding();
        Result<RenameRunResult> run = JournalledReName(
            m_list,
            [&](size_t, const std::string& path, bool) {
                // Looks up the bare file name, so the map holds names without folders: {{"a",
                // "x"}} turns files/a into files/x. A listed file that is not in the map would
                // throw.
                return names.at(fs::path(path).filename().string());
            },
            false, m_host, BuiltInText, {}, m_place);
        // 0 stands for a failed run; callers check for it before they use the number.
        return run ? run->JournalId : 0;
    }

    int CliRename(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(NORVANTA_CLI_PATH), QStringList{QStringLiteral("rename")} + args);
        // -1 means that the command did not start or did not end within 60 seconds, so a
        // comparison with 0 fails instead of hanging.
        return process.waitForFinished(60000) ? process.exitCode() : -1;
    }

    std::unique_ptr<HistoryDialog> Open() {
        const std::string folder = Folder();
        // The folder is captured by value and read again at each call, so a reload also shows the
        // run that an undo has just written.
        return std::make_unique<HistoryDialog>([folder] { return RunHistory(folder); },
                                               [this](uint64_t id) -> std::optional<std::string> {
                                                   // Undoes through the same model and host that Rename
                                                   // uses. A returned text is the reason for a refusal;
                                                   // nullopt means that the undo worked.
                                                   Result<ReplayReport> undo = JournalledUndo(
                                                       m_list, id, m_host, BuiltInText, m_place);
                                                   if (!undo) return undo.error().Message;
                                                   return std::nullopt;
                                               },
                                               BuiltInText);
    }

    static QStringList Column(QTreeWidget& list, int column) {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(column);
        return texts;
    }

private slots:
    void init() {
        m_dir = std::make_unique<test::GuiTempDir>();
        // The window's journals and the command line's go to the same private folder.
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(*m_dir / "state"));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*m_dir / "config"));
        SetProgramPathForTesting(*m_dir / "norvanta");
        fs::create_directories(*m_dir / "files");
        MessageBox::SetAutoAnswer(QMessageBox::Ok);
    }
    void cleanup() {
        MessageBox::SetAutoAnswer(std::nullopt);
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        SetProgramPathForTesting({});
        // Goes last, once nothing points into the folder any more, because this deletes it with
        // everything in it.
        m_dir.reset();
    }

    void listsTheWindowsAndTheCommandLinesRunsNewestFirst() {
        m_dir->WriteFile("files/a", "A");
        m_dir->WriteFile("files/b", "B");
        const uint64_t first = Rename({{"a", "x"}});
        QVERIFY(first != 0);
        // The child process shares the journal folder, so its run takes the number after the
        // window's: if first is 1, this one is 2.
        QCOMPARE(CliRename({QStringLiteral("--set"), QStringLiteral("RadioUppercase=-1"), Q(P("b"))}), 0);
        QVERIFY(fs::exists(P("B")));

        std::unique_ptr<HistoryDialog> dialog = Open();
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("ListHistory"));
        QVERIFY(list);
        QCOMPARE(Column(*list, 0),
                 QStringList({QStringLiteral("#%1").arg(first + 1), QStringLiteral("#%1").arg(first)}));
        QCOMPARE(Column(*list, 2), QStringList({QStringLiteral("改名"), QStringLiteral("改名")}));
        QCOMPARE(Column(*list, 3), QStringList({QStringLiteral("1"), QStringLiteral("1")}));
        QCOMPARE(list->topLevelItem(1)->text(4), Q(*m_dir / "files/"));
        QCOMPARE(Column(*list, 5), QStringList({QStringLiteral("完成"), QStringLiteral("完成")}));
        QVERIFY(!list->topLevelItem(0)->text(1).isEmpty());
        QCOMPARE(dialog->ChosenRun(), first + 1); // the newest
    }

    void undoesTheChosenRunOrSaysWhyNot() {
        m_dir->WriteFile("files/a", "A");
        const uint64_t first = Rename({{"a", "b"}});
        // Renames the file that the first run produced, so only c exists now and the first run can
        // no longer be undone on its own.
        const uint64_t second = Rename({{"b", "c"}});
        QVERIFY(first != 0 && second != 0);
        std::unique_ptr<HistoryDialog> dialog = Open();
        auto* undo = dialog->findChild<QPushButton*>(QStringLiteral("ButtonUndoRun"));
        QVERIFY(undo);

        // The first run's file was renamed again by the second: refused, with that run named.
        dialog->ChooseRun(first);
        // Yes is meant for the question; the refusal box that follows gets the Ok set in init.
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        // Boxes are counted as a difference, so those shown earlier do not matter.
        const int shown = MessageBox::ShownCount();
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(MessageBox::ShownCount(), shown + 2); // the question, then the refusal
        QVERIFY2(MessageBox::LastText().startsWith(QStringLiteral("无法撤销：")),
                 qPrintable(MessageBox::LastText()));
        QVERIFY2(MessageBox::LastText().contains(QStringLiteral("run #%1").arg(second)),
                 qPrintable(MessageBox::LastText()));
        QVERIFY(fs::exists(P("c")));

        // Answering no leaves everything.
        dialog->ChooseRun(second);
        MessageBox::SetNextAnswer(QMessageBox::No);
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(fs::exists(P("c")));

        MessageBox::SetNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(fs::exists(P("b")));
        QVERIFY(!fs::exists(P("c")));
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("ListHistory"));
        // An undo is a run of its own. With first 1 and second 2 the rows are now #3, #2 and #1:
        // row 0 says that it undid 2, and row 1 that it was undone by 3.
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("撤销第 %1 次").arg(second));
        QCOMPARE(list->topLevelItem(1)->text(5), QStringLiteral("完成，已由第 %1 次撤销").arg(second + 1));
        // The choice follows the run's number, not its row: this run has moved from row 0 to row
        // 1.
        QCOMPARE(dialog->ChosenRun(), second); // still chosen after the reload
    }

    void anInterruptedRunCannotBeChosenForUndo() {
        {
            // The journal gets a plan but no end, and the block closes it before the dialog reads
            // the folder.
            Result<RunJournal> left = StartRunJournal(Folder(), RunKind::Rename, 0, 3, *m_dir / "files/");
            QVERIFY(left);
            // With its plan: one cut short before its plan moved nothing.
            QVERIFY(left->WritePlan({{P("b"), P("z"), 1, 2, 0, 0, false}}));
        }
        std::unique_ptr<HistoryDialog> dialog = Open();
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("ListHistory"));
        QCOMPARE(Column(*list, 5), QStringList({QStringLiteral("被中断")}));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("ButtonUndoRun"))->isEnabled());
    }

    void aDamagedRunIsShownWithWhyAndCannotBeChosen() {
        // Joined without a slash, so the folder's path must end in one.
        const std::string path = Folder() + "000042.run";
        {
            // The block closes the stream, so the content is on disk before the dialog reads it.
            std::ofstream file(path, std::ios::binary);
            file << "NORVANTA-RUN 9\n";
        }
        // The stream leaves the mode to the umask; setting it here makes the result the same on
        // each machine.
        QVERIFY(chmod(path.c_str(), 0600) == 0);
        std::unique_ptr<HistoryDialog> dialog = Open();
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("ListHistory"));
        const QStringList states = Column(*list, 5);
        QVERIFY(!states.isEmpty());
        QVERIFY2(states.front().startsWith(QStringLiteral("记录已损坏：")), qPrintable(states.front()));
        // Chosen explicitly, so the button is not disabled merely for want of a current row.
        list->setCurrentItem(list->topLevelItem(0));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("ButtonUndoRun"))->isEnabled());
    }
};

QTEST_MAIN(HistoryDialogTest)
#include "history_dialog_test.moc"
