// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the command line are two faces of one engine: the same options, new names and
// renames from the same settings.
#include "app/dialogs.h"
#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/pages/text_lines_view.h"
#include "config/profile.h"
#include "platform/program_location.h"
#include "rules/rename_options.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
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

struct CliRun {
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

CliRun RunCli(const QStringList& args, const std::string& stateFolder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), Q(stateFolder));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NORVANTA_CLI_PATH), args);
    if (!process.waitForFinished(60000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Where hand-given names come from in a case of the parity table.
enum class HandGiven { None, TextMode, InPlace, Profile };

struct ParityCase {
    const char* Name = {};
    std::vector<std::string> Files = {};    // made in both copies, listed in this order
    std::vector<std::string> Settings = {}; // profile entries, NAME=VALUE
    HandGiven Hand = HandGiven::None;
    std::vector<std::pair<int, std::string>> Lines = {}; // row and the line typed (or the profile's line)
    std::vector<std::string> Blockers = {};              // files that appear once the rows are listed
    std::vector<std::string> Paths = {};                 // what is listed, when not the files themselves
    bool SortByName = false;
    std::string Filter = {};
    bool Random = false; // names differ between the two processes; each must agree with itself
    bool Run = false;    // then rename, count the conflicts left, undo and redo
    // Files copied from the test data (name in the copies, file under data/metadata/), listed
    // after the others.
    std::vector<std::pair<std::string, std::string>> Fixtures = {};
};

const std::vector<ParityCase>& ParityCases() {
    const std::string longBase(250, 'l');
    static const std::vector<ParityCase> cases = {
        {.Name = "plain rule", .Files = {"a.txt", "b.txt"}, .Settings = {"ComboBoxInsertSuffix=_x"}},
        {.Name = "long names are cut",
         .Files = {longBase + ".txt", "short.txt"},
         .Settings = {"ComboBoxInsertPrefix=0123456789"}},
        {.Name = "clashes are numbered",
         .Files = {"a1.txt", "a2.txt", "a3.txt"},
         .Settings = {"CheckBoxDeleteNumber=-1", "CheckBoxSameName=-1"}},
        {.Name = "clashes fail", .Files = {"a1.txt", "a2.txt"}, .Settings = {"CheckBoxDeleteNumber=-1"}},
        {.Name = "text mode lines",
         .Files = {"a1.txt", "b.txt", "c.txt"},
         .Settings = {"ComboBoxInsertSuffix=_x"},
         .Hand = HandGiven::TextMode,
         .Lines = {{0, "a1_edited"}, {2, "z"}}},
        {.Name = "an in-place edit",
         .Files = {"a1.txt", "b.txt"},
         .Settings = {"RadioUppercase=-1"},
         .Hand = HandGiven::InPlace,
         .Lines = {{1, "oops"}}},
        {.Name = "a profile's lines",
         .Files = {"Holiday Photo.png", "IMG_0001.jpg", "c.txt"},
         .Settings = {"ComboBoxInsertSuffix=_s"},
         .Hand = HandGiven::Profile,
         .Lines = {{0, "abc123def"}, {1, "Holiday Photo 2023"}}},
        {.Name = "random names",
         .Files = {"a.txt", "b.txt", "c.txt"},
         .Settings = {"RadioRandomNumber=-1"},
         .Random = true,
         .Run = true},
        {.Name = "sorted and filtered",
         .Files = {"c3.txt", "a1.txt", "b2.txt", "skip.md"},
         .Settings = {"ComboBoxInsertPrefix=<#>_"},
         .SortByName = true,
         .Filter = "\\d"},
        {.Name = "folders with contents",
         .Files = {"one/x.txt", "one/y.txt", "two/z.txt"},
         .Settings = {"CheckBoxDirRename=-1", "RadioUppercase=-1"},
         .Paths = {"one", "two"}},
        // Names from the files' content, which the window reads on a worker while the rows wait.
        {.Name = "digests of the content",
         .Files = {"a.txt", "b.txt", "c.txt"},
         .Settings = {"ComboBoxTemplateAdd=<sha256:8>_<name>_<crc32>"}},
        {.Name = "tags of the content, counted per name",
         .Files = {"notes.txt"},
         .Settings = {"ComboBoxTemplateAdd=<artist>_<##>", "CheckBoxRestartCounter=-1"},
         .Fixtures = {{"song.mp3", "tagged.mp3"}, {"tune.flac", "tagged.flac"}, {"other.ogg", "tagged.ogg"}}},
        {.Name = "a run with failures, undo and redo",
         .Files = {"a.txt", "b.txt", "c.txt"},
         .Settings = {"ComboBoxInsertSuffix=_n"},
         .Blockers = {"b_n.txt"},
         .Run = true},
    };
    return cases;
}

// One row as a front end shows it: the listed path (under its copy), the new name, and whether
// the row would fail.
struct ShownRow {
    std::string Path;
    std::string Name;
    bool Fails = false;
    bool operator==(const ShownRow&) const = default;
};

// The rows as lines, so that a difference is shown row by row.
QStringList Described(const std::vector<ShownRow>& rows) {
    QStringList lines;
    for (const ShownRow& row : rows)
        lines << Q(row.Path + " -> " + row.Name + (row.Fails ? " (fails)" : ""));
    return lines;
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

    std::vector<ShownRow> WindowRows(const std::string& copy) {
        MainWindow& w = *m_window;
        const int nameColumn = w.Model()->ColumnOfKind(ColumnKind::NewFileName);
        const int statusColumn = w.Model()->ColumnOfKind(ColumnKind::Status);
        // Painting asks for the plan; the numbered names and planned failures come with it, once
        // the files the names need are read.
        if (!QTest::qWaitFor(
                [&] {
                    w.View()->viewport()->grab();
                    w.Model()->index(0, nameColumn).data();
                    return !w.ReadingNames() && w.PlanReady();
                },
                10000))
            qWarning("no plan");
        std::vector<ShownRow> rows;
        for (int row = 0; row < w.Model()->rowCount(); ++row) {
            const std::string path = w.Files().FileList()[static_cast<size_t>(row)];
            rows.push_back({path.substr(copy.size()), S(w.Model()->index(row, nameColumn).data().toString()),
                            !w.Model()->index(row, statusColumn).data().toString().isEmpty()});
        }
        return rows;
    }

    static std::vector<ShownRow> CliRows(const CliRun& run, const std::string& copy) {
        std::vector<ShownRow> rows;
        for (const QString& line : run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QJsonObject row = QJsonDocument::fromJson(line.toUtf8()).object();
            const std::string old = S(row.value(QStringLiteral("old")).toString());
            const std::string now = S(row.value(QStringLiteral("new")).toString());
            const QString outcome = row.value(QStringLiteral("outcome")).toString();
            const bool fails = outcome == QStringLiteral("failed") ||
                               outcome == QStringLiteral("target-exists") ||
                               outcome == QStringLiteral("missing");
            rows.push_back({old.substr(copy.size()), now.substr(now.rfind('/') + 1), fails});
        }
        return rows;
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

    void everyRowShowsWhatBothFrontEndsDo_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < ParityCases().size(); ++i)
            QTest::newRow(ParityCases()[i].Name) << static_cast<int>(i);
    }
    void everyRowShowsWhatBothFrontEndsDo() {
        QFETCH(int, index);
        const ParityCase& c = ParityCases()[static_cast<size_t>(index)];
        const std::string gui = m_sandbox->Files / "gui/";
        const std::string cli = m_sandbox->Files / "cli/";
        for (const std::string& copy : {gui, cli}) {
            for (const std::string& name : c.Files)
                m_sandbox->Files.WriteFile(copy.substr(m_sandbox->Files.Path().size() + 1) + name, name);
            for (const auto& [name, fixture] : c.Fixtures)
                fs::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + fixture, copy + name);
        }
        std::vector<std::string> listed = c.Paths.empty() ? c.Files : c.Paths;
        for (const auto& [name, fixture] : c.Fixtures)
            listed.push_back(name);

        Profile profile;
        for (const std::string& entry : c.Settings) {
            const size_t eq = entry.find('=');
            const ProfileKey* known = FindProfileKey(entry.substr(0, eq));
            QVERIFY2(known, entry.c_str());
            profile.Entries.push_back({entry.substr(0, eq), known->Kind, DecodeMemo(entry.substr(eq + 1)),
                                       entry.substr(eq + 1) == "-1"});
        }
        QStringList cliArgs;
        for (const std::string& setting : c.Settings)
            cliArgs << QStringLiteral("--set") << Q(setting);

        // ---- The window ----
        auto& w = Open();
        MessageBox::SetAutoAnswer(QMessageBox::Yes);
        const std::string profileFile = m_sandbox->Files / "profile.txt";
        if (c.Hand == HandGiven::Profile) {
            std::string memo;
            for (const auto& [row, line] : c.Lines)
                memo += (memo.empty() ? "" : "\n") + line;
            Profile withLines = profile;
            withLines.Entries.push_back({"Memo1", ProfileKind::Memo, memo, false});
            QVERIFY(norvanta::ExportOption(profileFile, withLines));
            cliArgs << QStringLiteral("--profile") << Q(profileFile) << QStringLiteral("--profile-names");
        } else {
            w.ApplyProfileEntries(profile);
        }
        for (const std::string& path : listed)
            w.AddFile(gui + path);
        if (!c.Filter.empty()) {
            m_window->findChild<QComboBox*>(QStringLiteral("ComboBoxFilter"))->setEditText(Q(c.Filter));
            w.ComboBoxFilterChange();
            cliArgs << QStringLiteral("--filter") << Q(c.Filter);
        }
        if (c.SortByName) {
            w.SortByColumn(w.Model()->ColumnOfKind(ColumnKind::FileName));
            cliArgs << QStringLiteral("--sort") << QStringLiteral("name");
        }
        // The profile comes after the rows, as a user imports one into a list.
        if (c.Hand == HandGiven::Profile) QVERIFY(w.ImportOption(profileFile));
        if (c.Hand == HandGiven::TextMode) {
            auto* pages = m_window->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            pages->setCurrentIndex(6);
            QAbstractItemModel* lines = m_window->findChild<TextLinesView*>(QStringLiteral("Memo1"))->model();
            for (const auto& [row, line] : c.Lines)
                QVERIFY(lines->setData(lines->index(row, 0), Q(line)));
            pages->setCurrentIndex(0);
        }
        if (c.Hand == HandGiven::InPlace) {
            for (const auto& [row, line] : c.Lines) {
                w.View()->setCurrentIndex(w.Model()->index(row, 2));
                w.View()->selectRow(row);
                w.ListView1DblClick();
                auto* editor = w.View()->findChild<QLineEdit*>(QStringLiteral("ListViewEditor"));
                QVERIFY(editor);
                editor->setText(Q(line));
                w.EditExitHandler();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        // Text mode and in-place names reach the command line as a name list of the same names.
        if (c.Hand == HandGiven::TextMode || c.Hand == HandGiven::InPlace) {
            QCOMPARE(w.Files().CustomNameCount(), c.Lines.size());
            const std::string names = m_sandbox->Files / "names.txt";
            std::ofstream out(names, std::ios::binary);
            for (const auto& [row, line] : c.Lines) {
                const std::string path = w.Files().FileList()[static_cast<size_t>(row)];
                out << cli + path.substr(gui.size()) << '\t' << *w.Files().CustomName(path) << '\n';
            }
            out.close();
            cliArgs << QStringLiteral("--names") << Q(names);
        }
        // The list is painted (and planned) before the blockers come.
        if (!c.Blockers.empty()) WindowRows(gui);
        for (const std::string& copy : {gui, cli})
            for (const std::string& name : c.Blockers)
                m_sandbox->Files.WriteFile(copy.substr(m_sandbox->Files.Path().size() + 1) + name, "blocker");
        // Refresh sees the files that came meanwhile.
        w.BitBtnRefreshClick();
        const std::vector<ShownRow> shown = WindowRows(gui);

        // ---- The command line ----
        QStringList args = QStringList{QStringLiteral("preview"), QStringLiteral("--json")} + cliArgs;
        for (const std::string& path : listed)
            args << Q(cli + path);
        const CliRun preview = RunCli(args, m_sandbox->Files / "state");
        QVERIFY2(preview.ExitCode == 0 || preview.ExitCode == 1, qPrintable(preview.Errors));
        const std::vector<ShownRow> planned = CliRows(preview, cli);

        if (c.Random) {
            const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}\\.txt$"));
            QCOMPARE(shown.size(), planned.size());
            for (size_t i = 0; i < shown.size(); ++i) {
                QVERIFY(hex.match(Q(shown[i].Name)).hasMatch());
                QVERIFY(hex.match(Q(planned[i].Name)).hasMatch());
            }
            // Painted again, the names stay.
            QCOMPARE(Described(WindowRows(gui)), Described(shown));
        } else {
            QCOMPARE(Described(shown), Described(planned));
        }
        // A hand-given name shows on the rows that have one, whatever page is active.
        for (const auto& [row, line] : c.Lines)
            QVERIFY2(w.Model()->index(row, 3).data(Qt::FontRole).value<QFont>().italic(), line.c_str());
        // The case must show something to compare: rows that keep their names prove nothing.
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const ShownRow& row) {
            return row.Fails || row.Name != row.Path.substr(row.Path.rfind('/') + 1);
        }));
        if (!c.Run) return;

        // ---- The run, the conflicts it leaves, undo and redo ----
        w.MenuRenameClick();
        if (c.Random) {
            // The files took the names the list showed.
            for (const ShownRow& row : shown)
                QVERIFY2(fs::exists(gui + row.Name), row.Name.c_str());
            return;
        }
        args[0] = QStringLiteral("rename");
        args.removeAll(QStringLiteral("--json"));
        const CliRun renamed = RunCli(args, m_sandbox->Files / "state");
        QVERIFY2(renamed.ExitCode == 0 || renamed.ExitCode == 1, qPrintable(renamed.Errors));
        QCOMPARE(TreeOf(gui), TreeOf(cli));

        // The rows as the window now lists them, under the same rules again (the run reset the
        // window's), asked of both front ends: the row that failed still fails in both.
        w.ApplyProfileEntries(profile);
        WindowRows(gui);
        QStringList again = {QStringLiteral("preview")};
        again += cliArgs;
        again.removeAll(QStringLiteral("--profile-names"));
        for (const std::string& path : w.Files().FileList())
            again << Q(cli + path.substr(gui.size()));
        const CliRun left = RunCli(again, m_sandbox->Files / "state");
        const qsizetype cliConflicts = left.Errors.count(QStringLiteral("norvanta-cli: row "));
        QCOMPARE(static_cast<qsizetype>(w.ConflictCount()), cliConflicts);
        QVERIFY(cliConflicts > 0);

        const auto before = TreeOf(gui);
        w.CancelRenameThread();
        QCOMPARE(RunCli({QStringLiteral("undo")}, m_sandbox->Files / "state").ExitCode, 0);
        QCOMPARE(TreeOf(gui), TreeOf(cli));
        QVERIFY(TreeOf(gui) != before);
        w.CancelRenameThread();
        QCOMPARE(RunCli({QStringLiteral("redo")}, m_sandbox->Files / "state").ExitCode, 0);
        QCOMPARE(TreeOf(gui), TreeOf(cli));
        QCOMPARE(TreeOf(gui), before);
    }

    void everyOptionControlRecomputesTheShownNames_data() {
        QTest::addColumn<QString>("name");
        for (const std::string& name : OptionControls()) {
            RenameOptions options = DefaultRenameOptions();
            // The controls a rename rule reads: the others (the filter, the text page's boxes) do not
            // change the names.
            if (name == "Memo1" || !ApplyOptionEntry(name, "1", options).Used) continue;
            // These two choose which rows a folder gives, not the rows' names.
            if (name == "CheckBoxIncludeSubDir" || name == "CheckBoxDirRename") continue;
            QTest::newRow(name.c_str()) << Q(name);
        }
    }
    void everyOptionControlRecomputesTheShownNames() {
        QFETCH(QString, name);
        auto& w = Open();
        w.AddFile(m_sandbox->Files.WriteFile("a b1.txt"));
        // A radio button changes the options by being ticked while another of its group is.
        if (auto* radio = m_window->findChild<QRadioButton*>(name))
            for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
                if (other != radio) {
                    other->setChecked(true);
                    break;
                }
        w.View()->viewport()->grab();
        const RenameOptions before = w.ReadRenameOptions();
        QSignalSpy recomputed(w.Model(), &QAbstractItemModel::modelReset);
        ChangeControl(S(name));
        QVERIFY2(w.ReadRenameOptions() != before, "the control changed no option");
        // The change itself must reach the window, not a later repaint that reads the controls anew.
        QVERIFY2(recomputed.count() > 0, "the control's change did not recompute the shown names");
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
