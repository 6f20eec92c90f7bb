// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/handoff.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "base/version.h"
#include "config/language.h"
#include "config/settings_file.h"

#include <QApplication>
#include <QIcon>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // Paths stay the bytes the shell gave, whatever their encoding.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvanta"));
    QApplication::setApplicationVersion(QString::fromUtf8(norvanta::ProgramVersion()));
    // Every window carries the program icon; the desktop names the window after its entry.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvanta.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.norvanta.Norvanta"));
    // Qt's own buttons and file dialogs speak the language of the window's texts.
    norvanta::LoadQtTranslations(norvanta::LanguageNameForMainWindow(norvanta::SettingsFilePath()));
    // A later start hands its paths to the window of this session and ends; when no window
    // takes them, it opens its own.
    const std::string channel = norvanta::HandoffServerName();
    if (!norvanta::IsRestart(args) && norvanta::HandOffToRunningInstance(args, channel)) return 0;

    norvanta::MainWindow::SetHandoffSetUp([channel](norvanta::MainWindow& window) {
        auto* server = new norvanta::HandoffServer(&window);
        QObject::connect(server, &norvanta::HandoffServer::PathsReceived, &window,
                         [&window](const std::vector<std::string>& paths) { window.AddHandoffPaths(paths); });
        server->Listen(channel);
    });
    norvanta::MainWindow window({args, {}, true});
    window.show();
    return app.exec();
}
