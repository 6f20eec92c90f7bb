// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its dialogs from the keyboard and for a screen reader: the Tab order, the
// links, the access keys of the menus, the in-place editor's keys and the controls' names.
#include "app/dialogs.h"
#include "app/list_panel.h"
#include "app/main_window_fixture.h"
#include "app/settings_dialog.h"
#include "filelist/file_list.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <set>

using namespace norvanta;

namespace {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString Describe(QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
           (widget->objectName().isEmpty() && widget->parentWidget()
                ? QStringLiteral("in ") + widget->parentWidget()->objectName()
                : widget->objectName());
}

// The part of a control the Tab key stops at: its own editor inside a drop-down or a spin box
// is the control itself.
bool IsInnerEditor(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QLineEdit*>(widget) &&
           (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

// Every control of the window the Tab key can reach, on every page of its tab controls.
std::vector<QWidget*> FocusableControls(QWidget& window) {
    std::set<QWidget*> found;
    const auto collect = [&] {
        for (QWidget* widget : window.findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window) &&
                !IsInnerEditor(widget))
                found.insert(widget);
    };
    collect();
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            collect();
        }
        tabs->setCurrentIndex(current);
    }
    return {found.begin(), found.end()};
}

// The controls without a name, and the drop-downs named after one of their own items.
QStringList NamingFaults(QWidget& window) {
    QStringList faults;
    for (QWidget* widget : FocusableControls(window)) {
        const QString name = AccessibleName(widget).trimmed();
        if (name.isEmpty()) {
            faults << Describe(widget) + QStringLiteral(": no name");
            continue;
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                if (!combo->itemText(i).isEmpty() && combo->itemText(i) == name)
                    faults << Describe(widget) + QStringLiteral(": named after its item \"") + name +
                                  QLatin1Char('"');
    }
    return faults;
}

} // namespace

class MainWindowAccessibilityTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private:
    // The menu actions of the menu bar and of the tool bar's menu, by the menu they sit in.
    std::vector<QMenu*> Menus() const {
        std::vector<QMenu*> menus;
        for (QMenu* menu : m_window->findChildren<QMenu*>())
            if (!menu->actions().isEmpty()) menus.push_back(menu);
        return menus;
    }

    std::vector<std::string> ThreeRows() {
        std::vector<std::string> args;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            args.push_back(m_sandbox->Files.WriteFile(name));
        return args;
    }

    QLineEdit* Editor() const { return m_window->findChild<QLineEdit*>(QStringLiteral("ListViewEditor")); }

