#include "app/tool_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <initializer_list>

namespace norvanta {
namespace {

QIcon FromTheme(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull()) return icon;
    }
    return {};
}

// A drawn letter badge: the last fallback, for pictures the style has no standard icon for.
QIcon LetterIcon(const QString& letters) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(70, 110, 170));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(letters.size() > 1 ? 13 : 18);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

QIcon Standard(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace

QIcon ToolIcon(int index) {
    QIcon icon;
    switch (index) {
    case 0:
        icon = FromTheme({"view-pin-symbolic", "view-pin", "pin", "go-top"});
        if (icon.isNull()) icon = Standard(QStyle::SP_TitleBarShadeButton);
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
    case 12:
    case 13:
        icon = LetterIcon(index == 13 ? QStringLiteral(".*") : QStringLiteral("·*"));
        break;
    case 14:
    case 15:
        icon = LetterIcon(index == 15 ? QStringLiteral("Aa") : QStringLiteral("aa"));
        break;
    case 16:
        icon = FromTheme({"edit-undo", "edit-undo-symbolic"});
        if (icon.isNull()) icon = Standard(QStyle::SP_ArrowBack);
        break;
    default:
        break;
    }
    if (icon.isNull()) icon = LetterIcon(QString::number(index));
    return icon;
}

} // namespace norvanta
