// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/list_view.h"

#include "app/theme.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeDatabase>
#include <QStyle>
#include <QToolTip>

namespace norvanta {

// Shows the file list as a table without holding a copy of its rows. The model keeps a row count,
// the column descriptors and a few callbacks; when the view paints, data() turns the column into a
// kind and fetches text, colour, font or tooltip for that one cell from the file list or a
// callback. The row count is set apart from the file list, so cell reads are checked against the
// list's own count as well. A metadata cell that is not known yet shows a waiting text and reports
// its row, and a later Repaint brings in the value. The view half sizes rows uniformly, decides
// when a cell needs a hint and redirects Home and End.
ListViewModel::ListViewModel(FileListModel& files, QObject* parent)
    : QAbstractTableModel(parent), m_files(files) {}

// Converted to QString once here, so data() can compare a status on each paint without converting
// these texts again. No change is signalled; rows already on screen take the colours at their next
// repaint.
void ListViewModel::SetStatusTexts(std::vector<std::string> red, std::string green) {
    m_redStatuses.clear();
    for (const auto& text : red)
        m_redStatuses.push_back(ToQ(text));
    m_greenStatus = ToQ(green);
}

// The reset makes attached views drop their selection and current cell, which is why Repaint
// exists for changes that leave the rows in place. Qt counts rows in int, so a count of
// 3,000,000,000 is held at 2,147,483,647.
void ListViewModel::ResetRowCount(size_t count) {
    beginResetModel();
    m_rowCount = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(INT32_MAX)));
    endResetModel();
}

void ListViewModel::Repaint() {
    // Without rows or columns the lower corner below would be row or column -1, an invalid index.
    // With 5 rows and 4 columns the range runs from (0, 0) to (4, 3).
    if (m_rowCount == 0 || m_columns.empty()) return;
    // A whole-range change makes the view repaint its viewport only.
    emit dataChanged(index(0, 0), index(m_rowCount - 1, static_cast<int>(m_columns.size()) - 1));
}

// The first column of that kind, or -1 when it is not shown; callers must test for -1 before using
// the result as a column.
int ListViewModel::ColumnOfKind(ColumnKind kind) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Kind == kind) return static_cast<int>(i);
    return -1;
}

ColumnKind ListViewModel::KindOfColumn(int column) const {
    // An unknown column counts as RowNumber, the kind that carries the check box. Code acting on
    // that kind therefore has to reject invalid indexes itself, as flags() and data() do.
    if (column < 0 || column >= static_cast<int>(m_columns.size())) return ColumnKind::RowNumber;
    return m_columns[static_cast<size_t>(column)].Kind;
}

void ListViewModel::InsertColumn(int index, ColumnKind kind, const QString& caption) {
    const int count = static_cast<int>(m_columns.size());
    // Any index outside 0 to count, such as -1, means append. It is settled before
    // beginInsertColumns, which must announce the position really used.
    if (index < 0 || index > count) index = count;
    beginInsertColumns({}, index, index);
    m_columns.insert(m_columns.begin() + index, Column{kind, caption});
    endInsertColumns();
}

void ListViewModel::SetColumnCaption(int index, const QString& caption) {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) return;
    m_columns[static_cast<size_t>(index)].Caption = caption;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

// An index out of range is ignored, so the -1 of ColumnOfKind can be passed straight in. The erase
// has to stay between the begin and end calls, or the header and the view keep a column that is
// gone.
void ListViewModel::RemoveColumn(int index) {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) return;
    beginRemoveColumns({}, index, index);
    m_columns.erase(m_columns.begin() + index);
    endRemoveColumns();
}

QIcon ListViewModel::IconForExtension(const QString& ext) {
    // Lower case makes ".JPG" and ".jpg" share one cache entry and one lookup.
    const QString key = ext.toLower();
    auto it = m_iconCache.constFind(key);
    if (it != m_iconCache.constEnd()) return *it;
    static const QMimeDatabase database;
    // By type only: the name alone decides, the file is never opened.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
    // From the most exact picture to the plainest: the type's own icon, its generic group, a plain
    // text file, then the widget style's file icon, which needs no icon theme.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // A null icon is not cached, so a later paint tries the lookup again.
    if (icon.isNull()) return icon;
    m_iconCache.insert(key, icon);
    return icon;
}

int ListViewModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children; Qt expects 0 for them.
    return parent.isValid() ? 0 : m_rowCount;
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QColor ListViewModel::PlannedFailureColor() {
    return QColor(0xD9, 0x7F, 0x06);
}

