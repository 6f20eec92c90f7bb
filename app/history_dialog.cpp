// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_dialog.h"
#include "widgets/accessible_names.h"

#include "app/dialogs.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace norvanta {

namespace {

// The order must match the header labels set in the constructor; kColumns is the count, not a
// column.
enum Column { kNumber, kTime, kKind, kRows, kFolder, kState, kColumns };

// Only a run that came to an end, after moving files, and whose journal is whole can be turned
// back.
bool Ended(const HistoryEntry& entry) {
    return entry.Status != RunState::UnderWay && entry.Status != RunState::Interrupted &&
           entry.Status != RunState::NeverStarted && entry.Status != RunState::Damaged;
}

} // namespace

HistoryDialog::HistoryDialog(Loader load, Undoer undo, TextLookup text, QWidget* parent)
    : QDialog(parent), m_load(std::move(load)), m_undo(std::move(undo)), m_text(std::move(text)) {
    setObjectName(QStringLiteral("FormHistory"));
    setWindowTitle(Text(texts::kRenameHistory));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListHistory"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({Text(texts::kRunNumber), Text(texts::kRunTime), Text(texts::kRunKind),
                             Text(texts::kRunRows), Text(texts::kRunFolder), Text(texts::kRunState)});
    m_list->header()->setStretchLastSection(true);

    m_undoButton = new QPushButton(Text(texts::kUndoRun), this);
    m_undoButton->setObjectName(QStringLiteral("ButtonUndoRun"));
    auto* close = new QPushButton(Text(texts::kClose), this);
    close->setObjectName(QStringLiteral("ButtonClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_undoButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    SetAccessibleNames(*this, m_text, {{"ListHistory", texts::kRenameHistory}});

    connect(m_undoButton, &QPushButton::clicked, this, &HistoryDialog::UndoClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &HistoryDialog::UpdateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &HistoryDialog::UndoClick);
    Reload();
}

QString HistoryDialog::Text(const TextKey& key) const {
    return ToQ(m_text ? m_text(key.Key, key.Default) : std::string(key.Default));
}

void HistoryDialog::Reload() {
    // Read before the list is cleared, since the choice lives in the list items and would be lost.
    const uint64_t chosen = ChosenRun();
    // Replaced before the list is touched: selection signals sent during the rebuild make
    // UpdateButtons search these entries.
    m_entries = m_load ? m_load() : std::vector<HistoryEntry>();
    m_list->clear();
    // Newest first: the run one most likely wants back.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        const RunRecord& record = entry->Record;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(kNumber, QStringLiteral("#%1").arg(record.Id));
        // The plain number is kept beside the shown "#12", so the id never has to be parsed from
        // text.
        item->setData(kNumber, Qt::UserRole, QVariant::fromValue<qulonglong>(record.Id));
        item->setText(kTime, ToQ(RunTimeText(record.Header.Time)));
        item->setText(kKind, ToQ(RunKindText(record, m_text)));
        item->setText(kRows, QString::number(record.Header.Rows));
        item->setTextAlignment(kRows, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kFolder, ToQ(record.Header.Folder));
        item->setText(kState, ToQ(RunStateText(*entry, m_text)));
    }
    // Columns 0 to 4 fit their contents; the last, the state, is left out because it stretches
    // over the remaining width.
    for (int column = 0; column < kColumns - 1; ++column)
        m_list->resizeColumnToContents(column);
    if (chosen != 0) ChooseRun(chosen);
    // Nothing was chosen before, or the chosen run is no longer listed: the top row, the newest
    // run, is taken.
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    UpdateButtons();
}

// Zero stands for no choice, which Reload and UndoClick both test for.
uint64_t HistoryDialog::ChosenRun() const {
    const QTreeWidgetItem* item = m_list ? m_list->currentItem() : nullptr;
    return item ? item->data(kNumber, Qt::UserRole).toULongLong() : 0;
}

void HistoryDialog::ChooseRun(uint64_t id) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->data(kNumber, Qt::UserRole).toULongLong() == id) m_list->setCurrentItem(item);
    }
}

// An id that matches no entry leaves the button disabled, which also covers an empty list.
void HistoryDialog::UpdateButtons() {
    const uint64_t id = ChosenRun();
    bool ended = false;
    for (const HistoryEntry& entry : m_entries)
        if (entry.Record.Id == id) ended = Ended(entry);
    m_undoButton->setEnabled(ended);
}

void HistoryDialog::UndoClick() {
    const uint64_t id = ChosenRun();
    // The button's state serves as the test for a run that has ended, so UpdateButtons has to be
    // current by now.
    if (id == 0 || !m_undoButton->isEnabled() || !m_undo) return;
    // The id fills the placeholder of the translated question, so the user sees which run is
    // meant.
    const QString question = ToQ(FormatText(ToStd(Text(texts::kUndoRunQuestion)), {std::to_string(id)}));
    if (MessageBox::Question(this, windowTitle(), question) != QMessageBox::Yes) return;
    // A returned string is the reason for a refusal and is shown; an empty optional means the undo
    // was accepted.
    if (std::optional<std::string> refused = m_undo(id))
        MessageBox::Critical(this, windowTitle(),
                             ToQ(FormatText(ToStd(Text(texts::kUndoRefused)), {*refused})));
    // Done after a refusal too, so the states shown come from the loader again and not from the
    // earlier list. Reload keeps the same run chosen if it is still there.
    Reload();
}

} // namespace norvanta
