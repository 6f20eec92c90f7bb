#include "app/theme.h"

#include <QApplication>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

namespace norvanta {

ThemeMode ThemeModeFromSetting(std::string_view value) {
    if (value == "1") return ThemeMode::Light;
    if (value == "2") return ThemeMode::Dark;
    if (value == "3") return ThemeMode::FollowSystem;
    return ThemeMode::Untouched;
}

namespace {

QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(220, 220, 220), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(86, 156, 214));
    p.setColor(QPalette::Highlight, QColor(38, 79, 120));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(70, 70, 74));
    p.setColor(QPalette::Midlight, QColor(60, 60, 64));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

bool CommandSaysDark(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(1500)) {
        process.kill();
        process.waitForFinished(500);
        return false;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).toLower();
    return out.contains(QStringLiteral("dark"));
}

} // namespace

bool DesktopPrefersDark() {
    if (CommandSaysDark(QStringLiteral("gsettings"),
                        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("color-scheme")}))
        return true;
    const QColor window = QApplication::style()->standardPalette().color(QPalette::Window);
    const QColor platform = QGuiApplication::palette().color(QPalette::Window);
    return platform.lightness() < 128 && window.lightness() < 128;
}

bool ApplyTheme(ThemeMode mode) {
    bool dark = false;
    switch (mode) {
    case ThemeMode::Untouched:
    case ThemeMode::Light:
        return false;
    case ThemeMode::Dark:
        dark = true;
        break;
    case ThemeMode::FollowSystem:
        dark = DesktopPrefersDark();
        break;
    }
    if (!dark) return false;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
    return true;
}

} // namespace norvanta
