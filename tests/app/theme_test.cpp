// SPDX-License-Identifier: GPL-3.0-or-later
// The dark theme and the choice of theme from the desktop's settings, on the offscreen platform.
#include "app/gui_test_support.h"
#include "app/theme.h"
#include "app/tool_icons.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <algorithm>

using namespace norvanta;

namespace {

// Sets an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const QByteArray& value)
        : m_name(name), m_saved(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvScope() {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_saved;
    bool m_had;
};

// The largest lightness difference between any pixel and the background.
int Contrast(const QImage& image, const QColor& background) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, std::abs(image.pixelColor(x, y).lightness() - background.lightness()));
    return most;
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // Back to the platform's own look for the next case.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // An unticked box, in a dialog or in the list, stands out from the dark base it sits on.
    void darkUncheckedBoxesAreVisible_data() {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("contrast");
        QTest::newRow("check box") << int(QStyle::PE_IndicatorCheckBox) << 80;
        QTest::newRow("list check box") << int(QStyle::PE_IndicatorItemViewItemCheck) << 80;
        QTest::newRow("radio button") << int(QStyle::PE_IndicatorRadioButton) << 80;
        // A field's frame may be quieter, as long as it is seen.
        QTest::newRow("text field") << int(QStyle::PE_FrameLineEdit) << 40;
    }
    void darkUncheckedBoxesAreVisible() {
        QFETCH(int, element);
        QFETCH(int, contrast);
        QVERIFY(ApplyTheme(ThemeMode::Dark));
        QStyle* style = QApplication::style();
        // What a dialog's box, the list's box and a field each hand the style.
        QStyleOptionButton button;
        QStyleOptionViewItem item;
        item.features = QStyleOptionViewItem::HasCheckIndicator;
        item.checkState = Qt::Unchecked;
        QStyleOptionFrame frame;
        frame.lineWidth = 1;
        QStyleOption& option = element == QStyle::PE_IndicatorItemViewItemCheck
                                   ? static_cast<QStyleOption&>(item)
                               : element == QStyle::PE_FrameLineEdit ? static_cast<QStyleOption&>(frame)
                                                                     : static_cast<QStyleOption&>(button);
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled | QStyle::State_Off;
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth);
        option.rect = QRect(2, 2, side, side);
        const QColor base = option.palette.color(QPalette::Base);
        QImage image(side + 4, side + 4, QImage::Format_ARGB32);
        image.fill(base);
        {
            QPainter painter(&image);
            style->drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter);
        }
        QVERIFY2(Contrast(image, base) >= contrast, qPrintable(QString::number(Contrast(image, base))));
    }

    // Red, green and amber texts stay readable on the dark base and keep their hue.
    void markColoursReadableInBothThemes() {
        const QColor red(255, 0, 0), green(0, 128, 0), amber(0xD9, 0x7F, 0x06);
        for (const QColor& colour : {red, green, amber})
            QCOMPARE(ReadableColour(colour), colour);
        QVERIFY(ApplyTheme(ThemeMode::Dark));
        const QColor base = QApplication::palette().color(QPalette::Base);
        for (const QColor& colour : {red, green, amber}) {
            const QColor shown = ReadableColour(colour);
            QVERIFY(shown.lightness() - base.lightness() >= 120);
            QCOMPARE(shown.hslHue(), colour.hslHue());
        }
    }

    // A pale grey or a symbolic picture reads as switched off: it takes the text colour; a
    // coloured one stays as it is.
    void toolPicturesReadAsEnabled_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void toolPicturesReadAsEnabled() {
        QFETCH(bool, dark);
        if (dark) QVERIFY(ApplyTheme(ThemeMode::Dark));
        const QColor window = QApplication::palette().color(QPalette::Window);
        const auto picture = [](const QColor& colour) {
            QPixmap pixmap(24, 24);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setBrush(colour);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(4, 4, 16, 16);
            painter.end();
            return QIcon(pixmap);
        };
        const QColor grey = QColor::fromHsl(0, 0, std::clamp(window.lightness() + (dark ? 30 : -30), 0, 255));
        const QImage shown = LegibleIcon(picture(grey)).pixmap(24, 24).toImage();
        QVERIFY(std::abs(shown.pixelColor(12, 12).lightness() - window.lightness()) >= 90);
        QCOMPARE(shown.pixelColor(0, 0).alpha(), 0);
        // Adwaita's symbolic grey as the pin shows on a desktop: a touch of blue (a saturation of
        // 42 measured from its pixels under X).
        const QColor symbolic(0x2e, 0x34, 0x38);
        QVERIFY(symbolic.hsvSaturation() >= 40);
        if (dark) {
            const QImage pin = LegibleIcon(picture(symbolic)).pixmap(24, 24).toImage();
            QVERIFY(std::abs(pin.pixelColor(12, 12).lightness() - window.lightness()) >= 90);
        }
        const QColor blue(52, 101, 164);
        QCOMPARE(LegibleIcon(picture(blue)).pixmap(24, 24).toImage().pixelColor(12, 12), blue);
    }

    void darkPaletteHasReadableLinks() {
        QVERIFY(ApplyTheme(ThemeMode::Dark));
        const QPalette palette = QApplication::palette();
        QVERIFY(std::abs(palette.color(QPalette::Link).lightness() -
                         palette.color(QPalette::Window).lightness()) >= 80);
    }

    // Following the desktop reads KDE's (and Qt's) colour scheme when GNOME's key says nothing.
    void followsKdeColourScheme_data() {
        QTest::addColumn<QByteArray>("kdeglobals");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Breeze Dark") << QByteArray("[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\n"
                                                   "BackgroundNormal=32,35,38\n")
                                     << true;
        QTest::newRow("Breeze") << QByteArray("[General]\nColorScheme=BreezeLight\n\n[Colors:Window]\n"
                                              "BackgroundNormal=239,240,241\n")
                                << false;
    }
    void followsKdeColourScheme() {
        QFETCH(QByteArray, kdeglobals);
        QFETCH(bool, dark);
        test::GuiTempDir config;
        config.WriteFile("kdeglobals", kdeglobals.toStdString());
        const EnvScope xdg("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path()));
        // GNOME's key at its default, whatever this machine's desktop has.
        const EnvScope gsettings("GSETTINGS_BACKEND", "memory");
        QCOMPARE(DesktopPrefersDark(), dark);
        QCOMPARE(ApplyTheme(ThemeMode::FollowSystem), dark);
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
