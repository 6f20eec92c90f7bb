// SPDX-License-Identifier: GPL-3.0-or-later
// The user's commands on the list view: row menu, check-box click, keys, in-place edit,
// opening a file or its folder, dragging one row and copying names.
#include "app/list_commands.h"

#include "config/settings_file.h"

#include "app/list_panel.h"
#include "app/list_view.h"
#include "base/utf8.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "filelist/in_place_edit.h"
#include "platform/file_system.h"
#include "rules/new_name.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>

namespace norvanta {
namespace {

// Turns the user's input on the file list into commands on the row model. The filter installed by
// ConnectCommands passes events of the list view, its viewport and the open edit box to
// ListViewCommandEvent, which picks a key, mouse, menu or drag handler by watched object and event
// type. The handlers work on the selected rows in ascending order and, after a move, select the
// rows where they ended up. An in-place edit lives in m_editor from EditNewName until FinishEdit
// or CancelEdit. Opening goes through DesktopOpener, whose methods share the one hook kept here.
std::function<void(const QUrl&)>& OpenHook() {
    static std::function<void(const QUrl&)> hook;
    return hook;
}

// RowDragData writes this format and ListViewDragEvent looks for it, so both must use the same
// string.
const QString kRowMimeType = QStringLiteral("application/x-norvanta-list-row");

// Identifies drags that started in this window's list, so a row from elsewhere is refused.
QByteArray DragToken(const QWidget* view) {
    // Process 1200 with its view at address 94310 gives "1200/94310". The process number tells two
    // running programs apart, the address two lists within one program.
    return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
           QByteArray::number(reinterpret_cast<quintptr>(view));
}

} // namespace

// The caller owns the returned object until it is given to a QDrag, which then deletes it.
QMimeData* RowDragData(const QWidget* view) {
    auto* mime = new QMimeData;
    mime->setData(kRowMimeType, DragToken(view));
    return mime;
}

// An empty hook counts as false, so without SetHook, or after setting an empty function, the URL
// goes to the desktop.
void DesktopOpener::Open(const QUrl& url) {
    if (OpenHook()) {
        OpenHook()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void DesktopOpener::SetHook(std::function<void(const QUrl&)> hook) {
    OpenHook() = std::move(hook);
}

QUrl DesktopOpener::LocalFileUrl(const std::string& path) {
    if (utf8::IsValid(path)) return QUrl::fromLocalFile(ToQ(path));
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

ListViewCommandFilter::ListViewCommandFilter(ListPanel& panel) : m_panel(panel) {}

// True stops the event here; false lets the watched widget handle it as usual.
bool ListViewCommandFilter::eventFilter(QObject* watched, QEvent* event) {
    return m_panel.ListViewCommandEvent(watched, event);
}

// Keys arrive at the view itself, while mouse, context-menu and drag events arrive at its
// viewport, so the filter sits on both. Without setAcceptDrops Qt would deliver no drag events to
// the viewport.
void ListPanel::ConnectCommands() {
    m_listView->installEventFilter(&m_commandFilter);
    m_listView->viewport()->installEventFilter(&m_commandFilter);
    m_listView->viewport()->setAcceptDrops(true);
}

// The edit box is tested first, then the view, then the viewport. The same filter serves the
// three, so the watched object decides what a key means: Escape ends an edit but is no command of
// the list.
bool ListPanel::ListViewCommandEvent(QObject* watched, QEvent* event) {
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching windows or opening the editor's own menu is not leaving it.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) FinishEdit();
            // The box still has to see its own focus-out, even when the edit has just been
            // finished.
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool ours = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
            if (!ours) return false;
            // Claimed before the window's shortcuts; acted on when the key itself comes.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (key == Qt::Key_Escape)
                    CancelEdit();
                else
                    FinishEdit();
                // The box is about to be deleted, so the keyboard goes back to the list. Its
                // filter is already removed by then, and this change of focus cannot finish the
                // edit a second time.
                m_listView->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
        return false;
    }
    if (watched == m_listView) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Claim the list's keys before any window shortcut sees them.
                const bool ours = key->key() == Qt::Key_Delete || key->matches(QKeySequence::Copy) ||
                                  key->matches(QKeySequence::Paste) ||
                                  (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier);
                // Accepting the override makes Qt send the same key again as a KeyPress, which
                // then reaches ListView1KeyDown. Nothing is carried out at this stage, or the
                // command would run twice.
                if (ours) event->accept();
                return false;
            }
            return ListView1KeyDown(key);
        }
        return false;
    }
    if (watched != m_listView->viewport()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return ListView1MouseDown(static_cast<QMouseEvent*>(event));
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        ShowRowMenu(menuEvent->pos());
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return ListViewDragEvent(event);
    default:
        return false;
    }
}

