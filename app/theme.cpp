// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <algorithm>

namespace norvanta {

// The match is exact: an empty value, "0" or "01" all mean Untouched.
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
    // The calls above set each role for all colour groups, the disabled one included, so these
    // overrides must come after them.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// Fusion frames check boxes, radio buttons and fields in a shade of the window colour, which a
// dark base hides: an unticked box in the list or a dialog, or an empty field, would show
// nothing. The frames are drawn again in the text colour, partly covered.
class DarkStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the base style, so it must not be deleted elsewhere.
    explicit DarkStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The base draws first; a frame drawn before it would be painted over.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // The list's boxes come here too: Fusion draws them as check boxes through this style.
        switch (element) {
        case PE_IndicatorCheckBox:
            DrawFrame(*option, *painter, Shape::Box);
            break;
        case PE_IndicatorRadioButton:
            DrawFrame(*option, *painter, Shape::Circle);
            break;
        case PE_FrameLineEdit:
            DrawFrame(*option, *painter, Shape::Rounded);
            break;
        default:
            break;
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // An editable drop-down or a spin box is a field on the window: it needs its frame seen.
        if (control == CC_SpinBox) {
            // The cast gives null when the option is of another type, so the result is checked
            // before its fields are read.
            const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
            if (spin && spin->frame) DrawFrame(*option, *painter, Shape::Rounded);
        } else if (control == CC_ComboBox) {
            const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            // A drop-down that is not editable looks like a button and gets no extra frame.
            if (combo && combo->frame && combo->editable) DrawFrame(*option, *painter, Shape::Rounded);
        }
    }

private:
    enum class Shape { Box, Rounded, Circle };

    // Fusion's own outlines, at its own places, in the text colour half covered.
    static void DrawFrame(const QStyleOption& option, QPainter& painter, Shape shape) {
        // The pen, the brush, the render hint and the shift by half a pixel must not leak into
        // what the caller paints next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QColor frame = option.palette.color(QPalette::Text);
        // Out of 255, an enabled field frame gets 90 (about 35 percent), an enabled box or circle
        // 160 (about 63 percent) and anything disabled 60 (about 24 percent).
        frame.setAlpha(option.state & State_Enabled ? (shape == Shape::Rounded ? 90 : 160) : 60);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        const QRect rect = option.rect;
        switch (shape) {
        case Shape::Box:
            // With antialiasing, a line one pixel wide is sharp only when centred on a pixel. For
            // a rectangle 14 wide at 0, the outline runs from 0.5 to 13.5 and so stays inside it.
            painter.translate(0.5, 0.5);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            break;
        case Shape::Rounded:
            painter.translate(0.5, 0.5);
            painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2, 2);
            break;
        case Shape::Circle: {
            const QPointF centre = QRectF(rect).center() + QPointF(0.5, 0.5);
            // The width is rounded up to an odd number first: 13 gives a radius of 5.5, and 14
            // counts as 15 and gives 6.5.
            const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
            painter.drawEllipse(centre, radius, radius);
            break;
        }
        }
        painter.restore();
    }
};

// What the command prints, when it exists and ends within a moment.
QString CommandOutput(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess process;
    process.start(program, args);
    // Blocks the caller for up to 1.5 seconds, plus at most half a second for the killed process
    // to end. A timeout gives the same empty text as a missing program.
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
    // Only a clear answer ends the search; Unknown moves on to the next source.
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
    // Lightness runs from 0 to 255. Both the style's standard window colour and the application's
    // must be in the lower half, so one dark palette alone does not count as a dark desktop.
    return platform.lightness() < 128 && window.lightness() < 128;
}

QColor ReadableColour(const QColor& onLight) {
    if (QApplication::palette().color(QPalette::Base).lightness() >= 128) return onLight;
    // Hue and saturation are kept and only the lightness is raised, to at least 170. Black, with
    // lightness 0, becomes a grey of 170, while a colour already at 200 keeps its lightness.
    return QColor::fromHsl(onLight.hslHue(), onLight.hslSaturation(), std::max(onLight.lightness(), 170));
}

bool ApplyTheme(ThemeMode mode) {
    // The look the application started with, to go back to from the dark one at run time.
    static const QString startStyle = QApplication::style()->name();
    static const QPalette startPalette = QApplication::palette();
    bool dark = false;
    switch (mode) {
    case ThemeMode::Untouched:
        return false;
    case ThemeMode::Light:
        if (dynamic_cast<DarkStyle*>(QApplication::style())) {
            QApplication::setStyle(QStyleFactory::create(startStyle));
            QApplication::setPalette(startPalette);
        }
        return false;
    case ThemeMode::Dark:
        dark = true;
        break;
    case ThemeMode::FollowSystem:
        dark = DesktopPrefersDark();
        break;
    }
    if (!dark) return ApplyTheme(ThemeMode::Light);
    if (dynamic_cast<DarkStyle*>(QApplication::style())) return true;
    QApplication::setStyle(new DarkStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(DarkPalette());
    return true;
}

} // namespace norvanta
