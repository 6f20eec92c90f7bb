// The window and the command line are two faces of one engine: the same options, new names and
// renames from the same settings.
#include "app/dialogs.h"
#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "config/profile.h"
#include "platform/program_location.h"
#include "rules/rename_options.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// Runs the real window and the real command-line program on the same settings and compares what
// comes out: the options read back from the controls, a previewed name, or two whole folder trees
// after renaming. Expected options are built without the window, by giving the core the same entry
// that a changed control stands for. init makes a new sandbox for every test and data row; a test
// calls Open before it touches m_window, and cleanup destroys the window before the sandbox whose
// folders it uses. Q and S convert between the core's UTF-8 strings and Qt's.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string S(const QString& text) {
    return text.toStdString();
}

// Every file under the folder by its relative path, with its content.
std::map<std::string, std::string> TreeOf(const std::string& root) {
    // A map sorts by path, so two trees compare equal whatever order the file system lists them
    // in.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            // The trailing slash tells a folder from an empty file of the same name, and an empty
            // folder still counts in the comparison.
            tree[relative + "/"] = {};
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        tree[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

// The exit code of -1 stands for a run that never finished, so a check for 0 or 1 fails on it.
struct CliRun {
    int ExitCode = -1;
    QString Output;
};

// Starts the command line and blocks until it ends, for 60 seconds at most. Only standard output
// is returned; error output does not appear in it.
CliRun RunCli(const QStringList& args, const std::string& stateFolder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces the state folder inherited from the sandbox, so the child keeps its state apart
    // from the window's.
    env.insert(QStringLiteral("XDG_STATE_HOME"), Q(stateFolder));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NORVANTA_CLI_PATH), args);
    // False means that the program did not start or ran too long; a process still running is
    // killed when the QProcess goes out of scope.
    if (!process.waitForFinished(60000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

} // namespace

class FrontEndParityTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_window, so that the window is destroyed first even when the members go
    // without cleanup.
    std::unique_ptr<test::WindowSandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;

    MainWindow& Open() {
        m_window =
            std::make_unique<MainWindow>(MainWindow::StartOptions{{}, m_sandbox->Program.Path(), false});
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }

    // Sets the control to a value that differs from what it shows and returns that value as a
    // profile file writes it.
    std::string ChangeControl(std::string_view name) {
        // The lookup is by object name: a control carries the same name as its profile key.
        QWidget* widget = m_window->findChild<QWidget*>(Q(name));
        if (!widget) return {};
        // Covers check boxes and radio buttons. The state is read back after the change, because a
        // ticked radio button in an exclusive group does not let itself be unticked; the value
        // returned is then still -1.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setChecked(!button->isChecked());
            return button->isChecked() ? "-1" : "0";
        }
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            // The box gets a real line break, while the returned entry spells it as a backslash
            // and an n, which keeps it on one line.
            memo->setPlainText(QStringLiteral("a\nb"));
            return "a\\nb";
        }
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // Two candidates guarantee a change: with a minimum of 0, a box showing 0 goes to 7
            // and one showing 7 goes to 3. The range must reach minimum + 7, or the box would
            // clamp the value and differ from the one returned.
            const int value =
                spin->value() == spin->minimum() + 7 ? spin->minimum() + 3 : spin->minimum() + 7;
            spin->setValue(value);
            return std::to_string(value);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // A fixed list is changed by index but reported by its text. It needs at least four
            // entries for both choices to exist.
            if (!combo->isEditable()) {
                combo->setCurrentIndex(combo->currentIndex() == 2 ? 3 : 2);
                return S(combo->currentText());
            }
            // The blanks at both ends show up a front end that trims the text when the other does
            // not.
            combo->setEditText(QStringLiteral(" x<#>y "));
            return " x<#>y ";
        }
        return {};
    }

    // The spin boxes come from a list of their own, next to the profile keys. Both tests that walk
    // the controls use this list, so a key added to the table is tested without a change here.
    static std::vector<std::string> OptionControls() {
        std::vector<std::string> names;
        for (const ProfileKey& key : ProfileKeys())
            names.emplace_back(key.Name);
        for (std::string_view name : kDeleteSpinEdits)
            names.emplace_back(name);
        return names;
    }

