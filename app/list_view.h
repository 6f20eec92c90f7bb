// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The list view and its model over the core's FileListModel; cells come from the core.

#include "filelist/file_list.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvanta {

// The list view's model: it holds no rows, only a row count, and asks the file list (and, for
// the new name, the window) for the cells of the rows being painted.
class ListViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using NewNameProvider = std::function<std::string(size_t row)>;

    struct Column {
        ColumnKind Kind;
        QString Caption;
    };

    ListViewModel(FileListModel& files, QObject* parent = nullptr);

    void SetNewNameProvider(NewNameProvider provider) { m_newName = std::move(provider); }
    // Rows whose new name was given by hand: shown in italics, with this tooltip.
    void SetHandGivenProvider(std::function<bool(size_t row)> provider, QString tip) {
        m_handGiven = std::move(provider);
        m_handGivenTip = std::move(tip);
    }
    bool HandGiven(size_t row) const { return m_handGiven && m_handGiven(row); }
    // The status a run would give a row that would fail, and why; nothing for the other rows.
    struct PlannedStatus {
        QString Text;
        QString Reason;
    };
    using PlannedStatusProvider = std::function<std::optional<PlannedStatus>(size_t row)>;
    void SetPlannedStatusProvider(PlannedStatusProvider provider) { m_plannedStatus = std::move(provider); }
    // Rows whose new name waits for their file's content: the name cell shows `text` instead.
    void SetPendingProvider(std::function<bool(size_t row)> provider, QString text) {
        m_pending = std::move(provider);
        m_pendingText = std::move(text);
    }
    void SetPendingText(QString text) { m_pendingText = std::move(text); }
    bool Pending(size_t row) const { return m_pending && m_pending(row); }
    // A metadata cell whose file is not read yet shows the pending text and asks for it here.
    void SetMetadataWanted(std::function<void(size_t row)> wanted) { m_metadataWanted = std::move(wanted); }
    // A note for the status cell of a row without a status (why its file gave no data).
    void SetRowNoteProvider(std::function<QString(size_t row)> provider) { m_rowNote = std::move(provider); }
    // The colour of planned failures: amber, apart from the red of failures that happened.
    static QColor PlannedFailureColor();
    // Status texts shown red (failures) and green (success).
    void SetStatusTexts(std::vector<std::string> red, std::string green);

    // Empties the view and sets the row count (UpdateListViewCount).
    void ResetRowCount(size_t count);
    // Every visible cell is asked again; the count and the selection stay.
    void Repaint();

    const std::vector<Column>& Columns() const { return m_columns; }
    int ColumnOfKind(ColumnKind kind) const;
    ColumnKind KindOfColumn(int column) const;
    void InsertColumn(int index, ColumnKind kind, const QString& caption);
    void RemoveColumn(int index);
    void SetColumnCaption(int index, const QString& caption);

    // GetItemImageIndex: the icon of an extension, looked up by file type and cached.
    QIcon IconForExtension(const QString& ext);
    int IconCacheSize() const { return static_cast<int>(m_iconCache.size()); }

    // The text of a cell as the view shows it.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString NewNameText(int row) const;

    FileListModel& m_files;
    NewNameProvider m_newName;
    std::function<bool(size_t row)> m_handGiven;
    QString m_handGivenTip;
    PlannedStatusProvider m_plannedStatus;
    std::function<bool(size_t row)> m_pending;
    QString m_pendingText;
    std::function<QString(size_t row)> m_rowNote;
    std::function<void(size_t row)> m_metadataWanted;
    // The status cell's text when the row has no status of a run; its planned failure, else the note.
    QString PlannedOrNote(size_t row, bool reason) const;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    QHash<QString, QIcon> m_iconCache;
    std::vector<QString> m_redStatuses;
    QString m_greenStatus;
};

// The table over the model: cell hints for cut-off cells only.
class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    // The number of characters a column shows without cutting (the hint rule).
    int ColumnCapacity(int column) const;
    // The hint text for a point in viewport coordinates ("" when no hint is shown).
    QString CellHintAt(const QPoint& pos) const;

protected:
    bool viewportEvent(QEvent* event) override;
    // Rows are selected whole: Home and End (with Ctrl or without) go to the first and the last
    // row, keeping the column, rather than to the first and last cell of the row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

} // namespace norvanta
