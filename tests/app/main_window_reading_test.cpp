// SPDX-License-Identifier: GPL-3.0-or-later
// Names that need the files' content (tags, digests): read on a worker while the window paints,
// the rows shown as pending until their data is in, with progress and a stop for a big run, and
// no rename while a checked row's name is not known.
#include "app/main_window_fixture.h"
#include "app/pages/text_lines_view.h"
#include "metadata/file_hash.h"
#include "metadata/media_metadata.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <unistd.h>

using namespace norvanta;
namespace fs = std::filesystem;

namespace {

// Holds the reading worker before the files it is told to hold, until the test lets it go.
class ReadGate {
public:
    explicit ReadGate(std::function<bool(const std::string& path)> holds) : m_holds(std::move(holds)) {
        MainWindow::SetContentReadHook([this](const std::string& path) { Pass(path); });
    }
    ~ReadGate() {
        Open();
        MainWindow::SetContentReadHook({});
    }
    void Pass(const std::string& path) {
        std::unique_lock lock(m_mutex);
        m_reached.push_back(path);
        if (!m_holds(path)) return;
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // The worker is held inside a read.
    bool Holding() {
        std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }
    size_t Reached() {
        std::lock_guard lock(m_mutex);
        return m_reached.size();
    }

private:
    std::function<bool(const std::string&)> m_holds;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_reached;
    int m_waiting = 0;
    bool m_open = false;
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

QString Sha256Of(const std::string& content, int digits = 64) {
    return QString::fromLatin1(
               QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Sha256)
                   .toHex())
        .left(digits);
}

} // namespace

class MainWindowReadingTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

    static constexpr int kNewName = 3;
    static constexpr int kStatus = 4;

    void SetTemplate(const char* text) {
        Find<QComboBox>("ComboBoxTemplateAdd")->setEditText(QString::fromUtf8(text));
    }
    // The gate outlives the window, whose worker may still be at it.
    std::unique_ptr<ReadGate> m_gate;
    ReadGate& Gate(std::function<bool(const std::string& path)> holds) {
        m_gate = std::make_unique<ReadGate>(std::move(holds));
        return *m_gate;
    }
    bool RenameOffered() const {
        return Action("MenuRename")->isEnabled() && Find<QToolButton>("ToolButtonRename")->isEnabled();
    }

private slots:
    void init() {
        Init();
        ClearMediaMetadataCache();
        ClearFileHashCache();
    }
    void cleanup() {
        if (m_gate) m_gate->Open();
        Cleanup();
        m_gate.reset();
    }

    // The rows wait for their digests as "读取中…", grey and in italics, and get their names as the
    // worker computes them; nothing is renamed meanwhile.
    void pendingRowsAreShownThenFilled() {
        std::vector<std::string> paths;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            paths.push_back(m_sandbox->Files.WriteFile(std::string("p/") + name, std::string(name) + "!"));
        ReadGate& gate = Gate([](const std::string&) { return true; });
        auto& w = Open(paths);
        SetTemplate("<sha256:8>_<name>");
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE(Cell(row, kNewName), U("读取中…"));
        QVERIFY(w.NewNamePending(2));
        QVERIFY(w.ReadingNames());
        const QModelIndex pending = w.Model()->index(0, kNewName);
        QVERIFY(pending.data(Qt::FontRole).value<QFont>().italic());
        QCOMPARE(pending.data(Qt::ForegroundRole).value<QColor>(),
                 QApplication::palette().color(QPalette::PlaceholderText));
        // A row waiting for its file is no conflict.
        QCOMPARE(Cell(0, kStatus), QString());
        QCOMPARE(w.ConflictCount(), size_t{0});
        QVERIFY(!RenameOffered());

        gate.Open();
        for (int row = 0; row < 3; ++row) {
            const std::string name = fs::path(paths[static_cast<size_t>(row)]).stem().string();
            QTRY_COMPARE(Cell(row, kNewName), Sha256Of(name + ".txt!", 8) + QLatin1Char('_') +
                                                  QString::fromStdString(name) + QStringLiteral(".txt"));
        }
        QTRY_VERIFY(!w.ReadingNames());
        QVERIFY(!w.NewNamePending(0));
        QVERIFY(RenameOffered());
        for (const std::string& path : paths)
            QVERIFY(fs::exists(path));
    }