// ---- Mouse ----

bool ListPanel::ListView1MouseDown(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const size_t n = m_files.RowCount();
    if (event->type() == QEvent::MouseMove) {
        if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)) return false;
        // A small slip of the hand during a click stays a click until the platform's drag distance
        // is reached.
        if ((pos - m_dragStart).manhattanLength() < QApplication::startDragDistance()) return false;
        // Disarmed before the drag runs, so one press starts at most one drag.
        m_dragArmed = false;
        // The row comes from where the button went down, not from where the pointer is now, which
        // may already be over a neighbour.
        const int row = m_listView->rowAt(m_dragStart.y());
        // Only a press on a name cell carries a row (the file name or the new name).
        const int x = m_dragStart.x() - m_listView->columnViewportPosition(0);
        // With columns of 45, 22, 192 and 192 pixels, left is 67 and right is 451, so x from 67 to
        // 450 lies on a name. Measuring from the first column's position keeps this right when the
        // list is scrolled sideways.
        const int left = m_listView->columnWidth(0) + m_listView->columnWidth(1);
        const int right = left + m_listView->columnWidth(2) + m_listView->columnWidth(3);
        std::optional<size_t> dragRow;
        if (row >= 0 && x >= left && x < right) dragRow = static_cast<size_t>(row);
        m_files.StartRowDrag(dragRow, !SelectedRows().empty());
        // The model decides whether the drag may start; a negative DragRow means it carries no
        // row.
        if (m_files.DragRow() < 0) return false;
        auto* drag = new QDrag(m_listView);
        drag->setMimeData(RowDragData(m_listView));
        // Blocks until the button is released. A drop on this list is handled by ListViewDragEvent
        // during this call, so the model may already have moved the row when it returns.
        drag->exec(Qt::MoveAction);
        // A drag dropped elsewhere or cancelled carries no row any more.
        if (m_files.DragRow() >= 0) m_files.DropDraggedRow(std::nullopt);
        return true;
    }
    if (n == 0 || event->button() != Qt::LeftButton) {
        if (event->type() == QEvent::MouseButtonRelease) m_dragArmed = false;
        return false;
    }
    const int row = m_listView->rowAt(pos.y());
    const int x = pos.x() - m_listView->columnViewportPosition(0);
    // The left half of the first column counts as the box: at 45 pixels wide that is x from 0 to
    // 21.
    const bool onCheckBox = row >= 0 && x >= 0 && x < m_listView->columnWidth(0) / 2;
    if (event->type() == QEvent::MouseButtonRelease) {
        m_dragArmed = false;
        // The press already toggled the mark; the view's own check box must not toggle it back.
        return onCheckBox;
    }
    if (onCheckBox) {
        // A double click here is a second press on the box, not an edit.
        m_files.ToggleMark(static_cast<size_t>(row));
        emit marksChanged();
        // Swallowed, so that the view does not change the selection when a box is clicked.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragStart = pos;
        m_dragArmed = true;
    }
    return false;
}