private slots:
    void init() { Init(); }
    void cleanup() {
        ModalWindow::SetHook({});
        Cleanup();
    }

    void languages_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("built-in") << QString();
        for (const LanguageInfo& shipped : ShippedLanguages())
            QTest::newRow(shipped.Name.c_str()) << QString::fromStdString(shipped.Name);
    }

    // ---- Tab order ----

    // Tab enters the list and leaves it again with one press each way, so the boxes and links
    // under it are reached.
    void tabPassesThroughTheListOnce() {
        auto& w = Open(ThreeRows());
        QApplication::setActiveWindow(&w);
        ListView* view = w.View();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* after = QApplication::focusWidget();
        QVERIFY(after && after != view);
        QCOMPARE(after->objectName(), QStringLiteral("LabelSelectAll"));
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), view);
    }

    void linksActOnEnterAndSpace() {
        auto& w = Open(ThreeRows());
        QApplication::setActiveWindow(&w);
        auto* invert = Find<QLabel>("LabelSelectInvert");
        auto* all = Find<QLabel>("LabelSelectAll");
        QVERIFY(invert->focusPolicy() & Qt::TabFocus);
        invert->setFocus(Qt::TabFocusReason);
        QTest::keyClick(invert, Qt::Key_Space);
        QCOMPARE(w.Files().CheckedCount(), size_t(0));
        all->setFocus(Qt::TabFocusReason);
        QTest::keyClick(all, Qt::Key_Return);
        QCOMPARE(w.Files().CheckedCount(), size_t(3));
        QTest::keyClick(invert, Qt::Key_Enter);
        QCOMPARE(w.Files().CheckedCount(), size_t(0));
    }

    // ---- Menus ----

    // Every item of every menu has an access key, none used twice in one menu.
    void everyMenuItemHasItsOwnAccessKey_data() { languages_data(); }
    void everyMenuItemHasItsOwnAccessKey() {
        QFETCH(QString, language);
        if (language.isEmpty())
            Open();
        else
            OpenIn(language.toStdString());
        QStringList faults;
        for (QMenu* menu : Menus()) {
            std::set<QChar> keys;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible()) continue;
                const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
                if (mnemonic.isEmpty()) {
                    faults << menu->objectName() + QStringLiteral(": \"") + action->text() +
                                  QStringLiteral("\" has no access key");
                    continue;
                }
                const QChar key = QKeySequence(mnemonic[0].key()).toString().at(0).toUpper();
                if (!keys.insert(key).second)
                    faults << menu->objectName() + QStringLiteral(": ") + key +
                                  QStringLiteral(" twice, again in \"") + action->text() + QLatin1Char('"');
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The menu bar's own entries too.
        std::set<QChar> bar;
        for (QAction* action : w().menuBar()->actions()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(action->text()));
            QVERIFY(bar.insert(QKeySequence(mnemonic[0].key()).toString().at(0).toUpper()).second);
        }
    }

    void refreshHasAKey() {
        Open();
        QCOMPARE(Action("MenuRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
    }

    // ---- In-place editor ----

    void f2EditsEnterKeepsEscapeDrops() {
        auto& w = Open(ThreeRows());
        QApplication::setActiveWindow(&w);
        ListView* view = w.View();
        w.Files().FinishAdding();
        view->setFocus();
        view->selectRow(1);
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = Editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("b"));
        QTRY_VERIFY(editor->hasFocus());
        editor->setText(QStringLiteral("kept"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!Editor());
        const std::string* kept = w.Files().CustomName(w.Files().Path(1));
        QVERIFY(kept);
        QCOMPARE(*kept, std::string("kept.txt"));
        QVERIFY(view->hasFocus());

        // Escape: nothing typed is kept, neither then nor when the focus moves on later.
        view->selectRow(2);
        QTest::keyClick(view, Qt::Key_F2);
        editor = Editor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        editor->setText(QStringLiteral("dropped"));
        QTest::keyClick(editor, Qt::Key_Escape);
        Find<QComboBox>("ComboBoxFilter")->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!Editor());
        QVERIFY(!w.Files().CustomName(w.Files().Path(2)));
        QCOMPARE(Cell(2, 3), QStringLiteral("c.txt"));
        // The window is still there after the key: Escape closed the editor, not anything else.
        QVERIFY(w.isVisible());
    }

    // ---- Names for screen readers ----

    void mainWindowControlsAreNamed_data() { languages_data(); }
    void mainWindowControlsAreNamed() {
        QFETCH(QString, language);
        auto& window = language.isEmpty() ? Open(ThreeRows()) : OpenIn(language.toStdString(), ThreeRows());
        const QStringList faults = NamingFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void dialogControlsAreNamed_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("menu");
        for (const char* language : {"", "ENG", "CNS"})
            for (const char* menu :
                 {"MenuSet", "MenuItemFileTime", "MenuHistory", "MenuHelp", "MenuAbout", "MenuDonate"})
                QTest::addRow("%s %s", *language ? language : "built-in", menu)
                    << QString::fromLatin1(language) << QString::fromLatin1(menu);
    }
    void dialogControlsAreNamed() {
        QFETCH(QString, language);
        QFETCH(QString, menu);
        m_sandbox->Program.WriteFile("norvanta", "#!/bin/sh\n");
        if (language.isEmpty())
            Open(ThreeRows());
        else
            OpenIn(language.toStdString(), ThreeRows());
        QStringList faults;
        bool opened = false;
        ModalWindow::SetHook([&](QDialog& dialog) {
            opened = true;
            dialog.show();
            faults = NamingFaults(dialog);
            dialog.hide();
            return 0;
        });
        Action(menu.toLatin1().constData())->trigger();
        ModalWindow::SetHook({});
        QVERIFY(opened);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    MainWindow& w() const { return *m_window; }
};

QTEST_MAIN(MainWindowAccessibilityTest)
#include "main_window_accessibility_test.moc"