    // The pending rows and the progress speak the interface language, also after it is changed.
    void pendingRowsSpeakTheLanguage() {
        const std::string a = m_sandbox->Files.WriteFile("l/a.txt", "a");
        const std::string b = m_sandbox->Files.WriteFile("l/b.txt", "b");
        ReadGate& gate = Gate([&](const std::string& path) { return path == b; });
        auto& w = OpenIn("ENG", {a, b});
        SetTemplate("<md5>");
        QTRY_VERIFY(gate.Holding());
        QTRY_COMPARE(Cell(1, kNewName), QStringLiteral("reading…"));
        QTRY_COMPARE(w.StatusText(), QStringLiteral("Reading files: 1 / 2"));
        QCOMPARE(Find<QToolButton>("ButtonStopReading")->text(), QStringLiteral("Stop reading"));
        WriteFileText(SettingsPath(), "[Setting]\nLanguage=CNS\n");
        w.ApplyLanguageLive();
        QTRY_COMPARE(Cell(1, kNewName), U("读取中…"));
        // The language's options may differ (its item lists): a new reading then counts afresh.
        QTRY_VERIFY(w.StatusText().startsWith(U("正在读取文件：")));
        QVERIFY(w.StatusText().endsWith(QStringLiteral(" / 2")));
        QCOMPARE(Find<QToolButton>("ButtonStopReading")->text(), U("停止读取"));
        gate.Open();
        QTRY_COMPARE(Cell(1, kNewName), QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f.txt"));
    }

    // The text page's lines take the names once the files are read; a line left alone meanwhile
    // gives no hand-given name.
    void textModeLinesFillInOnceRead() {
        const std::string a = m_sandbox->Files.WriteFile("t/a.txt", "a");
        ReadGate& gate = Gate([](const std::string&) { return true; });
        auto& w = Open({a});
        SetTemplate("<crc32>");
        QTRY_VERIFY(gate.Holding());
        auto* pages = Find<QTabWidget>("PageControl1");
        pages->setCurrentIndex(6);
        QAbstractItemModel* lines = Find<TextLinesView>("Memo1")->model();
        // Lines leave the extension out while the rules do.
        QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("a"));
        gate.Open();
        QTRY_COMPARE(lines->index(0, 0).data().toString(), QStringLiteral("e8b7be43"));
        QCOMPARE(w.Files().CustomNameCount(), size_t{0});
        QTRY_COMPARE(Cell(0, kNewName), QStringLiteral("e8b7be43.txt"));
    }

