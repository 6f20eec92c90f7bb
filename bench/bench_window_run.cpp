// SPDX-License-Identifier: GPL-3.0-or-later
// A rename of a whole folder from the window, on the offscreen platform: how long the click keeps
// the window from handling events, the longest wait of a 10 ms timer while files move, the run's
// time, and the resident memory before, after and at its peak.
//   norvanta-bench-window-run [FILES] [FOLDER]
// FOLDER (default: a new one under /tmp) gets FILES empty files (default 1,000,000) and is removed.
#include "app/list_view.h"
#include "app/main_window.h"
#include "platform/program_location.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace norvanta;

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMb(const char* field) {
    double mb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, field, length) == 0 && line[length] == ':')
                mb = std::strtod(line + length + 1, nullptr) / 1024.0;
        std::fclose(status);
    }
    return mb;
}

void Report(const char* what, double ms = -1) {
    if (ms >= 0)
        std::printf("%-40s %10.1f ms   resident %7.1f MB   peak %7.1f MB\n", what, ms, StatusMb("VmRSS"),
                    StatusMb("VmHWM"));
    else
        std::printf("%-40s %13s   resident %7.1f MB   peak %7.1f MB\n", what, "", StatusMb("VmRSS"),
                    StatusMb("VmHWM"));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const size_t files = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    QTemporaryDir program;
    SetProgramPathForTesting((program.path() + QStringLiteral("/norvanta")).toStdString());
    qputenv("XDG_STATE_HOME", (program.path() + QStringLiteral("/state")).toUtf8());
    const std::string folder =
        argc > 2 ? std::string(argv[2]) : (program.path() + QStringLiteral("/files")).toStdString();
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < files; ++i) {
        const std::string path = folder + "/IMG_" + std::to_string(i) + ".JPG";
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    Report("files made");

    MainWindow window({{}, program.path().toStdString(), false});
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QElapsedTimer clock;
    clock.start();
    window.AddFile(folder);
    window.findChild<QComboBox*>(QStringLiteral("ComboBoxInsertPrefix"))->setEditText(QStringLiteral("new_"));
    window.View()->viewport()->grab();
    if (!QTest::qWaitFor([&] { return window.PlanReady(); }, 600000)) std::puts("no plan");
    Report("window holding the rows, planned", static_cast<double>(clock.elapsed()));

    // The longest gap between two ticks of a 10 ms timer tells how long the window was deaf.
    QElapsedTimer gap;
    qint64 longestGap = 0;
    qint64 ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (window.RenameRunning()) {
            // The first tick waited for the click itself, told apart below.
            if (ticks > 0) longestGap = std::max(longestGap, gap.elapsed());
            ++ticks;
        }
        gap.restart();
    });
    double clickToEvents = -1;
    double clickToMenu = -1;
    QElapsedTimer sinceClick;
    // Posted before the click: runs as soon as the window handles events again.
    QTimer::singleShot(0, [&] {
        clickToEvents = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
        auto* help = window.findChild<QMenu*>(QStringLiteral("MenuItem11"));
        help->popup(window.mapToGlobal(QPoint(10, 10)));
        QTimer::singleShot(0, [&, help] {
            clickToMenu = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
            help->hide();
        });
    });
    sinceClick.start();
    gap.start();
    tick.start();
    window.MenuRenameClick();
    const double clickReturned = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
    if (!QTest::qWaitFor([&] { return !window.RenameRunning(); }, 3600000)) std::puts("run did not end");
    const double run = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
    tick.stop();
    Report("run ended", run);
    std::printf("%-40s %10.1f ms\n", "  the click's handler returned after", clickReturned);
    std::printf("%-40s %10.1f ms\n", "  events handled again after", clickToEvents);
    std::printf("%-40s %10.1f ms\n", "  a menu open after", clickToMenu);
    std::printf("%-40s %10lld ms (%lld ticks while running)\n", "  then the longest wait of a 10 ms timer",
                static_cast<long long>(longestGap), static_cast<long long>(ticks));
    std::printf("%s\n", qPrintable(window.StatusText()));
    // The list is rebuilt from the new names when the timer fires; not waited for here.
    window.Timer1()->stop();
    QMetaObject::invokeMethod(window.Timer1(), "timeout", Qt::DirectConnection);
    window.View()->viewport()->grab();
    QTest::qWait(200);
    Report("after the refresh");
    if (!QTest::qWaitFor([&] { return window.PlanReady(); }, 600000)) std::puts("no plan");
    Report("after the refresh, planned again");
    // The undo of the whole run, started as the menu's answer starts it.
    sinceClick.restart();
    window.CancelRenameThread();
    const double undoReturned = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
    if (!QTest::qWaitFor([&] { return !window.RenameRunning(); }, 3600000)) std::puts("undo did not end");
    Report("undo ended", static_cast<double>(sinceClick.nsecsElapsed()) / 1e6);
    std::printf("%-40s %10.1f ms\n", "  the undo's start returned after", undoReturned);
    std::printf("%s\n", qPrintable(window.StatusText()));
    // For scale: what the undo record of the run (every row's old and new path) holds.
    window.Files().SetRenamedList({});
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    Report("  the same without the undo record");
    std::filesystem::remove_all(folder);
    return 0;
}
