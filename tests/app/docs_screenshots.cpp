// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's pictures of the main window on the offscreen platform:
//   docs_screenshots LANGUAGE THEME WIDTH HEIGHT OUT.png
//   [PAGE|conflicts|handgiven|script|script-error|running]
// LANGUAGE is a shipped language file's name (ENG, CNS, DEU...), THEME the setting's value (1 light,
// 2 dark), PAGE the option page shown (0, the first, unless given); "running" a rename under way. Run through
// scripts/take-screenshots.sh, which makes every picture.
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "config/language.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace norvanta;

namespace {

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

template <typename T> T* Find(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: %s LANGUAGE THEME WIDTH HEIGHT OUT.png "
                     "[PAGE|conflicts|handgiven|script|script-error|reading|running]\n",
                     argv[0]);
        return 2;
    }
    const std::string language = argv[1];
    const std::string theme = argv[2];
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);

    // A program folder of its own: the shipped language files and settings that pick the
    // language and the theme.
    QTemporaryDir program;
    const fs::path folder = program.path().toStdString();
    fs::create_directories(folder / "Language");
    for (const LanguageInfo& shipped : InstalledLanguages(std::string(NORVANTA_SOURCE_DIR) + "/Language"))
        fs::copy_file(fs::path(NORVANTA_SOURCE_DIR) / "Language" / (shipped.Name + ".ini"),
                      folder / "Language" / (shipped.Name + ".ini"), fs::copy_options::overwrite_existing);
    Write(folder / "norvanta.ini", "[Setting]\nLanguage=" + language + "\nTheme=" + theme + "\n");
    SetProgramPathForTesting((folder / "norvanta").string());
    // The user's own run journals stay out of the pictures.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((folder / "state").string()));
    LoadQtTranslations(language);

    // Files as a user would bring them: photos, music and papers of different sizes.
    std::vector<std::string> args;
    const std::pair<const char*, size_t> samples[] = {
        {"IMG_20240612_181503.jpg", 2'483'112},  {"IMG_20240612_181544.jpg", 2'911'870},
        {"IMG_20240613_093012.jpg", 3'104'998},  {"holiday notes.txt", 4'210},
        {"Quarterly Report FINAL.pdf", 812'330}, {"track 01 - intro.mp3", 5'320'117},
        {"track 02 - theme.mp3", 6'011'902},     {"scan 0007.png", 1'204'551},
    };
    // A fixed folder, so that every picture shows the same paths; removed at the end.
    const fs::path demo = fs::temp_directory_path() / "norvanta-screenshots";
    fs::remove_all(demo);
    const fs::path data = demo / "Holiday 2024";
    for (const auto& [name, size] : samples) {
        Write(data / name, std::string());
        fs::resize_file(data / name, size);
        args.push_back((data / name).string());
    }

    const std::string mode = argc == 7 ? argv[6] : "";
    if (mode == "running")
        // Enough files for a run that goes on while the window answers.
        for (int i = 0; i < 3000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "DSC_%04d.jpg", i);
            Write(data / name, std::string());
        }
    if (mode == "running") args = {data.string()};
    // "reading": the worker is held after the third file, so that the picture shows rows named,
    // rows still waiting and the progress of the reading.
    static std::atomic<int> read{0};
    static std::mutex held;
    static std::unique_lock<std::mutex> hold(held);
    const bool reading = argc == 7 && std::string(argv[6]) == "reading";
    if (reading)
        MainWindow::SetContentReadHook([](const std::string&) {
            if (++read > 3) std::lock_guard wait(held);
        });

    MainWindow window({args, {}, false});
    window.resize(width, height);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    const bool conflicts = argc == 7 && std::string(argv[6]) == "conflicts";
    const bool handGiven = argc == 7 && std::string(argv[6]) == "handgiven";
    if (mode == "script" || mode == "script-error") {
        // The script page with the date example, or with a script that fails the rows without a year.
        if (auto* pages = Find<QTabWidget>(window, "PageControl1"))
            pages->setCurrentWidget(Find<QWidget>(window, "TabSheet9"));
        if (auto* examples = Find<QComboBox>(window, "ComboBoxScriptExample"); examples && mode == "script")
            emit examples->activated(3);
        if (auto* memo = Find<QPlainTextEdit>(window, "Memo2"); memo && mode == "script-error")
            memo->setPlainText(QStringLiteral("local year = row.name:match(\"%d%d%d%d\")\n"
                                              "return year .. \" \" .. row.name\n"));
    } else if (mode == "running") {
        if (auto* prefix = Find<QComboBox>(window, "ComboBoxInsertPrefix"))
            prefix->setEditText(QStringLiteral("<####>_"));
    } else if (handGiven) {
        // Two names typed in text mode, seen back on the first page: in italics, counted on the
        // status bar, while the other rows follow the rule.
        if (auto* prefix = Find<QComboBox>(window, "ComboBoxInsertPrefix"))
            prefix->setEditText(QStringLiteral("<##>_"));
        if (auto* pages = Find<QTabWidget>(window, "PageControl1")) {
            pages->setCurrentIndex(6);
            if (auto* lines = Find<QAbstractItemView>(window, "Memo1")) {
                lines->model()->setData(lines->model()->index(3, 0), QStringLiteral("Trip notes"));
                lines->model()->setData(lines->model()->index(4, 0), QStringLiteral("Q2 report"));
            }
            pages->setCurrentIndex(0);
        }
    } else if (reading) {
        // Digests in the names: a long list reads on while the window paints.
        if (auto* pages = Find<QTabWidget>(window, "PageControl1"))
            pages->setCurrentWidget(Find<QWidget>(window, "TabSheet6"));
        if (auto* pattern = Find<QComboBox>(window, "ComboBoxTemplateAdd"))
            pattern->setEditText(QStringLiteral("<sha256:8>_<name>"));
    } else if (conflicts) {
        // Digits deleted: the photos all want one name, and the preview says so before the run.
        if (auto* digits = Find<QCheckBox>(window, "CheckBoxDeleteNumber")) digits->setChecked(true);
        if (auto* pages = Find<QTabWidget>(window, "PageControl1")) pages->setCurrentIndex(3);
    } else {
        // A prefix with a counter and lower-case names: every row shows a new name.
        if (auto* prefix = Find<QComboBox>(window, "ComboBoxInsertPrefix"))
            prefix->setEditText(QStringLiteral("<##>_"));
        if (auto* lower = Find<QRadioButton>(window, "RadioLowercase")) lower->click();
        if (auto* blanks = Find<QCheckBox>(window, "CheckBoxDeleteBlank")) blanks->setChecked(true);
        if (argc == 7)
            if (auto* pages = Find<QTabWidget>(window, "PageControl1"))
                pages->setCurrentIndex(std::atoi(argv[6]));
    }
    QTest::qWait(300);
    window.resize(width, height);
    // The plan's marks come from another thread.
    for (int wait = 0; mode == "script-error" && wait < 50; ++wait) {
        if (!Find<QLabel>(window, "LabelScriptProblem")->text().isEmpty()) break;
        QTest::qWait(100);
    }
    QTest::qWait(reading ? 500 : 100);

    // A run held at its 1200th move, as on a slow disk, while the picture is taken.
    std::mutex runMutex;
    std::condition_variable runWake;
    int runMoves = 0;
    bool runHeld = false;
    bool runReleased = false;
    if (mode == "running") {
        SetBeforeRenameHookForTesting([&](const std::string&, const std::string&) {
            std::unique_lock lock(runMutex);
            if (runMoves++ != 1200) return 0;
            runHeld = true;
            runWake.wait_for(lock, std::chrono::seconds(30), [&] { return runReleased; });
            return 0;
        });
        window.MenuRenameClick();
        if (!QTest::qWaitFor([&] {
                std::lock_guard lock(runMutex);
                return runHeld;
            }))
            std::fputs("the run did not reach its held move\n", stderr);
        QTest::qWait(300);
    }
    // Under a real display (Xvfb) the screen is taken, as the user sees it; offscreen the window
    // paints itself.
    const QPixmap shot =
        QGuiApplication::platformName() == QStringLiteral("xcb")
            ? window.screen()->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                          window.frameGeometry().width(), window.frameGeometry().height())
            : window.grab();
    if (mode == "running") {
        {
            std::lock_guard lock(runMutex);
            runReleased = true;
        }
        runWake.notify_all();
        if (!QTest::qWaitFor([&] { return !window.RenameRunning(); }, 60000))
            std::fputs("the run did not end\n", stderr);
        SetBeforeRenameHookForTesting({});
    }
    // A few colours are enough for a window: an indexed picture is a fraction of the size.
    const QImage picture = shot.toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const bool saved = picture.save(QString::fromLocal8Bit(argv[5]), "PNG", 0);
    if (reading) hold.unlock();
    fs::remove_all(demo);
    return saved ? 0 : 1;
}
