// SPDX-License-Identifier: GPL-3.0-or-later
// One language at a time: the window and its dialogs run in English and in Chinese, every text
// they show is collected (captions, menus, hints, the status bar, the list's headers and statuses,
// questions, dialogs, the names a screen reader reads) and checked for the other language.
#include "app/dialogs.h"
#include "app/main_window_fixture.h"
#include "app/qt_translations.h"
#include "config/settings_file.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// Every text a window shows, each with where it was found.
class ShownTexts {
public:
    // Blank texts are dropped, so they neither produce faults nor add to Count.
    void Add(const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty()) m_texts.append({where, text});
    }
    // Reads the title and then every descendant, including widgets that are hidden at the moment,
    // so pages behind the current tab are covered too. Only tabs and actions are checked for
    // visibility.
    void AddWindow(QWidget& root, const QString& where) {
        Add(where + QStringLiteral(" title"), root.windowTitle());
        for (QWidget* widget : root.findChildren<QWidget*>()) {
            const QString name = where + QLatin1Char('/') + widget->objectName();
            Add(name + QStringLiteral(" hint"), widget->toolTip());
            Add(name + QStringLiteral(" name"), widget->accessibleName());
            // One caption per widget, by its type. A text box counts only when read-only, because
            // an editable one holds what the user typed. The checks after this chain stand apart
            // from it and run for each widget.
            if (auto* label = qobject_cast<QLabel*>(widget))
                Add(name, label->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                Add(name, button->text());
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                Add(name, group->title());
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                Add(name + QStringLiteral(" placeholder"), edit->placeholderText());
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && memo->isReadOnly())
                Add(name, memo->toPlainText());
            if (auto* tabs = qobject_cast<QTabWidget*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->isTabVisible(i)) Add(name + QStringLiteral(" tab"), tabs->tabText(i));
            // The fixed items of a drop-down; an editable box's items are the user's history, and
            // the languages go by their own names.
            if (auto* combo = qobject_cast<QComboBox*>(widget);
                combo && !combo->isEditable() && combo->objectName() != QStringLiteral("ComboBoxLang"))
                for (int i = 0; i < combo->count(); ++i)
                    Add(name + QStringLiteral(" item"), combo->itemText(i));
            if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
                for (int i = 0; i < tree->columnCount(); ++i)
                    Add(name + QStringLiteral(" header"), tree->headerItem()->text(i));
                // Cells of columns 0, 1 and 4 are left out of the language check; column 2, column
                // 3 and those from 5 on are taken.
                for (int row = 0; row < tree->topLevelItemCount(); ++row)
                    for (int i = 2; i < tree->columnCount(); ++i)
                        if (i != 4) Add(name + QStringLiteral(" cell"), tree->topLevelItem(row)->text(i));
            }
        }
        // Actions are not widgets, so the loop above does not meet them and they need a search of
        // their own.
        for (QAction* action : root.findChildren<QAction*>())
            if (!action->isSeparator() && action->isVisible())
                Add(where + QLatin1Char('/') + action->objectName(), action->text());
    }
    // A null menu adds nothing, so callers may pass on the result of a failed cast. Entries of
    // submenus are not followed.
    void AddMenu(QMenu* menu, const QString& where) {
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) Add(where, action->text());
    }

    // Texts of another language: any Han character where the language has none; a word of Latin
    // letters that is not a name, a key, a format or a file of the test where it writes with
    // another script.
    QStringList Faults(bool noHan, bool noLatin) const {
        // Two letters or more make a word, so a single letter such as the T of a shortcut passes.
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        // These parts are cut out before words are looked for. "取消置顶(Ctrl+T)" becomes "取消置顶(+T)",
        // which holds no word. Without Unicode properties a Han character is no word character to
        // the expression, so \b also matches where Han text touches a Latin name. A new name or
        // file type shown in the interface has to be added here, or the languages checked for
        // Latin words will report it.
        static const QRegularExpression kept(QStringLiteral(
            "<[^>]*>|Norvanta|\\b(OK|ISO|mm|txt|Ctrl|Shift|Tab|Enter|Esc|Delete|F\\d+|[KMGTP]?B|"
            "YYYY|MM|DD|HH|SS|HHnnss|YYYYMMDDHHnnss|jhead|Plugins|TAB|PCRE2?|Unicode|NFC|NFD|ASCII|Lua|nil|"
            "row(\\.\\w+)?)\\b|"
            "[\\w.-]+\\.(txt|jpg|png|md|pdf|mp3|zip|ini)\\b|/[^\\s]*|\\$\\d|\\\\[sdDwW]|\\[abc\\]|"
            "\\(\\.\\+\\)|https?://\\S+|\\S+@\\S+"));
        QStringList faults;
        for (const auto& [where, text] : m_texts) {
            if (noHan) {
                // Han characters, and the full-width punctuation that goes with them.
                for (QChar c : text)
                    if (c.script() == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
                        (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF)) {
                        faults << where + QStringLiteral(": \"") + text + QLatin1Char('"');
                        // One hit is enough; without the break a text would be listed once for
                        // each Han character.
                        break;
                    }
                // A count runs into its word ("0item(s)").
                QString rest = text;
                // File names go first, because one like "01b.txt" would otherwise look like a
                // count run into a word.
                rest.remove(kept);
                if (rest.contains(QRegularExpression(QStringLiteral("\\b\\d+[A-Za-z]"))))
                    faults << where + QStringLiteral(": \"") + text + QLatin1Char('"');
                // Languages in Latin letters stop here, since their own words would match the next
                // check. With both flags set, as for KOR and RUS, the text goes on; where Han is
                // allowed it comes straight to the word check.
                if (!noLatin) continue;
            }
            QString rest = text;
            rest.remove(kept);
            // A text can be listed twice when it fails both this check and one above.
            if (word.match(rest).hasMatch())
                faults << where + QStringLiteral(": \"") + text + QLatin1Char('"');
        }
        return faults;
    }
    qsizetype Count() const { return m_texts.size(); }

