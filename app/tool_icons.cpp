// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tool_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace norvanta {
namespace {

// Chooses a picture for a numbered tool and puts it on a button. ToolIcon tries icon theme names
// in order, falls back to the application's style or to a picture drawn here, and passes the
// result through LegibleIcon, which recolours grey icons that would fade into the window. Colours
// are taken from the palette at the time of the call, so an icon does not follow a later change by
// itself. For that, SetToolIcon stores the index on the button and RefreshToolIcons builds the
// icons again from it.
QIcon FromTheme(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull()) return icon;
    }
    return {};
}

// A drawn letter badge: for pictures no icon theme has (and the last fallback). Each size is
// drawn on its own, so the letters stay legible at the small sizes too. A toggle shows its state
// by the badge: outlined when off, filled when on.
enum class Badge { Filled, Outlined };
// The filled badge looks the same in every theme. Its accent has an HSV saturation of about 174,
// far above the limit of 64 in LegibleIcon, so it is never recoloured. Only the outlined badge
// depends on the palette.
QIcon LetterIcon(const QString& letters, Badge badge = Badge::Filled) {
    const QColor accent(52, 101, 164);
    const QColor muted = QApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (const int side : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box = QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = side / 6.0;
        if (badge == Badge::Filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(box, radius, radius);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(QPen(muted, std::max(1.0, side / 16.0)));
            painter.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so the further inset keeps a line of up to 2 pixels,
            // the width at side 32, inside the pixmap.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            painter.setPen(muted);
        }
        // At side 16 two letters get 8 pixels (16 * 0.56 = 8.96, cut down) and a single one gets
        // 11. The floor of 7 is not reached with the sides listed above.
        QFont font = painter.font();
        font.setBold(true);
        // As large as the badge allows: two letters fill its width, one its height.
        font.setPixelSize(std::max(7, static_cast<int>(side * (letters.size() > 1 ? 0.56 : 0.72))));
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, letters);
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The pin's arrow in the window's text colour: the style's own picture is black, which a dark
// theme hides.
QIcon PinIcon() {
    const QColor colour = QApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (const int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const qreal s = side;
        // The corners are shares of the side, so the triangle keeps its shape at each size. At 16
        // the tip is at (8, 4.8) and the base runs from 3.2 to 12.8 at a height of 10.88.
        const QPointF points[] = {{s * 0.5, s * 0.3}, {s * 0.8, s * 0.68}, {s * 0.2, s * 0.68}};
        painter.drawPolygon(points, 3);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon Standard(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace

// Each size is rendered and judged separately. If at least one is recoloured, the result is a new
// icon made of these five pixmaps; otherwise the icon comes back as it was, with its own sizes and
// modes.
QIcon LegibleIcon(const QIcon& icon) {
    if (icon.isNull()) return icon;
    const QPalette palette = QApplication::palette();
    const int window = palette.color(QPalette::Window).lightness();
    QIcon legible;
    bool changed = false;
    for (const int side : {16, 22, 24, 32, 48}) {
        QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, lightness = 0, saturation = 0, darkest = 255, lightest = 0;
        // The loops use the image's own measures, because QIcon may return a pixmap of another
        // size than the one asked for.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // Mostly transparent pixels, such as smoothed edges, would distort the measured
                // shade. An image with no others leaves opaque at 0, which the test below checks
                // before it divides.
                if (colour.alpha() < 128) continue;
                ++opaque;
                lightness += colour.lightness();
                saturation = std::max(saturation, colour.hsvSaturation());
                darkest = std::min(darkest, colour.lightness());
                lightest = std::max(lightest, colour.lightness());
            }
        // One grey on a background of nearly its own shade (a symbolic icon drawn for another
        // theme) reads as switched off: it takes the text colour. Adwaita's symbolic grey is a
        // little blue (#2e3436, a saturation near 40 with its smoothed edges). Drawn pictures,
        // coloured, shaded and outlined, stay as they are.
        if (opaque > 0 && saturation < 64 && lightest - darkest < 40 &&
            std::abs(lightness / opaque - window) < 90) {
            // Example: a flat grey of lightness 50 on a window of 45 differs by 5 and is
            // recoloured; on a window of 240 it differs by 190 and stays.
            QPainter painter(&image);
            // SourceIn keeps the alpha already in the image and replaces only the colour, so shape
            // and soft edges survive.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), palette.color(QPalette::WindowText));
            painter.end();
            changed = true;
        }
        legible.addPixmap(QPixmap::fromImage(image));
    }
    return changed ? legible : icon;
}

// An index without a case, such as 1 or 17, ends up as a badge showing its number.
QIcon ToolIcon(int index) {
    QIcon icon;
    switch (index) {
    case 0:
        icon = FromTheme({"view-pin-symbolic", "view-pin", "pin", "go-top"});
        // Drawn here and not taken from the style, so that it has the palette's text colour.
        if (icon.isNull()) icon = PinIcon();
        break;
    case 2:
        icon = FromTheme({"system-run", "media-playback-start", "emblem-ok-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_DialogApplyButton);
        break;
    case 3:
        icon = FromTheme({"edit-undo", "edit-undo-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_ArrowBack);
        break;
    case 4:
        icon = FromTheme({"view-refresh", "view-refresh-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_BrowserReload);
        break;
    case 5:
        icon = FromTheme({"document-new", "document-open", "text-x-generic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_FileIcon);
        break;
    case 6:
        icon = FromTheme({"folder-open", "folder", "folder-new"});
        if (icon.isNull()) icon = Standard(QStyle::SP_DirOpenIcon);
        break;
    case 7:
        icon = FromTheme({"edit-clear-all", "edit-delete", "user-trash"});
        if (icon.isNull()) icon = Standard(QStyle::SP_TrashIcon);
        break;
    case 8:
        icon = FromTheme({"edit-clear", "document-revert", "view-restore"});
        if (icon.isNull()) icon = Standard(QStyle::SP_DialogResetButton);
        break;
    case 9:
        icon = FromTheme({"edit-copy", "edit-copy-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_FileDialogContentsView);
        break;
    case 10:
        icon = FromTheme({"document-import", "document-open", "document-open-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_DialogOpenButton);
        break;
    case 11:
        icon = FromTheme({"edit-find-replace", "edit-find-replace-symbolic"});
        if (icon.isNull()) icon = LetterIcon(QStringLiteral("ab"));
        break;
    // Both toggles use the even index for off and the odd one for on. They skip the icon theme, so
    // the two states differ only in the badge.
    case 12:
    case 13:
        icon = LetterIcon(QStringLiteral(".*"), index == 13 ? Badge::Filled : Badge::Outlined);
        break;
    case 14:
    case 15:
        icon = LetterIcon(QStringLiteral("Aa"), index == 15 ? Badge::Filled : Badge::Outlined);
        break;
    case 16:
        icon = FromTheme({"edit-undo", "edit-undo-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_ArrowBack);
        break;
    default:
        break;
    }
    // Also catches a style that returned an empty icon.
    if (icon.isNull()) icon = LetterIcon(QString::number(index));
    return LegibleIcon(icon);
}

namespace {
// A dynamic property, so it works on every kind of button without a subclass.
constexpr char kPictureProperty[] = "norvantaToolPicture";
} // namespace

// The index outlives a later direct setIcon on the same button, and RefreshToolIcons would then
// put this picture back.
void SetToolIcon(QAbstractButton* button, int index) {
    button->setProperty(kPictureProperty, index);
    button->setIcon(ToolIcon(index));
}

void RefreshToolIcons(QWidget& root) {
    // Searches at every depth below root but does not include root itself.
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        // Buttons that never went through SetToolIcon have no such property and keep their icons.
        // Index 0 still counts, as the test is for validity and not for the value.
        const QVariant picture = button->property(kPictureProperty);
        if (picture.isValid()) button->setIcon(ToolIcon(picture.toInt()));
    }
}

} // namespace norvanta
