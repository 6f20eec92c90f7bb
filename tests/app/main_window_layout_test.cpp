// SPDX-License-Identifier: GPL-3.0-or-later
// How the main window is laid out: tool bar, splitter, columns and notes in each language.
#include "app/main_window_fixture.h"
#include "config/settings_file.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

using namespace norvanta;

// Measures the laid-out window: sizes and positions of tool bar, splitter panel, columns, links
// and tag note, several of them once for each shipped language. Each test opens its own window,
// changes a size, a setting or a menu choice, and compares the geometry that results. Layout may
// settle only after events have run, so checks that follow a resize wait with the QTRY macros.
// Settings that should shape the first layout are written before Open.
class MainWindowLayoutTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void toolBarSizes_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<int>("buttonWidth");
        // Each row gives the menu item, the IconSize value it stores, the bar height without
        // captions and the width of a button.
        QTest::newRow("small") << "MenuItemSmallIcon" << 1 << 25 << 27;
        QTest::newRow("medium") << "MenuItemMidIcon" << 2 << 33 << 38;
        QTest::newRow("large") << "MenuItemLargeIcon" << 3 << 41 << 44;
    }

    void toolBarSizes() {
        QFETCH(QString, item);
        QFETCH(int, size);
        QFETCH(int, barHeight);
        QFETCH(int, buttonWidth);
        Open();
        auto* bar = Find<QWidget>("ToolBar1");
        QCOMPARE(bar->height(), 33 + 16); // medium with captions when nothing is stored
        // The name comes from the data row as a QString, so this searches directly instead of
        // through Action.
        m_window->findChild<QAction*>(item)->trigger();
        // Captions add 16 to each size: the large bar is 41 + 16 = 57 high, and 41 once they are
        // off.
        QCOMPARE(bar->height(), barHeight + 16);
        QCOMPARE(Find<QToolButton>("ToolButtonSetTop")->width(), buttonWidth);
        // Read while the window is still open, so the choice has to be stored at once and not on
        // closing.
        QVERIFY(ReadFileText(SettingsPath()).find("IconSize=" + std::to_string(size)) != std::string::npos);
        // Captions off and on again: the same height as before.
        Action("MenuItemShowText")->trigger();
        QCOMPARE(bar->height(), barHeight);
        QVERIFY(ReadFileText(SettingsPath()).find("ShowText=0") != std::string::npos);
        Action("MenuItemShowText")->trigger();
        QCOMPARE(bar->height(), barHeight + 16);
    }

    void toolBarSeparatorKeepsPinAtRight() {
        auto& w = Open();
        auto* pin = Find<QToolButton>("ToolButtonSetTop");
        auto* bar = Find<QWidget>("ToolBar1");
        const int before = Find<QWidget>("ToolButton1")->width();
        w.resize(1100, 650);
        // The separator takes up the extra width, which pushes the pin to the right edge.
        QTRY_VERIFY(Find<QWidget>("ToolButton1")->width() > before);
        QTRY_VERIFY(pin->geometry().right() >= bar->width() - 60);
    }

    void windowOnTopFollowsCtrlT() {
        auto& w = Open();
        auto* pin = Find<QToolButton>("ToolButtonSetTop");
        QCOMPARE(pin->toolTip(), U("置顶(Ctrl+T)"));
        // The same key switches the state both ways, and the hint names what the next press will
        // do.
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(w.WindowOnTop());
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(pin->toolTip(), U("取消置顶(Ctrl+T)"));
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!w.WindowOnTop());
        QCOMPARE(pin->toolTip(), U("置顶(Ctrl+T)"));
    }

    void splitterDoubleClickRestoresDesignedHeight() {
        // Written before Open, so the panel starts at the stored 120 and the double click has
        // something to change.
        WriteFileText(SettingsPath(), "[Setting]\nSaveSize=1\nTextboxHeight=120\n");
        Open();
        auto* panel = Find<QWidget>("Panel1");
        QCOMPARE(panel->height(), 120);
        auto* splitter = Find<QWidget>("CustomSplitter1");
        QTest::mouseDClick(splitter, Qt::LeftButton);
        QCOMPARE(panel->height(), 210);
    }

    void toolBarStaysPackedAtTheLeft() {
        auto& w = OpenIn("ENG");
        w.resize(1400, 900);
        QCoreApplication::processEvents();
        auto* bar = Find<QWidget>("ToolBar1");
        QTRY_COMPARE(bar->width(), w.width());
        // In order from left to right, because each button is measured against the one before it.
        const char* names[] = {"ToolButtonAddFile", "ToolButtonAddFileFromDir", "ToolButtonImport",
                               "ToolButtonCopy",    "ToolButtonClearList",      "ToolButtonReset",
                               "ToolButtonRefresh", "ToolButtonCancelRename",   "ToolButtonRename"};
        // The first button at the left edge, the others right after it: only the separator grows.
        QVERIFY(Find<QToolButton>(names[0])->x() <= bar->contentsMargins().left() + 2);
        for (size_t i = 1; i < std::size(names); ++i) {
            // right() is the last pixel inside a button, so two that touch give 1: at x 2 and 38
            // wide, right() is 39 and the next button starts at 40. The limit of 4 allows 3 pixels
            // between them.
            const int gap =
                Find<QToolButton>(names[i])->x() - Find<QToolButton>(names[i - 1])->geometry().right();
            QVERIFY2(gap <= 4, names[i]);
        }
        // The separator takes the spare room, here more than 466 of 1400 pixels.
        QVERIFY(Find<QWidget>("ToolButton1")->width() > w.width() / 3);
    }

    void statusColumnFitsEachStatus_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("succeeded");
        QTest::newRow("English") << QStringLiteral("ENG") << QString::fromUtf8("√ Succeeded");
        QTest::newRow("Chinese") << QStringLiteral("CNS") << QString::fromUtf8("√ 成功");
        // The other languages take the word from their own file, so a newly shipped language gets
        // a row by itself. ENG and CNS are skipped because they have rows above with the text
        // spelled out.
        for (const LanguageInfo& shipped : ShippedLanguages())
            if (shipped.Name != "ENG" && shipped.Name != "CNS")
                QTest::newRow(shipped.Name.c_str())
                    << QString::fromStdString(shipped.Name)
                    << QString::fromUtf8("√ ") +
                           ToQ(ReadLanguageText(
                               texts::kSucceed.Key,
                               std::string(NORVANTA_SOURCE_DIR) + "/Language/" + shipped.Name + ".ini", "?"));
    }

    void statusColumnFitsEachStatus() {
        QFETCH(QString, language);
        QFETCH(QString, succeeded);
        auto& w = OpenIn(language.toStdString());
        // Looked up by kind, so the test does not depend on where the column stands.
        const int status = w.Model()->ColumnOfKind(ColumnKind::Status);
        // Measured in the list's own font, with 8 pixels to spare around the text.
        QVERIFY(w.View()->columnWidth(status) >= w.View()->fontMetrics().horizontalAdvance(succeeded) + 8);
    }

    // "All" and "Invert" read as two links.
    void selectLinksStandApart() {
        OpenIn("ENG");
        auto* all = Find<QLabel>("LabelSelectAll");
        auto* invert = Find<QLabel>("LabelSelectInvert");
        QCOMPARE(all->text(), QStringLiteral("All"));
        // The gap must be at least the width of an M in the label's font, so the limit grows with
        // the font.
        QVERIFY(invert->x() - all->geometry().right() >=
                all->fontMetrics().horizontalAdvance(QStringLiteral("M")));
    }

    void tagNoteFitsItsText_data() {
        QTest::addColumn<QString>("language");
        for (const LanguageInfo& shipped : ShippedLanguages())
            QTest::newRow(shipped.Name.c_str()) << QString::fromStdString(shipped.Name);
    }

    void tagNoteFitsItsText() {
        QFETCH(QString, language);
        OpenIn(language.toStdString());
        Find<QTabWidget>("PageControl1")->setCurrentIndex(5);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // Sent directly and handled before the call returns, so the note can be looked up on the
        // next line.
        QCoreApplication::sendEvent(Find<QLabel>("Label27"), &enter);
        auto* note = Find<QWidget>("TagNoteWindow");
        QVERIFY(note->isVisible());
        auto* text = note->findChild<QLabel*>();
        QVERIFY(!text->text().isEmpty());
        // The label's geometry is relative to its parent, so it compares directly with the note's
        // own rectangle.
        QVERIFY(note->rect().contains(text->geometry()));
        // Every line shown whole (wrapped only when wider than half the screen).
        if (text->wordWrap())
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
        else
            QCOMPARE(text->size().expandedTo(text->sizeHint()), text->size());
        // No empty half: the note is not much larger than its text.
        QVERIFY(note->height() <= text->height() + 20);
        QVERIFY(note->width() <= text->width() + 20);
    }

    void windowRendersWithRows() {
        std::vector<std::string> args;
        for (const char* name : {"holiday photo 01.jpg", "holiday photo 02.jpg", "notes.txt",
                                 "report final.pdf", "song.mp3", "archive.zip"})
            args.push_back(m_sandbox->Files.WriteFile(name, std::string(1536, 'x')));
        auto& w = Open(args);
        w.resize(900, 620);
        Find<QRadioButton>("RadioUppercase")->click();
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("<##>_"));
        Find<QCheckBox>("CheckBoxDeleteBlank")->setChecked(true);
        // Lets the event loop take in the three changes before the picture is drawn.
        QTest::qWait(50);
        const QPixmap picture = w.grab();
        // A pixmap counts device pixels, so the two sizes agree at a device pixel ratio of 1.
        QCOMPARE(picture.size(), w.size());
        // All three options meet in this name: "holiday photo 01" loses its blanks, turns to
        // capitals and gets the counter 01 with an underscore in front. The extension keeps its
        // small letters.
        QCOMPARE(Cell(0, 3), QStringLiteral("01_HOLIDAYPHOTO01.jpg"));
        QCOMPARE(Cell(0, 6), QStringLiteral("1.5 KB"));
        // NORVANTA_SCREENSHOT names a file to keep the picture in (used for the documentation).
        if (const char* out = std::getenv("NORVANTA_SCREENSHOT"))
            QVERIFY(picture.save(QString::fromLocal8Bit(out)));
    }
};

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
