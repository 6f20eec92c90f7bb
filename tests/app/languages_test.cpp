// SPDX-License-Identifier: GPL-3.0-or-later
// The window in each shipped language: chosen by the locale, shown whole at 1024×768, with Qt's
// own dialogs, the help, About and Donate in the same language.
#include "app/file_time_dialog.h"
#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/settings_dialog.h"
#include "base/atomic_file.h"
#include "config/language.h"
#include "config/plural_rules.h"
#include "info/about_window.h"
#include "info/donate_window.h"
#include "info/help_window.h"
#include "widgets/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace norvanta;

namespace {

// Opens the windows in the shipped languages and compares what they show with the language files
// of the source tree. init copies those files into a new sandbox, a test writes the settings file
// or sets the locale there, and only then creates the window, so that it starts in that language.
// Expected texts come from ShippedText, which reads the source files and not the sandbox's copies.
// The layout tests show a window, let its events run and pass it to CutOrOverlapping, which
// returns one line per fault; an empty list is a pass. The _data functions make one row per
// language, or per language and variant, so a failure names the language.
std::string SourceLanguageFolder() {
    return std::string(NORVANTA_SOURCE_DIR) + "/Language/";
}

// A key that the file lacks gives "?", so a comparison with the window's real text fails rather
// than matching an empty string.
QString ShippedText(const std::string& language, std::string_view key) {
    return ToQ(ReadLanguageText(key, SourceLanguageFolder() + language + ".ini", "?"));
}

// Sets LC_ALL and LANGUAGE for one scope (null unsets one), as a user's session would.
class LocaleScope {
public:
    // Each old value is saved before it is overwritten. nullopt records that the variable was not
    // set, which is different from set but empty.
    LocaleScope(const char* lcAll, const char* language) {
        for (size_t i = 0; i < 2; ++i) {
            m_saved[i] =
                qEnvironmentVariableIsSet(kNames[i]) ? std::optional(qgetenv(kNames[i])) : std::nullopt;
            const char* value = i == 0 ? lcAll : language;
            if (value)
                qputenv(kNames[i], value);
            else
                qunsetenv(kNames[i]);
        }
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~LocaleScope() {
        for (size_t i = 0; i < 2; ++i)
            if (m_saved[i])
                qputenv(kNames[i], *m_saved[i]);
            else
                qunsetenv(kNames[i]);
    }
    // A copy would restore the variables a second time, perhaps in the middle of another scope.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    // The order is tied to the constructor, which takes index 0 as lcAll and index 1 as language.
    static constexpr const char* kNames[2] = {"LC_ALL", "LANGUAGE"};
    std::optional<QByteArray> m_saved[2];
};

// Gives the caption of a button, label or group box. Other widgets give an empty text, which
// CutOrOverlapping takes as having no caption.
QString ShownText(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    return {};
}

// What of the window a user cannot read whole: a caption cut short, a caption overlapping
// another control of its own container, or tabs that no longer fit their bar.
QStringList CutOrOverlapping(QWidget& root) {
    QStringList faults;
    // Widgets on a tab page that is not current do not count as visible, so a caller has to go
    // through the pages and check each one. Widgets without an area are left out too.
    const auto visible = [&root](QWidget* widget) {
        return widget->isVisibleTo(&root) && !widget->size().isEmpty();
    };
    const auto name = [](QWidget* widget) {
        return widget->objectName() + QStringLiteral(" \"") + ShownText(widget) + QLatin1Char('"');
    };
    QList<QWidget*> controls;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!visible(widget)) continue;
        // A tab bar gets checks of its own and then leaves the loop, so it takes no part in the
        // overlap check.
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            // Tabs that overflow scroll or shorten their texts.
            int needed = 0;
            // Adds up the widths of the visible tabs and also catches a tab narrower than its own
            // text. Three tabs of 100 pixels need 300, so a bar 250 wide is reported as
            // overflowing.
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                needed += tabs->tabRect(i).width();
                if (tabs->tabRect(i).width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                    faults << QStringLiteral("tab \"") + tabs->tabText(i) + QStringLiteral("\" cut");
            }
            if (needed > tabs->width())
                faults << QStringLiteral("tabs of ") + tabs->parentWidget()->objectName() +
                              QStringLiteral(" overflow");
            continue;
        }
        const bool captioned = !ShownText(widget).isEmpty();
        // Combo and spin boxes have no caption to measure, but a caption may still run into them,
        // so they are kept for the overlap check.
        const bool field = qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
        if (!captioned && !field) continue;
        // Parts inside a combo or spin box, such as its line edit, belong to that control and are
        // not checked as controls of their own.
        if (qobject_cast<QComboBox*>(widget->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
            continue;
        // Added before the caption checks, so a tool button that shows only its icon still counts
        // for overlaps.
        controls << widget;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* tool = qobject_cast<QToolButton*>(widget);
        // A tool button shows its caption only when the tool bar is set to show text.
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
        // A label that wraps its words may rightly be narrower than its text on one line, so it is
        // not measured.
        if (captioned && !(label && label->wordWrap())) {
            // Group boxes and tool buttons are measured by their text without the & marks, plus 4
            // pixels; other widgets by their size hint. A tool button whose text is 30 pixels wide
            // wants 34, so at 33 it is reported as "cut: 33 < 34".
            const int want =
                qobject_cast<QGroupBox*>(widget) || tool
                    ? widget->fontMetrics().horizontalAdvance(ShownText(widget).remove(QLatin1Char('&'))) + 4
                    : widget->sizeHint().width();
            if (widget->width() < want)
                faults << name(widget) + QStringLiteral(" cut: %1 < %2").arg(widget->width()).arg(want);
        }
    }
    // Starting j after i compares each pair once and never a control with itself.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A geometry is relative to the parent, so only rectangles with the same parent can be
            // compared.
            if (a->parentWidget() != b->parentWidget()) continue;
            // Controls that merely touch pass: beside one at x 0 with width 100, a neighbour in
            // the same row may start at 100, while 99 is an overlap.
            if (a->geometry().intersects(b->geometry()))
                faults << name(a) + QStringLiteral(" overlaps ") + name(b);
        }
    return faults;
}

} // namespace

class LanguagesTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, and so destroyed after it, because the window works in the
    // sandbox's folders.
    std::unique_ptr<test::WindowSandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
    std::vector<LanguageInfo> m_languages;

    // Replaces the whole settings file, so call it before the window or dialog is created. An
    // empty language leaves an empty file with no stored choice, and the locale then decides.
    void WriteSettings(const std::string& language) {
        m_sandbox->Program.WriteFile(
            "norvanta.ini", language.empty() ? std::string() : "[Setting]\nLanguage=" + language + "\n");
    }
    MainWindow& Open() {
        // The new window is built before an earlier one is destroyed, so a reference from a
        // previous Open is no longer valid after this.
        m_window =
            std::make_unique<MainWindow>(MainWindow::StartOptions{{}, m_sandbox->Program.Path(), false});
        m_window->show();
        // Only a warning, because QVERIFY returns without a value and cannot be used in a function
        // that returns one.
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }
    QString MenuTitle(const char* name) const {
        auto* menu = m_window->findChild<QMenu*>(QString::fromLatin1(name));
        return menu ? menu->title() : QStringLiteral("(no menu)");
    }
    void addLanguageRows() {
        QTest::addColumn<QString>("language");
        for (const LanguageInfo& language : InstalledLanguages(SourceLanguageFolder()))
            QTest::newRow(language.Name.c_str()) << QString::fromStdString(language.Name);
    }

