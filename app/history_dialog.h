// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run history window: every journalled run, with undo, redo and recovery.

#include "base/text_lookup.h"
#include "config/text_registry.h"
#include "journal/run_history.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace norvanta {

// The runs kept in the history, newest first, with the window's and the command line's alike;
// a chosen run is turned back through the window.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    using Loader = std::function<std::vector<HistoryEntry>()>;
    // Turns back run `id`; the reason when it was refused.
    using Undoer = std::function<std::optional<std::string>(uint64_t id)>;

    HistoryDialog(Loader load, Undoer undo, TextLookup text, QWidget* parent = nullptr);

    // Lists the runs again, keeping the chosen one chosen when it is still there.
    void Reload();
    // The chosen run's number; 0 for none.
    uint64_t ChosenRun() const;
    void ChooseRun(uint64_t id);

public slots:
    // Asks, then turns back the chosen run; a refusal is shown with its reason.
    void UndoClick();

private:
    void UpdateButtons();
    QString Text(const TextKey& key) const;

    Loader m_load;
    Undoer m_undo;
    TextLookup m_text;
    std::vector<HistoryEntry> m_entries;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_undoButton = nullptr;
};

} // namespace norvanta
