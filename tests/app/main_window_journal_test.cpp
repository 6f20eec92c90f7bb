// SPDX-License-Identifier: GPL-3.0-or-later
// The run journals as the main window meets them: unrecordable runs, interrupted runs, history.
#include "app/dialogs.h"
#include "app/main_window_fixture.h"
#include "config/settings_file.h"
#include "platform/file_system.h"
#include "rename/rename_file_list.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>

using namespace norvanta;
namespace fs = std::filesystem;

// Checks what the main window does with the record kept of each rename run: when it cannot be
// written, when a run was cut short, and when a run is undone. Each test puts files in the
// sandbox, opens the window on them, triggers menu actions and then looks at both the message
// shown and the files on disk. Questions are answered through MessageBox::SetNextAnswer, which has
// to be called before the action that asks. Dialogs are driven by a ModalWindow hook that is set
// just before they open.
class MainWindowJournalTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void aRunThatCannotBeRecordedRenamesNothing() {
        const std::string a = m_sandbox->Files.WriteFile("a.txt");
        // A file where the state folder should be: no journal can be made there.
        const std::string blocker = m_sandbox->Files.WriteFile("plain-file", "x");
        const test::StateFolderScope blocked(blocker + "/state");
        Open({a});
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
        Action("MenuRename")->trigger();
        QVERIFY2(MessageBox::LastText().startsWith(U("无法记录这次改名，没有改名任何文件：")),
                 qPrintable(MessageBox::LastText()));
        // The system's own reason has to reach the user. Here it is ENOTDIR, because the path to
        // the state folder runs through a plain file.
        QVERIFY2(MessageBox::LastText().contains(QStringLiteral("Not a directory")),
                 qPrintable(MessageBox::LastText()));
        QVERIFY(fs::exists(a));
        QVERIFY(!fs::exists(m_sandbox->Files / "new.txt"));
        // Nothing was renamed, so there is no run to undo.
        QVERIFY(!Find<QToolButton>("ToolButtonCancelRename")->isEnabled());
    }

    void anInterruptedRunIsDealtWithAtStart_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names"); // where the files are afterwards
        QTest::addColumn<QString>("summary");
        // Both handled rows count one move and one file already in place. Finishing moves b to y
        // and finds x done; rolling back moves x to a and finds b never moved.
        QTest::newRow("finish") << int(QMessageBox::Yes)
                                << QStringList{QStringLiteral("x"), QStringLiteral("y")}
                                << U("中断的改名已处理：移动 1 个，已在原位 1 个，失败 0 个");
        QTest::newRow("roll back") << int(QMessageBox::No)
                                   << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                   << U("中断的改名已处理：移动 1 个，已在原位 1 个，失败 0 个");
        // The empty summary marks the row where nothing is handled. The files stay as the cut left
        // them: b unmoved and a already called x.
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
            // Device and inode are taken before any rename, so each step holds the identity of its
            // file as it was when planned.
            const PathStat file = StatPath(from);
            // The size before the push numbers the steps 0 and 1.
            steps.push_back({from, to, file.Dev, file.Ino, static_cast<uint32_t>(steps.size()), 0, false});
        }
        {
            // The journal lives only in this block. It is destroyed with the plan written and one
            // of two moves made, so the window opened below finds an unfinished run.
            Result<RunJournal> journal =
                StartRunJournal(*JournalFolder({}, true), RunKind::Rename, 0, 2, folder);
            QVERIFY(journal);
            QVERIFY(journal->WritePlan(steps));
            QVERIFY(std::rename(a.c_str(), (folder + "x").c_str()) == 0);
        }

        // The answer must be waiting before Open, because the question belongs to the start of the
        // window.
        MessageBox::SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
        const int shown = MessageBox::ShownCount();
        auto& w = Open();
        // The question may come only after Open has returned, so this keeps the event loop running
        // until the count goes up.
        QTRY_VERIFY(MessageBox::ShownCount() > shown);
        // Putting it off shows the question alone; finishing or rolling back shows a second box
        // with the summary.
        QCOMPARE(MessageBox::ShownCount(), shown + (summary.isEmpty() ? 1 : 2));
        if (!summary.isEmpty()) {
            QCOMPARE(MessageBox::LastText(), summary);
            QCOMPARE(w.StatusText(), summary);
        } else {
            QVERIFY2(
                MessageBox::LastText().contains(U("1 个文件在原名下，1 个在新名下，0 个在中间，0 个找不到")),
                qPrintable(MessageBox::LastText()));
        }
        QStringList found;
        for (const auto& entry : fs::directory_iterator(folder))
            found << QString::fromStdString(entry.path().filename().string());
        // Directory entries come in no fixed order, so they are sorted before the comparison.
        found.sort();
        QCOMPARE(found, names);

        if (summary.isEmpty()) {
            // Left for later: nothing else moves until it is dealt with, and the rename asks again.
            Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
            w.Files().AddFileToList(m_sandbox->Files / "cut/b");
            w.Files().FinishAdding();
            // Cancel once more, so the run is still left alone and the new rename must not go
            // ahead.
            MessageBox::SetNextAnswer(QMessageBox::Cancel);
            Action("MenuRename")->trigger();
            QVERIFY(MessageBox::LastText().contains(U("完成这次改名，还是撤回到改名前？")));
            QVERIFY(fs::exists(m_sandbox->Files / "cut/b"));
        }
    }

    void theHistoryWindowUndoesARunOfTheWindow() {
        const std::string a = m_sandbox->Files.WriteFile("h/a.txt");
        Open({a});
        WriteSettingText(SettingsPath(), "Setting", "RefreshFileList", "0");
        Find<QComboBox>("ComboBoxFileName")->setEditText(QStringLiteral("new"));
        Action("MenuRename")->trigger();
        QVERIFY(fs::exists(m_sandbox->Files / "h/new.txt"));
        QStringList states;
        // The hook works on the dialog in place of a user. It captures local variables by
        // reference, so it is taken off again as soon as the menu action returns.
        ModalWindow::SetHook([&](QDialog& dialog) {
            auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("ListHistory"));
            // Column 5 holds the state of each run, read before the undo changes anything. Without
            // a list, states stays empty and the comparison below fails.
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                states << list->topLevelItem(i)->text(5);
            // Set before the click, so that a question asked by the undo finds its answer.
            MessageBox::SetNextAnswer(QMessageBox::Yes);
            dialog.findChild<QPushButton*>(QStringLiteral("ButtonUndoRun"))->click();
            return 0;
        });
        Action("MenuHistory")->trigger();
        ModalWindow::SetHook({});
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
        other.AddFileToList(m_sandbox->Files / "u/new.txt");
        other.FinishAdding();
        RenameHost quiet;
        // The second model gives the file the fixed name later.txt through a journalled run of its
        // own. The window's record still says a.txt became new.txt, and new.txt is now gone.
        QVERIFY(JournalledReName(
            other, [](size_t, const std::string&, bool) { return std::string("later.txt"); }, false, quiet,
            BuiltInText, {}, HistoryPlace{}));
        QVERIFY(fs::exists(m_sandbox->Files / "u/later.txt"));

        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuCancelRename")->trigger();
        QTRY_VERIFY2(MessageBox::LastText().startsWith(U("无法撤销：")), qPrintable(MessageBox::LastText()));
        QVERIFY(MessageBox::LastText().contains(QStringLiteral("renamed")));
        // The refused undo leaves the file under the name the later run gave it.
        QVERIFY(fs::exists(m_sandbox->Files / "u/later.txt"));
    }
};

QTEST_MAIN(MainWindowJournalTest)
#include "main_window_journal_test.moc"
