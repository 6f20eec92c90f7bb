// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/text_lines_view.h"

#include "widgets/qt_text.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>

namespace norvanta {
namespace {

// Line editors that let the view see a paste of several lines.
class LineDelegate : public QStyledItemDelegate {
public:
    // The view is also the QObject parent, so it deletes the delegate and m_view stays valid as
    // long as the delegate is in use.
    LineDelegate(TextLinesView* view) : QStyledItemDelegate(view), m_view(view) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setFrame(false);
        // The view's eventFilter thus sees keys before the QLineEdit does, which could only take a
        // pasted block as a single line.
        editor->installEventFilter(m_view);
        return editor;
    }

private:
    TextLinesView* m_view;
};

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

void TextLinesModel::Reset() {
    beginResetModel();
    // The count is cached in m_rows, so a source that grows or shrinks is not noticed until the
    // next Reset. A source without Count gives an empty list, and a count beyond INT_MAX is cut
    // because Qt numbers rows with int.
    const size_t count = m_source.Count ? m_source.Count() : 0;
    m_rows = static_cast<int>(std::min<size_t>(count, INT_MAX));
    endResetModel();
}

void TextLinesModel::Repaint() {
    // An empty model has no first or last index to report, hence the test.
    if (m_rows > 0) emit dataChanged(index(0), index(m_rows - 1));
}

int TextLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant TextLinesModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the cached count, not the source's present one, so Reset must
    // follow whenever the source loses lines.
    if (!index.isValid() || index.row() >= m_rows || !m_source.Line) return {};
    // Both roles give the same text, so an editor opens with exactly what was drawn.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return ToQ(m_source.Line(static_cast<size_t>(index.row())));
}

bool TextLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !m_source.SetLine) return false;
    const QString text = value.toString();
    bool changed = false;
    // Without SetLines, a text with breaks falls through to SetLine as one string.
    if (HasLineBreak(text) && m_source.SetLines) {
        // The pattern tries "\r\n" first so that the pair counts as one break. "a\r\nb\n\nc" gives
        // a, b, an empty line and c; empty parts are kept so that later lines stay in step with
        // their rows.
        std::vector<std::string> lines;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            lines.push_back(ToStd(line));
        changed = m_source.SetLines(static_cast<size_t>(index.row()), lines);
        // A block may touch many rows, so all are redrawn; a single line below reports just its
        // own index.
        if (changed) Repaint();
    } else {
        changed = m_source.SetLine(static_cast<size_t>(index.row()), ToStd(text));
        if (changed) emit dataChanged(index, index);
    }
    if (changed) emit linesEdited();
    // True says the value was accepted, even if it altered nothing; linesEdited is what tells of a
    // real change.
    return true;
}

Qt::ItemFlags TextLinesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

TextLinesView::TextLinesView(QWidget* parent) : QListView(parent), m_lines(new TextLinesModel(this)) {
    // Every line is as high as the others: the view finds any line's place without asking for
    // the lines before it.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // CurrentChanged opens an editor as soon as a line becomes current, so the keys then go to
    // that QLineEdit, and eventFilter has to pick out those meant for the list.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new LineDelegate(this));
    setTabKeyNavigation(false);
    setModel(m_lines);
}

QString TextLinesView::SelectedText() const {
    QModelIndexList chosen = selectionModel()->selectedIndexes();
    // The selection model promises no order: rows chosen as 7, 2, 5 are copied as 2, 5, 7.
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : chosen)
        lines << index.data(Qt::DisplayRole).toString();
    return lines.join(QLatin1Char('\n'));
}

void TextLinesView::PasteLines(int row, const QString& text) {
    // This also catches the row -1 that eventFilter passes when there is no current line.
    if (row < 0 || row >= m_lines->rowCount()) return;
    QString block = text;
    // A final line break ends the last line; it starts no empty one.
    if (block.endsWith(QLatin1String("\r\n")))
        block.chop(2);
    else if (block.endsWith(QLatin1Char('\n')) || block.endsWith(QLatin1Char('\r')))
        block.chop(1);
    // "a\nb\n" arrives here as "a\nb" and is set as two lines, while "a\n" has become "a" and
    // replaces just this row.
    m_lines->setData(m_lines->index(row), block, Qt::EditRole);
}

void TextLinesView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectedText());
        return;
    }
    // Reached when the list itself has the focus: even a single line of text then replaces the
    // whole current line.
    if (event->matches(QKeySequence::Paste) && current.isValid()) {
        PasteLines(current.row(), QApplication::clipboard()->text());
        return;
    }
    QListView::keyPressEvent(event);
}

bool TextLinesView::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString clip = QApplication::clipboard()->text();
        // Text without a break is left to the QLineEdit, which inserts it at the cursor.
        if (key->matches(QKeySequence::Paste) && HasLineBreak(clip)) {
            // Several lines: the line being edited and those after it take them, whole.
            const int row = currentIndex().row();
            // Closing without commitData drops the half-typed text, so it cannot be written over
            // the pasted lines.
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            PasteLines(row, clip);
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
            key->key() == Qt::Key_PageDown) {
            // Moving to another line keeps what was typed on this one.
            commitData(editor);
            // NoHint opens no neighbour; the key handled next moves the current line, and the
            // CurrentChanged trigger opens the editor there.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            keyPressEvent(key);
            return true;
        }
    }
    return QListView::eventFilter(watched, event);
}

void TextLinesView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter ends the line and goes on to the next one, as in a text.
    if (hint == QAbstractItemDelegate::SubmitModelCache) hint = QAbstractItemDelegate::EditNextItem;
    // RevertModelCache and NoHint, the hints eventFilter uses, pass through unchanged, so closing
    // for a paste or an arrow key adds no step of its own.
    QListView::closeEditor(editor, hint);
}

} // namespace norvanta
