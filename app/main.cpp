#include "app/main_window.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvanta"));
    // Paths stay the bytes the shell gave, whatever their encoding.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    norvanta::MainWindow window({args, {}, true});
    window.show();
    return app.exec();
}
