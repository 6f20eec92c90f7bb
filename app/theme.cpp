#include "app/theme.h"

#include "base/atomic_file.h"
#include "platform/desktop_colour_scheme.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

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

// Fusion frames a check box in a shade of the window colour, which a dark base hides: an
// unticked box in the list or a dialog would show nothing. The frame is drawn again in the text
// colour, half covered.
class DarkStyle : public QProxyStyle {
public:
    explicit DarkStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // The list's boxes come here too: Fusion draws them as check boxes through this style.
        if (element != PE_IndicatorCheckBox) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        QColor frame = option->palette.color(QPalette::Text);
        frame.setAlpha(option->state & State_Enabled ? 160 : 80);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// What the command prints, when it exists and ends within a moment.
QString CommandOutput(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(1500)) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool DesktopPrefersDark() {
    // GNOME's preference, then KDE's (and Qt's own colour schemes, which write the same file).
    const QString gnome = CommandOutput(QStringLiteral("gsettings"),
                                        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                         QStringLiteral("color-scheme")});
    const SchemePreference gnomeScheme = GnomeColourScheme(gnome.toStdString());
    if (gnomeScheme != SchemePreference::Unknown) return gnomeScheme == SchemePreference::Dark;
    const std::string kdeglobals = KdeGlobalsPath();
    if (!kdeglobals.empty() && FileExists(kdeglobals)) {
        if (const Result<std::string> text = ReadFileContent(kdeglobals)) {
            const SchemePreference kdeScheme = KdeColourScheme(*text);
            if (kdeScheme != SchemePreference::Unknown) return kdeScheme == SchemePreference::Dark;
        }
    }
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
    QApplication::setStyle(new DarkStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(DarkPalette());
    return true;
}

} // namespace norvanta
