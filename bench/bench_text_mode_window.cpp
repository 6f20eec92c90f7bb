// SPDX-License-Identifier: GPL-3.0-or-later
// Text mode in the window at a million rows, on the offscreen platform: entering the page, a line
// typed, replace over all lines, leaving the page, with the resident memory after each.
//   norvanta-bench-text-window [ROWS]
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/pages/text_lines_view.h"
#include "platform/program_location.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace norvanta;

namespace {

// The second field of statm counts resident pages, so it is multiplied by the page size: 25,600
// pages of 4096 bytes give 104.9 MB. A file that can't be opened or parsed gives 0.
double ResidentMb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Runs the step, lets the window paint, and reports the time and the memory after it.
template <class Step> double Timed(const char* what, Step&& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    // A step may only post its repaint, so pending events are handled before the clock is read.
    // The memory is read after that and adds nothing to the time.
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%-34s %10.1f ms   resident %8.1f MB\n", what, ms, ResidentMb());
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    // Declared before the window, so it is destroyed after it: the directory still exists while
    // the window shuts down. The program path and the state folder are pointed into it before the
    // window is made.
    QTemporaryDir program;
    SetProgramPathForTesting((program.path() + QStringLiteral("/norvanta")).toStdString());
    qputenv("XDG_STATE_HOME", (program.path() + QStringLiteral("/state")).toUtf8());

    MainWindow window({{}, program.path().toStdString(), false});
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    // Widgets are found by object name, here and below; findChild gives null when no child has
    // that name and type.
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* lines = window.findChild<TextLinesView*>(QStringLiteral("Memo1"));

    Timed("list of rows", [&] {
        FileListModel& files = window.Files();
        for (size_t i = 0; i < rows; ++i)
            files.AddFileToList("/home/user/Pictures/Holiday " + std::to_string(i % 97) + "/IMG_" +
                                std::to_string(i) + ".JPG");
        files.FinishAdding();
    });
    window.findChild<QComboBox*>(QStringLiteral("ComboBoxInsertPrefix"))
        ->setEditText(QStringLiteral("<###>_"));
    // Grabbing the viewport renders it at once, so the list is really drawn before the wait for
    // the plan.
    window.View()->viewport()->grab();
    if (!QTest::qWaitFor([&] { return window.PlanReady(); }, 60000)) std::puts("no plan");
    // The baseline for the later differences, read once the plan is ready so that the plan's
    // memory isn't charged to the text page. After a timeout the run goes on regardless.
    const double listed = ResidentMb();

    Timed("enter the text page", [&] { pages->setCurrentIndex(6); });
    const double entered = ResidentMb();
    // Growth in MB turned into bytes a row: 50 MB more over 1,000,000 rows is 50 bytes each.
    std::printf("%-34s %10.1f bytes a row\n", "  beyond the list",
                (entered - listed) * 1e6 / static_cast<double>(rows));

    // A line in the middle, typed into and ended with Enter, key by key.
    lines->setCurrentIndex(lines->model()->index(static_cast<int>(rows / 2), 0));
    QCoreApplication::processEvents();
    double worst = 0;
    for (const char* key : {"a", "b", "c"}) {
        worst = std::max(worst, Timed("a key typed", [&] {
                             // The focus widget is looked up again for each key, because a key may
                             // open an editor that takes the focus; without one, the key goes to
                             // the list itself.
                             QTest::keyClicks(lines->focusWidget() ? lines->focusWidget() : lines,
                                              QString::fromLatin1(key));
                         }));
    }
    worst = std::max(worst, Timed("Enter: the line is stored", [&] {
                         // Enter goes to the open line edit, or to the list if there is none. Its
                         // time counts towards the worst key too.
                         QWidget* editor = lines->findChild<QLineEdit*>();
                         QTest::keyClick(editor ? editor : static_cast<QWidget*>(lines), Qt::Key_Return);
                     }));
    std::printf("%-34s %10.1f ms\n", "  worst key", worst);

    Timed("leave the text page", [&] { pages->setCurrentIndex(0); });
    std::printf("%-34s %10.1f MB\n", "  held after leaving", ResidentMb() - listed);
    Timed("enter it again", [&] { pages->setCurrentIndex(6); });

    // Both texts are set outside the timed step, so that the figure covers the click and the
    // events after it.
    window.findChild<QComboBox*>(QStringLiteral("ComboBoxTextReplace"))->setEditText(QStringLiteral("IMG"));
    window.findChild<QComboBox*>(QStringLiteral("ComboBoxTextReplaceTo"))
        ->setEditText(QStringLiteral("Photo"));
    Timed("replace over all lines",
          [&] { window.findChild<QToolButton*>(QStringLiteral("SpeedButtonTextReplace"))->click(); });
    Timed("undo the replace",
          [&] { window.findChild<QToolButton*>(QStringLiteral("SpeedButtonCancelReplace"))->click(); });
    Timed("leave the text page", [&] { pages->setCurrentIndex(0); });
    // Drawn and planned again as before the baseline was read, so that the two memory figures
    // compare like with like.
    window.View()->viewport()->grab();
    if (!QTest::qWaitFor([&] { return window.PlanReady(); }, 60000)) std::puts("no plan");
    std::printf("%-34s %10.1f MB\n", "  held after the replace", ResidentMb() - listed);
    return 0;
}