// Serves enter, move and drop alike, since Qt derives the first two event types from QDropEvent.
// Data without the row format yields an empty array, which never equals a token.
bool ListPanel::ListViewDragEvent(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const bool ours = drop->mimeData() && drop->mimeData()->data(kRowMimeType) == DragToken(m_listView);
    if (!ours) {
        // Files dropped from outside go on to the window.
        drop->ignore();
        return true;
    }
    if (event->type() != QEvent::Drop) {
        if (m_files.RowDragActive()) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    // Read before DropDraggedRow, which ends the drag and with it the number of the dragged row.
    const int source = m_files.DragRow();
    const int target = m_listView->rowAt(drop->position().toPoint().y());
    // A drop below the last row has no row under it, so no target is passed.
    const std::optional<size_t> moved = m_files.DropDraggedRow(
        target >= 0 ? std::optional<size_t>(static_cast<size_t>(target)) : std::nullopt);
    if (moved) {
        auto* selection = m_listView->selectionModel();
        // The selection follows the file to its new row. Deselecting comes first, so a row that
        // lands where it was still ends up selected.
        selection->select(m_model->index(source, 0),
                          QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        selection->select(m_model->index(static_cast<int>(*moved), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    return true;
}

// ---- Row menu ----

QMenu* ListPanel::ShowRowMenu(const QPoint& viewportPos) {
    const std::vector<size_t> selected = SelectedRows();
    const size_t n = m_files.RowCount();
    if (n == 0 || selected.empty()) return nullptr;
    const size_t f = selected.front();
    const size_t s = selected.size();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ListViewRowMenu"));
    // Discarded after use; a chosen entry runs before the deferred deletion.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The suffix holds arrows outside Latin-1, hence fromUtf8. "(Ctrl+↑)" is just label text here;
    // the key itself is handled in ListView1KeyDown. A "&" marks the letter that picks the entry
    // in the open menu.
    const auto add = [&](const char* name, const TextKey& key, const char* suffix, bool enabled) {
        QAction* action = menu->addAction(ToQ(DirectText(key)) + QString::fromUtf8(suffix));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        return action;
    };
    // Judged by the topmost selected row: in a list of 5, row 0 turns off the two upward entries
    // and row 4 the two downward ones.
    const bool notFirst = f >= 1;
    const bool notLast = f + 1 != n;
    // A braced list is evaluated from left to right, so the entries enter the menu in the order
    // written. Each lambda copies its move, because the loop variable is gone when the entry is
    // clicked.
    for (const auto& [action, move] :
         {std::pair{add("RowMenuSetTop", texts::kSetTop, " (&T)", notFirst), RowMove::ToTop},
          std::pair{add("RowMenuMoveUp", texts::kMoveUp, " (Ctrl+↑)", notFirst), RowMove::Up},
          std::pair{add("RowMenuMoveDown", texts::kMoveDown, " (Ctrl+↓)", notLast), RowMove::Down},
          std::pair{add("RowMenuSetBottom", texts::kSetBottom, " (&B)", notLast), RowMove::ToBottom}})
        connect(action, &QAction::triggered, this, [this, move] { RowMenuReorder(move); });
    connect(add("RowMenuOpen", texts::kOpen, " (&O)", s == 1), &QAction::triggered, this,
            &ListPanel::OpenFile);
    connect(add("RowMenuOpenFolderOfFile", texts::kOpenFolderOfFile, " (&F)", s == 1), &QAction::triggered,
            this, &ListPanel::OpenFileInDir);
    connect(add("RowMenuModifyName", texts::kModifyName, " (&M)", s == 1), &QAction::triggered, this,
            &ListPanel::EditNewName);
    // The selection is read again when the entry is chosen, not kept from when the menu was built.
    connect(add("RowMenuChecked", texts::kChecked, "", true), &QAction::triggered, this,
            [this] { m_files.CheckRows(SelectedRows()); });
    connect(add("RowMenuUnchecked", texts::kUnchecked, "", true), &QAction::triggered, this,
            [this] { m_files.UncheckRows(SelectedRows()); });
    connect(add("RowMenuRemove", texts::kRemove, " (&R)", true), &QAction::triggered, this,
            [this] { m_files.RemoveFile(SelectedRows()); });
    connect(add("RowMenuClear", texts::kClearMenu, " (&C)", true), &QAction::triggered, this,
            [this] { m_files.ClearList(); });
    menu->popup(m_listView->viewport()->mapToGlobal(viewportPos) + QPoint(10, 5));
    return menu;
}

// Selecting the rows that Reorder returns lets the same command be repeated on the same files.
void ListPanel::RowMenuReorder(RowMove move) {
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty()) return;
    SelectRows(m_files.Reorder(move, selected));
}

// ---- Keys ----

bool ListPanel::ListView1KeyDown(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // F2 edits the new name in place, as a file manager renames.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        EditNewName();
        return true;
    }
    if (ctrl && event->key() == Qt::Key_A) {
        m_listView->selectAll();
        return true;
    }
    if (ctrl && event->key() == Qt::Key_V) {
        emit pasteRequested();
        return true;
    }
    const bool isDelete = event->key() == Qt::Key_Delete;
    const bool isCopy = ctrl && event->key() == Qt::Key_C;
    const bool isUp = ctrl && event->key() == Qt::Key_Up;
    const bool isDown = ctrl && event->key() == Qt::Key_Down;
    if (!isDelete && !isCopy && !isUp && !isDown) return false;
    const std::vector<size_t> selected = SelectedRows();
    // One of the list's own keys with nothing selected does nothing, but is still used up.
    if (selected.empty()) return true;
    const size_t f = selected.front();
    if (isDelete) {
        m_files.RemoveFile(selected);
    } else if (isCopy) {
        std::string text;
        for (size_t row : selected) {
            // Each name ends with a line break, the last one too: two rows give
            // "a.txt\r\nb.txt\r\n".
            text += m_files.CellText(row, ColumnKind::FileName);
            text += "\r\n";
        }
        if (!text.empty()) QApplication::clipboard()->setText(ToQ(text));
    } else if (isUp) {
        // The block already touches the top, so nothing moves and the view gets the key.
        if (f == 0) return false;
        SelectRows(m_files.MoveUpItems(selected));
    } else {
        if (f + 1 >= m_files.RowCount()) return false;
        SelectRows(m_files.MoveDownItems(selected));
    }
    return true;
}

// ---- In-place edit ----

void ListPanel::EditNewName() {
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty()) return;
    // An edit still open is committed first, while m_editedRow still names its row.
    if (m_editor) FinishEdit();
    const size_t e = selected.front();
    // Checked after FinishEdit, because its signal may have led to a shorter list since the
    // selection was read.
    if (e >= m_files.RowCount()) return;
    m_editedRow = e;
    const int column = m_model->ColumnOfKind(ColumnKind::NewFileName);
    const QModelIndex cell = m_model->index(static_cast<int>(e), column);
    // On a scrolled list the box sits over the row's new-name cell wherever it is shown.
    m_listView->scrollTo(cell);
    m_editorNewName = m_window.NewName(e);
    const std::string shown = InPlaceEditText(m_editorNewName, m_window.IgnoreExt());
    // Both forms are kept: FinishEdit compares the text to see whether the user typed, and uses
    // the bytes if not.
    m_editorShownBytes = shown;
    m_editorShown = ToQ(shown);
    // A child of the viewport, because visualRect gives viewport coordinates. The rectangle is
    // right only after the scrolling above.
    auto* editor = new QLineEdit(m_listView->viewport());
    editor->setObjectName(QStringLiteral("ListViewEditor"));
    editor->setGeometry(m_listView->visualRect(cell));
    editor->setText(m_editorShown);
    editor->setAccessibleName(ToQ(DirectText(texts::kNewFileName)));
    editor->installEventFilter(&m_commandFilter);
    editor->show();
    editor->setFocus();
    // Set last, so the events of showing and focusing the box are not yet treated as part of an
    // edit.
    m_editor = editor;
}

// Commits the text in the box. Calling it with no edit open does nothing.
void ListPanel::FinishEdit() {
    QLineEdit* editor = m_editor;
    if (!editor) return;
    // Cleared before anything else, so a focus-out or a slot of newNameEdited that comes back here
    // finds no open edit.
    m_editor = nullptr;
    const QString typed = editor->text();
    editor->removeEventFilter(&m_commandFilter);
    // Discarded once its focus-out has been handled.
    editor->deleteLater();
    const size_t row = m_editedRow;
    // The list may have shrunk during the edit; the typed text is then dropped.
    if (row >= m_files.RowCount()) return;
    // An untouched box keeps the bytes it showed, also those that are not UTF-8.
    std::optional<std::string> name =
        InPlaceEditedName(m_files.Path(row), m_editorNewName, m_window.IgnoreExt(),
                          typed == m_editorShown ? m_editorShownBytes : ToStd(typed),
                          SettingsFile(SettingsFilePath()).Read(settings::kWindowsSafeNames));
    // Without a resulting name the custom names stay as they were and no signal goes out.
    if (!name) return;
    m_files.SetCustomNamesInUse(true);
    // The name is stored with the file's path instead of its row number, which changes when rows
    // move.
    m_files.SetCustomName(m_files.Path(row), std::move(*name));
    emit newNameEdited();
}

void ListPanel::CancelEdit() {
    QLineEdit* editor = m_editor;
    if (!editor) return;
    // Detached first: the focus-out that follows commits nothing.
    m_editor = nullptr;
    editor->removeEventFilter(&m_commandFilter);
    // Hidden at once, since the deletion waits for the event loop.
    editor->hide();
    editor->deleteLater();
}

// ---- Opening ----

void ListPanel::OpenFile() {
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty()) return;
    const std::string path = m_files.CellText(selected.front(), ColumnKind::FilePath);
    if (path.empty() || !PathExists(path)) return;
    DesktopOpener::Open(DesktopOpener::LocalFileUrl(path));
}

void ListPanel::OpenFileInDir() {
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty()) return;
    const std::string path = m_files.CellText(selected.front(), ColumnKind::FilePath);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return;
    // The slash is kept: "/home/a/b.txt" gives "/home/a/", and "/b.txt" gives "/" instead of an
    // empty path.
    DesktopOpener::Open(DesktopOpener::LocalFileUrl(path.substr(0, slash + 1)));
}

} // namespace norvanta
