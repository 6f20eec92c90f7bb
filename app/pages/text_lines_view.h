// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Text mode page's lines as a virtual list over the rows' names, edited in place.

#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <string>
#include <vector>

namespace norvanta {

// The lines of the text mode as a model that holds none of them: each is asked for when it is
// drawn, and an edited line is handed on at once.
class TextLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Source {
        std::function<size_t()> Count;
        std::function<std::string(size_t row)> Line;
        // Returns whether the line changed anything.
        std::function<bool(size_t row, const std::string& line)> SetLine;
        std::function<bool(size_t row, const std::vector<std::string>& lines)> SetLines;
    };
    explicit TextLinesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void SetSource(Source source) { m_source = std::move(source); }
    const Source& LineSource() const { return m_source; }
    // The lines are asked for again (their number too).
    void Reset();
    // The lines are drawn again; their number stays.
    void Repaint();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The user changed lines: the rows' hand-given names followed.
    void linesEdited();

private:
    Source m_source;
    int m_rows = 0;
};

// Memo1: one line for each row, edited in place. Enter goes on to the next line; a pasted block
// of lines goes to the lines from the current one on, one line a row, so lines never slip onto
// other rows; Ctrl+C copies the chosen lines.
class TextLinesView : public QListView {
    Q_OBJECT
public:
    explicit TextLinesView(QWidget* parent = nullptr);
    TextLinesModel* Lines() const { return m_lines; }
    // Pastes a block of lines from `row` on.
    void PasteLines(int row, const QString& text);
    // The chosen lines, one a line.
    QString SelectedText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextLinesModel* m_lines;
};

} // namespace norvanta