private slots:
    void initTestCase() {
        m_languages = InstalledLanguages(SourceLanguageFolder());
        // Fails when a language file is added, lost or no longer recognised; the number has to
        // change together with the folder.
        QCOMPARE(m_languages.size(), size_t(12));
    }
    void init() {
        m_sandbox = std::make_unique<test::WindowSandbox>();
        // WindowSandbox points the program path at this name, so a file is put there.
        m_sandbox->Program.WriteFile("norvanta", "#!/bin/sh\n");
        for (const LanguageInfo& language : m_languages) {
            // Copied rather than read in place, so a test can add files to Language/ without
            // touching the source tree.
            const Result<std::string> text = ReadFileContent(SourceLanguageFolder() + language.Name + ".ini");
            QVERIFY(text.has_value());
            m_sandbox->Program.WriteFile("Language/" + language.Name + ".ini", *text);
        }
    }
    void cleanup() {
        // The window goes first, while its folders still exist.
        m_window.reset();
        m_sandbox.reset();
        // Asks for ENG so that the next test does not begin with the Qt translations of the last
        // language.
        LoadQtTranslations("ENG");
    }

    // With no language stored, each locale a file declares brings that file into the window,
    // and the window counts in the language's plural forms.
    void localeChoosesTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("locale");
        // One row for each locale that a file declares; a file with three locales gives three
        // rows. The encoding is added because the files name locales without it.
        for (const LanguageInfo& language : InstalledLanguages(SourceLanguageFolder()))
            for (const std::string& locale : language.Locales)
                QTest::newRow((language.Name + " " + locale).c_str())
                    << QString::fromStdString(language.Name) << QByteArray::fromStdString(locale + ".UTF-8");
    }
    void localeChoosesTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QByteArray, locale);
        // Must be in force before Open. LANGUAGE is unset so that the value of the session running
        // the tests cannot influence the choice.
        const LocaleScope scope(locale.constData(), nullptr);
        WriteSettings("");
        MainWindow& w = Open();
        QCOMPARE(MenuTitle("MenuFile"), ShippedText(language.toStdString(), "MenuFile"));
        const TextLookup text = LanguageFileLookup(SourceLanguageFolder() + language.toStdString() + ".ini");
        // One file gives a count of 1, so the status text must use the form that the language has
        // for one, not its general plural.
        m_sandbox->Files.WriteFile("one.txt");
        w.AddFile(m_sandbox->Files / "one.txt");
        QCOMPARE(w.StatusText(), ToQ(FormatText(PluralText(text, texts::kRowCount, 1), {"1"})));
    }

    // A file made before files said whom they are for: chosen by name, it works as it did.
    void handMadeFileStillWorks() {
        // Declares no locales and only three keys, so it can be chosen by name alone and leaves
        // most texts without an entry.
        m_sandbox->Program.WriteFile("Language/XYZ.ini",
                                     "[Language]\nMenuFile=&Dossiers\nRowCount=%d things\nRefresh=Reload\n");
        {
            // No shipped file is expected to declare this locale, so the window falls back to ENG
            // and does not pick XYZ. The block restores the session's locale before the second
            // half.
            const LocaleScope scope("xy_ZZ.UTF-8", nullptr);
            WriteSettings("");
            Open();
            QCOMPARE(MenuTitle("MenuFile"), ShippedText("ENG", "MenuFile"));
        }
        WriteSettings("XYZ");
        MainWindow& w = Open();
        QCOMPARE(MenuTitle("MenuFile"), QStringLiteral("&Dossiers"));
        // A component the file does not name has no caption; a key it lacks, the built-in text.
        QCOMPARE(MenuTitle("MenuItem11"), QString());
        // The files add up, so the list holds n rows after each step. The file has a single form
        // for the count, and 1 therefore reads "1 things".
        for (int n : {1, 2}) {
            m_sandbox->Files.WriteFile(std::to_string(n) + ".txt");
            w.AddFile(m_sandbox->Files / (std::to_string(n) + ".txt"));
            QCOMPARE(w.StatusText(), QString::number(n) + QStringLiteral(" things"));
        }
        auto* refresh = w.findChild<QAbstractButton*>(QStringLiteral("ToolButtonRefresh"));
        QVERIFY(refresh);
        QCOMPARE(refresh->toolTip(), QStringLiteral("Reload"));
    }

    // Every caption whole and apart from its neighbours, on every page, at 1024×768.
    void mainWindowFitsAt1024x768_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("toolBarText");
        for (const LanguageInfo& language : InstalledLanguages(SourceLanguageFolder()))
            for (bool text : {true, false})
                QTest::newRow((language.Name + (text ? "" : " with icons only")).c_str())
                    << QString::fromStdString(language.Name) << text;
    }
    void mainWindowFitsAt1024x768() {
        QFETCH(QString, language);
        QFETCH(bool, toolBarText);
        WriteSettings(language.toStdString());
        // Writes the whole file again, so the language line has to be repeated beside ShowText.
        if (!toolBarText)
            m_sandbox->Program.WriteFile("norvanta.ini",
                                         "[Setting]\nLanguage=" + language.toStdString() + "\nShowText=0\n");
        MainWindow& w = Open();
        w.resize(1024, 768);
        // Lets the layout settle at the new size before anything is measured.
        QCoreApplication::processEvents();
        // A window cannot be made smaller than its minimum size, so this fails when a language's
        // texts force it to be wider or higher.
        QCOMPARE(w.size(), QSize(1024, 768));
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        QStringList faults;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            // Only the current page counts as visible in CutOrOverlapping, so each page is brought
            // to the front and laid out before the check.
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& fault : CutOrOverlapping(w))
                if (!faults.contains(fault)) faults << pages->tabText(i) + QStringLiteral(": ") + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Each column at least as wide as its title.
        QHeaderView* header = w.View()->horizontalHeader();
        // Leaves 8 pixels beside the title: one that is 60 wide needs a column of at least 68.
        for (int c = 0; c < w.Model()->columnCount(); ++c) {
            const QString title = w.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(title) + 8,
                     qPrintable(title));
        }
        // The menu bar shows every menu.
        QMenuBar* bar = w.menuBar();
        int menus = 0;
        for (QAction* action : bar->actions())
            if (action->isVisible()) {
                // A menu that finds no room in the bar has no area there or lies outside it, so
                // both are checked.
                QVERIFY2(!bar->actionGeometry(action).isEmpty(), qPrintable(action->text()));
                QVERIFY2(bar->rect().contains(bar->actionGeometry(action)), qPrintable(action->text()));
                ++menus;
            }
        // Keeps the loop from passing merely because it found no visible menus.
        QVERIFY(menus >= 4);
    }

    void settingsDialogFits_data() { addLanguageRows(); }
    void settingsDialogFits() {
        QFETCH(QString, language);
        WriteSettings(language.toStdString());
        SettingsDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog is not resized here, so this checks the size that it takes for itself in the
        // language.
        QVERIFY(dialog.width() <= 1024 && dialog.height() <= 768);
        QCOMPARE(dialog.windowTitle(), ShippedText(language.toStdString(), "Setting"));
        auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        QStringList faults;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            faults << CutOrOverlapping(dialog);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void fileTimeDialogFits_data() { addLanguageRows(); }
    void fileTimeDialogFits() {
        QFETCH(QString, language);
        WriteSettings(language.toStdString());
        // The callback supplies no files; only the captions and the layout matter here.
        FileTimeDialog dialog([] { return std::vector<std::string>{}; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.width() <= 1024 && dialog.height() <= 768);
        QCOMPARE(dialog.windowTitle(), ShippedText(language.toStdString(), "Modify file time"));
        const QStringList faults = CutOrOverlapping(dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        auto* sync = dialog.findChild<QAbstractButton*>(QStringLiteral("Button4"));
        QVERIFY(sync);
        QCOMPARE(sync->text(), ShippedText(language.toStdString(), "Button4"));
    }

    // Qt's own buttons and file dialogs (qt6-translations-l10n) in the interface language.
    void qtDialogsFollow_data() { addLanguageRows(); }
    void qtDialogsFollow() {
        QFETCH(QString, language);
        // Qt's source texts are already English, so there is nothing to load and false is the
        // expected answer.
        if (language == QStringLiteral("ENG")) {
            QVERIFY(!LoadQtTranslations("ENG"));
            return;
        }
        if (!LoadQtTranslations(language.toStdString()))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        // translate returns the source text when it finds no translation, so getting "Cancel" back
        // means that the language did not take effect.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        QVERIFY2(cancel != QStringLiteral("Cancel"), qPrintable(cancel));
    }

    // The help text, the About and Donate bodies in the language of the window.
    void infoWindowsInTheLanguage_data() { addLanguageRows(); }
    void infoWindowsInTheLanguage() {
        QFETCH(QString, language);
        const std::string name = language.toStdString();
        WriteSettings(name);
        const HelpTextChoice help = HelpTextFor(name);
        // Ties the text to the digest stored beside it, so an edit to one without the other fails.
        QCOMPARE(HelpTextDigest(help.Text), std::string(help.Md5));
        // A language without a help text of its own must not pass by being given the one for CNS.
        if (name != "CNS") QVERIFY(help.Text != HelpTextFor("CNS").Text);
        HelpWindow window;
        window.show();
        QCOMPARE(window.windowTitle(), ToQ(WithoutMnemonic(ShippedText(name, "MenuHelp").toStdString())));
        const QString shown = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        QVERIFY(!shown.isEmpty());
        // Compares the first line without its first three bytes. With the line feed at byte 20
        // this takes 17 bytes, from 3 to 19.
        QVERIFY(shown.startsWith(ToQ(std::string(help.Text.substr(3, help.Text.find('\n') - 3)))));
        // Every tag the template page offers is explained.
        for (const char* tag : {"<name>", "<n3s10i2#>", "<pdate>", "<h>"})
            QVERIFY2(shown.contains(QLatin1String(tag)), tag);

        const TextLookup text = LanguageFileLookup(LanguageFilePath(name));
        // The three texts are joined by carriage returns, not line feeds, and must come in this
        // order with nothing else between them.
        QCOMPARE(DonateThanksText(text).split(QLatin1Char('\r')),
                 QStringList({ShippedText(name, "ThanksForUsing"), ShippedText(name, "ThanksForDonating"),
                              ShippedText(name, "ThanksForSupport")}));
        DonateWindow donate;
        // The menu caption may carry a mnemonic mark that a window title does not, so it is
        // removed before comparing.
        QCOMPARE(donate.windowTitle(), ToQ(WithoutMnemonic(ShippedText(name, "MenuDonate").toStdString())));
        AboutWindow about;
        about.show();
        // The layout check below needs real sizes, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.windowTitle(), ToQ(WithoutMnemonic(ShippedText(name, "MenuAbout").toStdString())));
        auto* rights = about.findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(rights);
        QCOMPARE(rights->text(), ShippedText(name, "AboutCopyright"));
        const QStringList faults = CutOrOverlapping(about);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(LanguagesTest)
#include "languages_test.moc"