    // Options whose names need nothing of the files end a reading for the options before: the
    // progress goes and Rename is offered at once.
    void aReadingNoLongerNeededEnds() {
        const std::string a = m_sandbox->Files.WriteFile("n/a.txt", "a");
        ReadGate& gate = Gate([](const std::string&) { return true; });
        auto& w = Open({a});
        SetTemplate("<md5>");
        QTRY_VERIFY(gate.Holding());
        QTRY_VERIFY(Find<QProgressBar>("ProgressBar1")->isVisible());
        QVERIFY(!RenameOffered());
        SetTemplate("<name>_x");
        QTRY_VERIFY(!w.ReadingNames());
        QCOMPARE(Cell(0, kNewName), QStringLiteral("a_x.txt"));
        QVERIFY(RenameOffered());
        QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisible());
        QCOMPARE(w.StatusText(), U("1 个，选中 1 个"));
        gate.Open();
    }

    // A file of 2 GB that is nearly all hole with an ID3 header: its read is held on the worker
    // (a read that takes long), and the window paints meanwhile; then the row has its reason
    // within a second.
    void aHugeSparseFileNeverHoldsTheWindow_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("held while the window paints") << true;
        QTest::newRow("as it reads") << false;
    }
    void aHugeSparseFileNeverHoldsTheWindow() {
        QFETCH(bool, held);
        const std::string big = m_sandbox->Files.WriteFile(
            "s/big.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0'));
        QCOMPARE(truncate(big.c_str(), off_t{2} << 30), 0);
        const std::string small = m_sandbox->Files.WriteFile("s/small.txt", "x");
        ReadGate& gate = Gate([&](const std::string& path) { return held && path == big; });
        auto& w = Open({big, small});
        PaintCounter paints;
        w.View()->viewport()->installEventFilter(&paints);
        QElapsedTimer clock;
        clock.start();
        SetTemplate("<artist>_<name>");
        QTRY_COMPARE(Cell(0, kNewName), U("读取中…"));
        if (held) {
            QTRY_VERIFY(gate.Holding());
            // The GUI thread goes on: events are handled and the list paints while the read is
            // under way.
            const int before = paints.Paints;
            w.View()->viewport()->update();
            QTRY_VERIFY(paints.Paints > before);
            QVERIFY(gate.Holding());
            QCOMPARE(Cell(0, kNewName), U("读取中…"));
            gate.Open();
            clock.restart();
        }
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, kStatus), U("无数据：元数据读取耗时过长"), 1000);
        QVERIFY2(clock.elapsed() <= 1000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(Cell(0, kNewName), QStringLiteral("_big.mp3"));
        QTRY_COMPARE(Cell(1, kNewName), QStringLiteral("_small.txt"));
        QCOMPARE(w.Model()->index(0, kStatus).data(Qt::ToolTipRole).toString(),
                 U("无数据：元数据读取耗时过长"));
    }

    // A metadata column's cells wait for their files the same way, and a sort by the column reads
    // the files on the worker even for a short list.
    void metadataColumnsWaitForTheirFiles() {
        const std::string big = m_sandbox->Files.WriteFile(
            "m/big.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0'));
        QCOMPARE(truncate(big.c_str(), off_t{2} << 30), 0);
        const std::string song = m_sandbox->Files / "m/song.mp3";
        fs::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/tagged.mp3", song);
        auto& w = Open({big, song});
        w.SetMetadataReadAtOnce(100);
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->text() == U("艺术家")) action->trigger();
            menu->close();
        });
        w.ListView1ContextPopup(w.View()->horizontalHeader()->geometry().center());
        const int column = w.Model()->ColumnOfKind(ColumnKind::Artist);
        QVERIFY(column >= 0);
        QCOMPARE(Cell(0, column), U("读取中…"));
        QCOMPARE(Cell(1, column), U("读取中…"));
        QTRY_COMPARE_WITH_TIMEOUT(Cell(1, column), QStringLiteral("Miles Example"), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, column), QString(), 1000);
        QCOMPARE(Cell(0, kStatus), U("无数据：元数据读取耗时过长"));

        // Read now: a sort at once. A file not read yet sends the sort to the worker.
        w.ListView1ColumnClick(column);
        QVERIFY(!w.MetadataReading());
        const std::string other = m_sandbox->Files / "m/other.mp3";
        fs::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/tagged.mp3", other);
        w.AddFile(other);
        w.ListView1ColumnClick(column);
        QVERIFY(w.MetadataReading());
        QTRY_VERIFY(!w.MetadataReading());
    }

    // A column reads the files of the rows painted, not the whole list.
    void aColumnReadsOnlyThePaintedRows() {
        std::vector<std::string> paths;
        for (int i = 0; i < 400; ++i)
            paths.push_back(m_sandbox->Files.WriteFile("c/f" + std::to_string(1000 + i) + ".txt", "x"));
        auto& w = Open(paths);
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->text() == U("艺术家")) action->trigger();
            menu->close();
        });
        w.ListView1ContextPopup(w.View()->horizontalHeader()->geometry().center());
        const int column = w.Model()->ColumnOfKind(ColumnKind::Artist);
        QVERIFY(column >= 0);
        w.View()->viewport()->repaint();
        QTRY_COMPARE(Cell(0, column), QString());
        QTest::qWait(100);
        size_t known = 0;
        for (const std::string& path : paths)
            known += KnownMediaMetadata(path) != nullptr;
        QVERIFY2(known > 0 && known < 100, qPrintable(QString::number(known)));
    }

    // A digest of every file of a long list: the status bar counts the files read and offers to
    // stop; stopped, the digest under way ends, the rows not read stay pending and the run is
    // refused until they are read again.
    void aBigHashRunShowsProgressAndStops() {
        std::vector<std::string> paths;
        for (int i = 0; i < 40; ++i)
            paths.push_back(
                m_sandbox->Files.WriteFile("h/f" + std::to_string(100 + i) + ".txt", std::to_string(i)));
        // The worker is held at the tenth file, after the others were read.
        const std::string tenth = paths[9];
        ReadGate& gate = Gate([&](const std::string& path) { return path == tenth; });
        auto& w = Open(paths);
        SetTemplate("<sha256>");
        QTRY_VERIFY(gate.Holding());
        auto* progress = Find<QProgressBar>("ProgressBar1");
        auto* stop = Find<QToolButton>("ButtonStopReading");
        QTRY_VERIFY(progress->isVisible());
        QVERIFY(stop->isVisible());
        QCOMPARE(stop->text(), U("停止读取"));
        QTRY_VERIFY(w.StatusText().startsWith(U("正在读取文件：")));
        QVERIFY(w.StatusText().endsWith(QStringLiteral(" / 40")));
        QVERIFY(progress->value() > 0 && progress->value() < progress->maximum());

        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!w.ReadingNames());
        QVERIFY(!progress->isVisible());
        QVERIFY(!stop->isVisible());
        QVERIFY(w.StatusText().startsWith(U("已停止读取，新名称未确定的行：")));
        gate.Open();
        // The held read was told to stop: its digest is not computed, nor any after it.
        QTest::qWait(50);
        for (size_t i = 9; i < paths.size(); ++i)
            QVERIFY2(!KnownFileHash(paths[i], HashKind::Sha256).Read, paths[i].c_str());
        QVERIFY(w.NewNamePending(39));
        QCOMPARE(Cell(39, kNewName), U("读取中…"));
        QCOMPARE(Cell(0, kNewName), Sha256Of("0") + QStringLiteral(".txt"));

        // The run is refused while names are unknown; asking for it reads them again.
        const size_t reachedBefore = gate.Reached();
        w.MenuRenameClick();
        QVERIFY(fs::exists(paths[0]));
        QVERIFY(w.StatusText().startsWith(U("新名称尚未确定的行：")));
        QTRY_VERIFY(!w.ReadingNames());
        QVERIFY(gate.Reached() > reachedBefore);
        QTRY_COMPARE(Cell(39, kNewName), Sha256Of("39") + QStringLiteral(".txt"));
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        w.MenuRenameClick();
        QTRY_VERIFY(fs::exists(m_sandbox->Files / ("h/" + Sha256Of("39").toStdString() + ".txt")));
        QVERIFY(!fs::exists(paths[39]));
    }

    // A new state of the options while a digest is under way lets that digest finish (a keystroke
    // does not throw it away); the stop button ends it at once.
    void theStopEndsTheDigestUnderWay() {
        const std::string big = m_sandbox->Files.WriteFile("d/big.bin", "x");
        QCOMPARE(truncate(big.c_str(), off_t{2} << 30), 0);
        const std::string small = m_sandbox->Files.WriteFile("d/small.txt", "abc");
        ReadGate& gate = Gate([](const std::string&) { return false; });
        auto& w = Open({big, small});
        SetTemplate("<sha256>");
        QTRY_VERIFY(gate.Reached() >= 1);
        QVERIFY(w.ReadingNames());
        w.StopReadingClick();
        // A job after the stop runs once the stopped digest has given up; that digest is not kept.
        w.Files().ToggleMark(0);
        SetTemplate("<crc32>");
        QTRY_COMPARE(Cell(1, kNewName), QStringLiteral("352441c2.txt"));
        QTRY_VERIFY(!w.ReadingNames());
        QVERIFY(!KnownFileHash(big, HashKind::Sha256).Read);
    }
};

QTEST_MAIN(MainWindowReadingTest)
#include "main_window_reading_test.moc"
