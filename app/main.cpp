#include "app/handoff.h"
#include "app/main_window.h"
#include "base/version.h"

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
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.norvanta.Norvanta"));
    // A later start hands its paths to the window that is open and ends.
    if (!norvanta::IsRestart(args) && norvanta::HandOffToRunningInstance(args)) return 0;

    norvanta::MainWindow::SetHandoffSetUp([](norvanta::MainWindow& window) {
        auto* server = new norvanta::HandoffServer(&window);
        QObject::connect(server, &norvanta::HandoffServer::TextReceived, &window,
                         [&window](const std::string& text) { window.AddHandoffText(text); });
        server->Listen();
    });
    norvanta::MainWindow window({args, {}, true});
    window.show();
    return app.exec();
}