private:
    QList<std::pair<QString, QString>> m_texts;
};

} // namespace

// One test walks the window through states that each bring up other texts: selection, filter,
// broken pattern, conflict, finished run, undo question, menus, tag note and dialogs. Everything
// lands in one ShownTexts and is judged only at the end, so a failing row lists all its faulty
// texts together. The order of the steps matters, because the later ones rely on the files, the
// pattern and the run set up before them.
class MainWindowLanguageTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() {
        // A check that fails returns from the test at once. A hook still set then would hold
        // references to local variables that are gone.
        ModalWindow::SetHook({});
        Cleanup();
    }

    void everyShownTextIsInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("before"); // a language the window started in and left
        QTest::addColumn<bool>("noHan");
        QTest::addColumn<bool>("noLatin");
        // Latin letters can only be told from English by a reader; Han characters can.
        const std::pair<const char*, std::pair<bool, bool>> languages[] = {
            {"ENG", {true, false}}, {"CNS", {false, true}}, {"CHT", {false, true}}, {"JPN", {false, true}},
            {"KOR", {true, true}},  {"RUS", {true, true}},  {"DEU", {true, false}}, {"FRA", {true, false}},
            {"ESP", {true, false}}, {"PTB", {true, false}}, {"ITA", {true, false}}, {"PLK", {true, false}},
        };
        // Here before is empty: the window starts in the checked language and stays in it.
        for (const auto& [name, scripts] : languages)
            QTest::newRow(name) << QString::fromLatin1(name) << QString() << scripts.first << scripts.second;
        // These rows start in one language and change to another, to catch texts that were set
        // once at the start and not renewed.
        QTest::newRow("English after Chinese")
            << QStringLiteral("ENG") << QStringLiteral("CNS") << true << false;
        QTest::newRow("Chinese after English")
            << QStringLiteral("CNS") << QStringLiteral("ENG") << false << true;
        QTest::newRow("Russian after German")
            << QStringLiteral("RUS") << QStringLiteral("DEU") << true << true;
    }
    void everyShownTextIsInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, before);
        QFETCH(bool, noHan);
        QFETCH(bool, noLatin);
        m_sandbox->Program.WriteFile("norvanta", "#!/bin/sh\n");
        std::vector<std::string> args;
        // Three names chosen for the pattern used later: a and b match it, keep does not.
        for (const char* name : {"a.txt", "b.txt", "keep.txt"})
            args.push_back(m_sandbox->Files.WriteFile(std::string("in/") + name));
        // Qt's own texts as the program loads them (the tab bar's scroll buttons, for one).
        CopyShippedLanguages();
        // Loaded for the language under check, even when the window starts in another one.
        LoadQtTranslations(language.toStdString());
        auto& w = OpenIn((before.isEmpty() ? language : before).toStdString(), args);
        if (!before.isEmpty()) {
            // Changed in the settings while the window runs.
            ModalWindow::SetHook([&](QDialog&) {
                WriteSettingText(SettingsPath(), "Setting", "Language", language.toStdString());
                return int(QDialog::Accepted);
            });
            Action("MenuSet")->trigger();
            ModalWindow::SetHook({});
        }
        WriteSettingText(SettingsPath(), "Setting", "RefreshFileList", "0");
        ShownTexts shown;
        // Each call reads the status bar as it is at that moment, so it has to follow the action
        // whose text is wanted.
        const auto status = [&](const char* when) {
            shown.Add(QStringLiteral("status ") + QString::fromLatin1(when), w.StatusText());
        };
        status("at start");
        w.LabelSelectInvertClick();
        status("after invert");
        w.LabelSelectAllClick();
        status("checked");
        // A filter that leaves nothing.
        Find<QComboBox>("ComboBoxFilter")->setEditText(QStringLiteral("zzz"));
        status("filtered");
        // Clears the filter again, because the steps below need all three rows.
        Find<QComboBox>("ComboBoxFilter")->setEditText(QString());
        // A broken pattern, then a rename that leaves one row as it was and fails another.
        Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        Find<QAbstractButton>("CheckBoxRegex")->click();
        // Two groups are opened and not closed, so the expression cannot compile.
        Find<QPlainTextEdit>("MemoReplace")->setPlainText(QStringLiteral("((b"));
        status("bad pattern");
        shown.Add(QStringLiteral("find box hint"), Find<QPlainTextEdit>("MemoReplace")->toolTip());
        // Both a and b turn into x, so the second clashes with the first, while keep matches
        // nothing and stays as it is.
        Find<QPlainTextEdit>("MemoReplace")->setPlainText(QStringLiteral("^(a|b)$"));
        Find<QPlainTextEdit>("MemoReplaceTo")->setPlainText(QStringLiteral("x"));
        Cell(0, 3);
        // The label may appear only after the event loop has run, so wait for it before reading
        // the planned row.
        QTRY_VERIFY(Find<QLabel>("LabelConflicts")->isVisible());
        shown.Add(QStringLiteral("conflicts"), Find<QLabel>("LabelConflicts")->text());
        shown.Add(QStringLiteral("planned status"), Cell(1, 4));
        shown.Add(QStringLiteral("planned reason"), w.Model()->index(1, 4).data(Qt::ToolTipRole).toString());
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Action("MenuRename")->trigger();
        shown.Add(QStringLiteral("question before the run"), MessageBox::LastText());
        status("after the run");
        // One row for each of the three files, with the status the run left on it.
        for (int row = 0; row < 3; ++row)
            shown.Add(QStringLiteral("status of row ") + QString::number(row), Cell(row, 4));
        for (int column = 0; column < w.Model()->columnCount(); ++column)
            shown.Add(QStringLiteral("header"),
                      w.Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        // No keeps the renamed files as they are; only the wording of the question is wanted.
        MessageBox::SetNextAnswer(QMessageBox::No);
        Action("MenuCancelRename")->trigger();
        shown.Add(QStringLiteral("undo question"), MessageBox::LastText());

        // The row menu and the header's menu.
        w.View()->selectRow(0);
        QMenu* rows = w.ShowRowMenu(QPoint(5, 5));
        shown.AddMenu(rows, QStringLiteral("row menu"));
        // Closed at once, so that it is not still the active popup when the column menu is looked
        // up.
        if (rows) rows->close();
        // Queued before the menu is opened, because an open menu can hold the call below in its
        // own event loop. The shot then fires inside that loop, reads the menu and closes it so
        // the call can return.
        QTimer::singleShot(0, [&shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            shown.AddMenu(menu, QStringLiteral("column menu"));
            if (menu) menu->close();
        });
        w.ListView1ContextPopup(w.View()->horizontalHeader()->geometry().center());
        // The tag note.
        Find<QTabWidget>("PageControl1")->setCurrentIndex(5);
        // The note appears when the mouse enters the label; sending the event directly does
        // without a real pointer.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(Find<QLabel>("Label27"), &enter);
        if (QWidget* note = w.TagNote()) shown.AddWindow(*note, QStringLiteral("tag note"));
        // Taken late on purpose: by now the window carries the texts left by the run and the
        // conflict.
        shown.AddWindow(w, QStringLiteral("main window"));

        // Each dialog as it opens.
        ModalWindow::SetHook([&shown](QDialog& dialog) {
            dialog.show();
            shown.AddWindow(dialog, dialog.objectName());
            dialog.hide();
            return 0;
        });
        for (const char* menu :
             {"MenuSet", "MenuItemFileTime", "MenuHistory", "MenuHelp", "MenuAbout", "MenuDonate"})
            Action(menu)->trigger();
        ModalWindow::SetHook({});

        // Guards the test itself: if the collecting broke, an empty list would have no faults and
        // the row would pass.
        QVERIFY2(shown.Count() > 200, qPrintable(QString::number(shown.Count())));
        const QStringList faults = shown.Faults(noHan, noLatin);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(MainWindowLanguageTest)
#include "main_window_language_test.moc"