QString ListViewModel::NewNameText(int row) const {
    if (!m_newName) return {};
    // The provider runs before Pending is asked, so the waiting state is judged after the name was
    // requested. For a waiting row the name is dropped and the waiting text shown.
    QString name = ToQ(m_newName(static_cast<size_t>(row)));
    if (Pending(static_cast<size_t>(row))) return m_pendingText;
    return name;
}

// A planned failure wins over the row's note. With reason set the answer is the tooltip, otherwise
// the cell text; a note serves as both.
QString ListViewModel::PlannedOrNote(size_t row, bool reason) const {
    if (m_plannedStatus)
        if (std::optional<PlannedStatus> planned = m_plannedStatus(row))
            return reason ? planned->Reason : planned->Text;
    return m_rowNote ? m_rowNote(row) : QString();
}

QString ListViewModel::CellText(int row, int column) const {
    // Tested against the file list, not m_rowCount: after rows were removed and before the next
    // ResetRowCount, the view may still ask for rows past the end.
    if (row < 0 || static_cast<size_t>(row) >= m_files.RowCount()) return {};
    const size_t r = static_cast<size_t>(row);
    switch (KindOfColumn(column)) {
    case ColumnKind::RowNumber:
        return ToQ(m_files.RowNumberText(r));
    case ColumnKind::Icon:
        return {};
    case ColumnKind::NewFileName:
        return NewNameText(row);
    case ColumnKind::Status:
        // The status written by a run takes precedence; planned failures and notes appear just
        // while it is empty.
        if (m_files.Status(r).empty()) return PlannedOrNote(r, false);
        return ToQ(m_files.Status(r));
    default:
        if (std::optional<std::string> known = m_files.KnownCellText(r, KindOfColumn(column)))
            return ToQ(*known);
        // Painting is what starts the reading: an unknown cell reports its row and shows the
        // waiting text until a repaint finds the value.
        if (m_metadataWanted) m_metadataWanted(r);
        return m_pendingText;
    }
}

// Called for several roles per painted cell, so the work here must stay short. An empty QVariant
// leaves the view's default for that role.
QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= m_files.RowCount()) return {};
    const int row = index.row();
    const ColumnKind kind = KindOfColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, index.column());
    case Qt::CheckStateRole:
        if (kind == ColumnKind::RowNumber)
            return m_files.IsChecked(static_cast<size_t>(row)) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (kind == ColumnKind::Icon) {
            const std::string ext = m_files.CellText(static_cast<size_t>(row), ColumnKind::Extension);
            // The const_cast lets a const read fill the icon cache; nothing else in the model
            // changes.
            return const_cast<ListViewModel*>(this)->IconForExtension(ToQ(ext));
        }
        return {};
    case Qt::ForegroundRole:
        if (kind == ColumnKind::NewFileName) {
            // The waiting test must come before the comparison below: the waiting text differs
            // from the file name and would otherwise be painted red like a changed name.
            const QString shown = NewNameText(row);
            // Grey, like a hint: no name yet.
            if (Pending(static_cast<size_t>(row)))
                return QApplication::palette().color(QPalette::PlaceholderText);
            const QString fileName = ToQ(m_files.CellText(static_cast<size_t>(row), ColumnKind::FileName));
            if (shown != fileName) return ReadableColour(QColor(255, 0, 0));
        } else if (kind == ColumnKind::Status) {
            const QString status = ToQ(m_files.Status(static_cast<size_t>(row)));
            if (status.isEmpty()) {
                // In the order of PlannedOrNote, so colour and text agree: amber for a planned
                // failure, grey for a note, the default colour for neither.
                if (m_plannedStatus && m_plannedStatus(static_cast<size_t>(row)))
                    return ReadableColour(PlannedFailureColor());
                return m_rowNote && !m_rowNote(static_cast<size_t>(row)).isEmpty()
                           ? QVariant(QApplication::palette().color(QPalette::PlaceholderText))
                           : QVariant();
            }
            // Success must match the whole text, while the failures below match by their
            // beginning.
            if (status == m_greenStatus) return ReadableColour(QColor(0, 128, 0));
            // A failure's status carries its reason after the word.
            for (const QString& red : m_redStatuses)
                if (status.startsWith(red)) return ReadableColour(QColor(255, 0, 0));
        }
        return {};
    case Qt::FontRole:
        if (kind == ColumnKind::NewFileName &&
            (HandGiven(static_cast<size_t>(row)) || Pending(static_cast<size_t>(row)))) {
            // A fresh QFont with just the italic style set: the item delegate merges it with the
            // view's font, so family and size stay those of the list.
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        if (kind == ColumnKind::NewFileName && HandGiven(static_cast<size_t>(row)))
            return m_handGivenTip + QLatin1Char('\n') + NewNameText(row);
        // Once a run has written a status, the planned reason no longer applies and the cell has
        // no tooltip of its own.
        if (kind == ColumnKind::Status && m_files.Status(static_cast<size_t>(row)).empty()) {
            const QString reason = PlannedOrNote(static_cast<size_t>(row), true);
            if (!reason.isEmpty()) return reason;
        }
        return {};
    default:
        return {};
    }
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || KindOfColumn(index.column()) != ColumnKind::RowNumber) return false;
    const size_t row = static_cast<size_t>(index.row());
    // An invalid index has row -1, which becomes a huge size_t and is refused here; its column
    // alone would have passed as RowNumber.
    if (row >= m_files.RowCount()) return false;
    const bool wanted = value.toInt() == Qt::Checked;
    // The file list offers a toggle, not a set, so it is called just when the state differs.
    // Otherwise setting Checked on a checked row would clear it.
    if (wanted != m_files.IsChecked(row)) m_files.ToggleMark(row);
    return true;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= static_cast<int>(m_columns.size())) return {};
    return m_columns[static_cast<size_t>(section)].Caption;
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // ItemNeverHasChildren spares the view from asking about children.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (KindOfColumn(index.column()) == ColumnKind::RowNumber) f |= Qt::ItemIsUserCheckable;
    return f;
}