private slots:
    void init() { m_sandbox = std::make_unique<test::WindowSandbox>(); }
    void cleanup() {
        m_window.reset();
        m_sandbox.reset();
    }

    void everyControlReadsAsTheCoreAppliesIt_data() {
        QTest::addColumn<QString>("name");
        for (const std::string& name : OptionControls())
            QTest::newRow(name.c_str()) << Q(name);
    }
    // The value from ChangeControl goes two ways: through the control into the window's options,
    // and through ApplyOptionEntry into a set of defaults. Both must end in equal options.
    void everyControlReadsAsTheCoreAppliesIt() {
        QFETCH(QString, name);
        auto& w = Open();
        // The starting point must be equal too, or the comparison below would measure an old
        // difference instead of the change.
        QCOMPARE(w.ReadRenameOptions(), DefaultRenameOptions());
        const std::string value = ChangeControl(S(name));
        QVERIFY2(m_window->findChild<QWidget*>(name), "the window has the control");
        RenameOptions expected = DefaultRenameOptions();
        const OptionEntryResult applied = ApplyOptionEntry(S(name), value, expected);
        QVERIFY2(applied.Ok, applied.Message.c_str());
        // Choosing a preset copies it into the template box, which the rules read.
        if (name == QStringLiteral("ComboBoxTemplate"))
            ApplyOptionEntry("ComboBoxTemplateAdd", value, expected);
        QCOMPARE(w.ReadRenameOptions(), expected);
        // An option that a control sets must change: a control the table reads but the window
        // ignores would otherwise pass. Ticking "no change" is the one that changes nothing.
        if (applied.Used && !name.startsWith(QStringLiteral("RadioNoChange")))
            QVERIFY(expected != DefaultRenameOptions());
    }

    void resetEqualsTheCoreReset() {
        auto& w = Open();
        for (const std::string& name : OptionControls())
            if (name != "Memo1" && name != "Memo2") ChangeControl(name);
        // The expectation starts from the changed options, not from the defaults, so an option
        // that the core's reset leaves alone must also survive the window's reset.
        RenameOptions expected = w.ReadRenameOptions();
        QVERIFY(expected != DefaultRenameOptions());
        ResetRenameOption(expected);
        w.ResetRenameOption();
        QCOMPARE(w.ReadRenameOptions(), expected);
    }

    void readingOptionsChangesNoControl() {
        auto& w = Open();
        auto* prefix = m_window->findChild<QComboBox*>(QStringLiteral("ComboBoxInsertPrefix"));
        // The list item begins with the tag and goes on with a description; the checks below make
        // sure that there is such an item and that it is more than the bare tag.
        const int index = prefix->findText(QStringLiteral("<##>"), Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        const QString description = prefix->itemText(index);
        QVERIFY(description != QStringLiteral("<##>"));
        // Typed (not picked), a description stays as typed; the rules read its tag.
        prefix->setEditText(description);
        QCOMPARE(w.ReadRenameOptions().Prefix, std::string("<##>"));
        w.AddFile(m_sandbox->Files.WriteFile("a.txt"));
        // Grabbing paints the rows at once, so any option reading that painting causes has
        // happened before the text is checked.
        m_window->View()->viewport()->grab();
        QCOMPARE(prefix->currentText(), description);
    }

    void ideographicSpaceGivesOneNameInBoth() {
        auto& w = Open();
        const std::string file = m_sandbox->Files.WriteFile("a.txt");
        w.AddFile(file);
        // U+3000 counts as white space for Qt's trimming but is three bytes in UTF-8, so code that
        // trims characters and code that trims bytes can disagree about it.
        const QString name = QString::fromUtf8("\u3000x");
        m_window->findChild<QComboBox*>(QStringLiteral("ComboBoxFileName"))->setEditText(name);
        const int column = w.Model()->ColumnOfKind(ColumnKind::NewFileName);
        const QString shown = w.Model()->index(0, column).data().toString();
        const CliRun cli = RunCli({QStringLiteral("preview"), QStringLiteral("--set"),
                                   QStringLiteral("ComboBoxFileName=") + name, Q(file)},
                                  m_sandbox->Files / "state");
        QCOMPARE(cli.ExitCode, 0);
        // A preview line is the path, a tab and the new name. Trimming the output is harmless to
        // the name, whose wide space stands after the tab and not at an end.
        QCOMPARE(cli.Output.trimmed(), Q(file) + QLatin1Char('\t') + shown);
        // Checked against a literal as well, since the two could agree on a wrong name.
        QCOMPARE(shown, name + QStringLiteral(".txt"));
    }

    void windowAndCliRenameTheSameTree_data() {
        QTest::addColumn<QStringList>("settings");
        // Without their digits, track 01.txt and track 02.txt are left with the same name, which
        // makes the clash.
        QTest::newRow("digits deleted, clashes resolved")
            << QStringList{QStringLiteral("CheckBoxDeleteNumber=-1"), QStringLiteral("CheckBoxSameName=-1")};
        QTest::newRow("digits deleted, clashes fail")
            << QStringList{QStringLiteral("CheckBoxDeleteNumber=-1")};
        // The anchors let the pattern match only a name that is exactly a or b; the other files
        // take part through the upper case alone.
        QTest::newRow("regex replace, upper case")
            << QStringList{QStringLiteral("CheckBoxRegex=-1"), QStringLiteral("MemoReplace=^(a|b)$"),
                           QStringLiteral("MemoReplaceTo=$1x"), QStringLiteral("RadioUppercase=-1")};
        QTest::newRow("counter per name") << QStringList{QStringLiteral("ComboBoxFileName=x_<##>"),
                                                         QStringLiteral("CheckBoxRestartCounter=-1")};
        // The prefix itself contains blanks, so the result depends on whether blanks are deleted
        // before or after it is inserted.
        QTest::newRow("prefix against a delete class") << QStringList{
            QStringLiteral("ComboBoxInsertPrefix=a b "), QStringLiteral("CheckBoxDeleteBlank=-1")};
    }
    void windowAndCliRenameTheSameTree() {
        QFETCH(QStringList, settings);
        const std::vector<std::string> names = {"a.txt",       "b.txt",     "track 01.txt", "track 02.txt",
                                                "track 3.TXT", "one/x.txt", "one/y 1.txt",  "two/z.txt"};
        // Each file holds its own original name, so the trees show which file ended under which
        // name; two swapped files would make a difference.
        for (const char* copy : {"gui", "cli"})
            for (const std::string& name : names)
                m_sandbox->Files.WriteFile(std::string(copy) + "/" + name, name);

        // The window, with its controls set from the same entries as a profile.
        auto& w = Open();
        Profile profile;
        for (const QString& setting : settings) {
            const std::string entry = S(setting);
            // Splits at the first equals sign, so a value may contain more of them.
            const size_t eq = entry.find('=');
            const std::string key = entry.substr(0, eq);
            const ProfileKey* known = FindProfileKey(key);
            QVERIFY2(known, key.c_str());
            // The entry carries the decoded text and the on/off reading side by side; only -1
            // counts as on.
            ProfileEntry e{key, known->Kind, DecodeMemo(entry.substr(eq + 1)), entry.substr(eq + 1) == "-1"};
            profile.Entries.push_back(e);
        }
        w.ApplyProfileEntries(profile);
        std::vector<std::string> guiPaths;
        for (const std::string& name : names)
            guiPaths.push_back(m_sandbox->Files / ("gui/" + name));
        // A fixed order for both sides: counters and clashes depend on which file comes first, and
        // the command line gets its paths in this same order.
        std::sort(guiPaths.begin(), guiPaths.end());
        for (const std::string& path : guiPaths)
            w.AddFile(path);
        // The command line renames the rows that can be renamed; so does the window when told to.
        MessageBox::SetAutoAnswer(QMessageBox::Yes);
        w.MenuRenameClick();

        QStringList args = {QStringLiteral("rename")};
        for (const QString& setting : settings)
            args << QStringLiteral("--set") << setting;
        // Swaps the root and keeps the rest: gui/one/x.txt becomes cli/one/x.txt.
        for (const std::string& path : guiPaths)
            args << Q(m_sandbox->Files / ("cli/" + path.substr((m_sandbox->Files / "gui/").size())));
        const CliRun cli = RunCli(args, m_sandbox->Files / "state");
        // A run with failed renames may report 1, which the row with unresolved clashes needs; a
        // run that did not finish gives -1 and stops here.
        QVERIFY2(cli.ExitCode == 0 || cli.ExitCode == 1, qPrintable(cli.Output));

        const auto gui = TreeOf(m_sandbox->Files / "gui");
        const auto byCli = TreeOf(m_sandbox->Files / "cli");
        QCOMPARE(gui, byCli);
        // The case changed something: identical trees of untouched files would prove nothing.
        std::map<std::string, std::string> untouched;
        // Built in the form TreeOf returns: a file maps to its content, a folder ends in a slash
        // and maps to nothing.
        for (const std::string& name : names)
            untouched[name] = name;
        for (const std::string folder : {"one/", "two/"})
            untouched[folder] = {};
        QVERIFY(gui != untouched);
    }
};

QTEST_MAIN(FrontEndParityTest)
#include "front_end_parity_test.moc"
