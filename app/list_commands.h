// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The list's commands (context menu, keys): open, copy, move up and down, delete, edit.

#include <QObject>
#include <QUrl>

class QMimeData;
class QWidget;

#include <functional>
#include <string>

namespace norvanta {

class ListPanel;

// The data of a row dragged inside a list view: only that view accepts it.
QMimeData* RowDragData(const QWidget* view);

// Opening a document or folder with the desktop's default handler, with a seam: a test sets a
// hook and nothing is launched.
class DesktopOpener {
public:
    static void Open(const QUrl& url);
    static void SetHook(std::function<void(const QUrl&)> hook);
    // A file URL of the path's bytes; bytes that are not UTF-8 stay percent-encoded.
    static QUrl LocalFileUrl(const std::string& path);
};

// Routes the list view's mouse, key, context-menu and drag events to the panel's commands.
class ListViewCommandFilter : public QObject {
    Q_OBJECT
public:
    explicit ListViewCommandFilter(ListPanel& panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListPanel& m_panel;
};

} // namespace norvanta