ListView::ListView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view opens no editor by itself; new names are edited through ListPanel::EditNewName.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the list for the next control instead of walking its cells.
    setTabKeyNavigation(false);
    // Uniform rows: the view never asks the model for per-row sizes.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setResizeContentsPrecision(0);
    verticalHeader()->hide();
    // With precision 0, fitting a column to its contents looks at the visible rows instead of
    // walking a long list.
    horizontalHeader()->setResizeContentsPrecision(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // The last column takes the room the others leave: no empty band at the right.
    horizontalHeader()->setStretchLastSection(true);
    setMouseTracking(true);
}

// Estimates by an average character, halfway between "W" and "0". With advances of 13 and 7 that
// is 10, so a column 81 pixels wide holds (81 - 1) / 10 = 8 characters. A column or font too small
// to measure gives 0.
int ListView::ColumnCapacity(int column) const {
    const int width = columnWidth(column);
    const QFontMetrics fm(font());
    const int a = (fm.horizontalAdvance(QLatin1Char('W')) + fm.horizontalAdvance(QLatin1Char('0'))) / 2;
    if (a < 1 || width < 2) return 0;
    return (width - 1) / a;
}

QString ListView::CellHintAt(const QPoint& pos) const {
    const int row = rowAt(pos.y());
    if (row < 0 || !model()) return {};
    // Walk the columns in their visual order from the left edge, both edges inclusive.
    const int x = pos.x() + horizontalOffset();
    int left = 0, column = -1;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (isColumnHidden(logical)) continue;
        const int width = columnWidth(logical);
        // A shared edge goes to the column on its left: with widths 100 and 50, x = 100 still
        // belongs to the first.
        if (left <= x && x <= left + width) {
            column = logical;
            break;
        }
        left += width;
    }
    if (column < 0) return {};
    // A planned failure says why, cut off or not.
    const QString reason = model()->index(row, column).data(Qt::ToolTipRole).toString();
    if (!reason.isEmpty()) return reason;
    const QString text = model()->index(row, column).data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return {};
    // Counted in code points, so a character stored as a surrogate pair counts once. At a capacity
    // of 8, seven characters give no hint and eight do.
    if (text.toUcs4().size() < ColumnCapacity(column)) return {};
    return text;
}

QModelIndex ListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if ((cursorAction != MoveHome && cursorAction != MoveEnd) || !model() || model()->rowCount() == 0)
        return QTableView::moveCursor(cursorAction, modifiers);
    // Without a current cell the leftmost column on screen is taken, which differs from column 0
    // once columns have been moved.
    const int column =
        currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    // The first or last row not hidden.
    const int rows = model()->rowCount();
    for (int step = 0; step < rows; ++step) {
        const int row = cursorAction == MoveHome ? step : rows - 1 - step;
        if (!isRowHidden(row)) return model()->index(row, column);
    }
    // Reached when all rows are hidden; the base class then decides.
    return QTableView::moveCursor(cursorAction, modifiers);
}

bool ListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = CellHintAt(help->pos());
        // A hint still showing from the previous cell is taken down. Returning true in both
        // branches keeps the base class from showing its own tooltip without the length rule.
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), hint, viewport());
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace norvanta
