// SPDX-License-Identifier: GPL-3.0-or-later
// The list panel's view: columns, selection, the extension boxes and the links under the list.
#include "app/list_panel.h"

#include "app/list_view.h"
#include "app/pages/controls.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace norvanta {

// Builds the list view over the shared file model, with a strip below it for the two selection
// links and the extension boxes, and manages columns and selection. SetFiles must come before
// CreateColumns, RetitleColumns and the header menu, which read texts or settings through the
// stored paths. CreateColumns lays out eight fixed columns and then the optional ones switched on
// in the settings; the header menu later adds or removes optional ones and writes the choice back.
// SelectedRows and SelectRows translate between the view's selection and plain row numbers. The
// file model is held by reference and must outlive the panel.
ListPanel::ListPanel(FileListModel& files, QWidget* parent) : QWidget(parent), m_files(files) {
    setObjectName(QStringLiteral("Panel2"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 0, 4, 2);
    v->setSpacing(2);
    m_listView = new ListView(this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    // Rows come from m_files; the view model adds the columns, their titles and the status texts.
    m_model = new ListViewModel(m_files, this);
    m_model->setObjectName(QStringLiteral("ListView1Model"));
    m_listView->setModel(m_model);
    v->addWidget(m_listView, 1);

    auto* strip = new QHBoxLayout;
    m_labelSelectAll = NamedLabel(this, "LabelSelectAll", "全选");
    m_labelSelectInvert = NamedLabel(this, "LabelSelectInvert", "反选");
    MakeLinkLabel(m_labelSelectAll, [this] { emit selectAllClicked(); });
    MakeLinkLabel(m_labelSelectInvert, [this] { emit selectInvertClicked(); });
    for (QLabel* label : {m_labelSelectAll, m_labelSelectInvert}) {
        strip->addWidget(label);
        // Two links, not one label: a clear gap between them.
        if (label == m_labelSelectAll)
            strip->addSpacing(label->fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    }
    m_panel3 = Named<QWidget>(this, "Panel3");
    auto* boxes = new QHBoxLayout(m_panel3);
    boxes->setContentsMargins(8, 0, 0, 0);
    // This stretch stays the last item of the layout and pushes the boxes to the left;
    // ShowExtensionBoxes inserts in front of it.
    boxes->addStretch(1);
    strip->addWidget(m_panel3, 1);
    v->addLayout(strip);
}

void ListPanel::SetFiles(std::string settingsPath, std::string languagePath) {
    m_settingsPath = std::move(settingsPath);
    m_languagePath = std::move(languagePath);
}

// Looks the text up through the stored language path on each call, so menus built after SetFiles
// follow the new language.
std::string ListPanel::DirectText(const TextKey& key) const {
    return ReadLanguageText(key, m_languagePath);
}

// ---- Columns ----

namespace {

// The columns the header's menu switches on and off, in the menu's order.
struct OptionalColumn {
    // Identifies the column in the menu entries' data and when searching the shown columns.
    ColumnKind Kind;
    TextKey Caption;
    // Read when the columns and the menu are built, written when the user switches the column.
    BoolSetting Shown;
};
// The order here counts in three places: CreateColumns appends in it, the menu lists in it, and
// ToggleOptionalColumn works out a new column's position from it. A new entry therefore belongs
// where its column should stand.
constexpr OptionalColumn kOptionalColumns[] = {
    {ColumnKind::CreateTime, texts::kCreateTimeColumn, settings::kShowCreateTime},
    {ColumnKind::ModifyTime, texts::kModifyTimeColumn, settings::kShowModifyTime},
    {ColumnKind::Directory, texts::kDirectory, settings::kShowDirectory},
    {ColumnKind::DateTaken, texts::kDateTakenColumn, settings::kShowDateTaken},
    {ColumnKind::Camera, texts::kCameraColumn, settings::kShowCamera},
    {ColumnKind::Artist, texts::kArtistColumn, settings::kShowArtist},
    {ColumnKind::Album, texts::kAlbumColumn, settings::kShowAlbum},
    {ColumnKind::Track, texts::kTrackColumn, settings::kShowTrack},
    {ColumnKind::Duration, texts::kDurationColumn, settings::kShowDuration},
    {ColumnKind::VideoDate, texts::kVideoDateColumn, settings::kShowVideoDate},
    {ColumnKind::Resolution, texts::kResolutionColumn, settings::kShowResolution},
};

} // namespace

namespace {

// The caption key of a column; nothing for the icon column, which has none.
std::optional<TextKey> ColumnCaptionKey(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::RowNumber:
        return texts::kNo;
    case ColumnKind::FileName:
        return texts::kFileName;
    case ColumnKind::NewFileName:
        return texts::kNewFileName;
    case ColumnKind::Status:
        return texts::kStatus;
    case ColumnKind::Extension:
        return texts::kExtension;
    case ColumnKind::Size:
        return texts::kSize;
    case ColumnKind::FilePath:
        return texts::kFilePath;
    default:
        // The optional columns take their caption from the table, so a new one needs no case here.
        // The icon column is not in the table and falls through to no caption.
        for (const OptionalColumn& column : kOptionalColumns)
            if (column.Kind == kind) return column.Caption;
        return std::nullopt;
    }
}

} // namespace

// Changes the titles of the columns now shown, without touching their order or widths. The titles
// come from the given table but the status words from the stored language path, so SetFiles has to
// name the new language first.
void ListPanel::RetitleColumns(const LanguageTable& language) {
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (const std::optional<TextKey> key = ColumnCaptionKey(m_model->KindOfColumn(i)))
            m_model->SetColumnCaption(i, ToQ(language.Lookup(*key)));
    SetStatusTexts();
}

// The positions 0 to 7 are relied on elsewhere: the mouse code takes column 0 for the check box
// and 2 and 3 for the names, and optional columns are expected from 8 on.
void ListPanel::CreateColumns(const SettingsFile& settings, const LanguageTable& language) {
    const auto caption = [&language](const TextKey& key) { return ToQ(language.Lookup(key)); };
    AddColumnToListView(ColumnKind::RowNumber, caption(texts::kNo), 0, 45);
    AddColumnToListView(ColumnKind::Icon, QString(), 1, 22);
    AddColumnToListView(ColumnKind::FileName, caption(texts::kFileName), 2, 192);
    AddColumnToListView(ColumnKind::NewFileName, caption(texts::kNewFileName), 3, 192);
    // Called before the status column exists, because its width depends on the words.
    const int statusWidth = SetStatusTexts();
    AddColumnToListView(ColumnKind::Status, caption(texts::kStatus), 4, statusWidth);
    AddColumnToListView(ColumnKind::Extension, caption(texts::kExtension), 5, 65);
    AddColumnToListView(ColumnKind::Size, caption(texts::kSize), 6, 70);
    AddColumnToListView(ColumnKind::FilePath, caption(texts::kFilePath), 7, 100);
    // Position -1 appends, so the columns that are switched on follow the fixed ones in the
    // table's order.
    for (const OptionalColumn& column : kOptionalColumns)
        if (settings.Read(column.Shown)) AddColumnToListView(column.Kind, caption(column.Caption), -1, 130);
    // The new name is asked for through this function row by row. It captures the panel, which
    // owns the model as its parent.
    m_model->SetNewNameProvider([this](size_t row) { return m_window.NewName(row); });
}

// Gives the model the status words in the current language and returns the width their column
// needs. RetitleColumns calls it for the words alone and leaves the width as it is.
int ListPanel::SetStatusTexts() {
    const TextLookup direct = LanguageFileLookup(m_languagePath);
    const auto status = [&](const TextKey& key, const char* mark) {
        // The mark is part of the text itself, so it is measured and passed on together with the
        // word.
        return std::string(mark) + direct(key.Key, key.Default);
    };
    const std::vector<std::string> red = {status(texts::kFailed, "x "), status(texts::kNoExist, "x "),
                                          status(texts::kSame, "x ")};
    const std::string green = status(texts::kSucceed, "√ ");
    // Wide enough for each word a run writes ("√ Succeeded"), in the language shown.
    int statusWidth = 70;
    const QFontMetrics metrics(m_listView->font());
    // The widest word plus 16 pixels wins over the minimum of 70: a word of 60 gives 76, one of 50
    // stays at 70.
    for (const std::string& text : red)
        statusWidth = std::max(statusWidth, metrics.horizontalAdvance(ToQ(text)) + 16);
    statusWidth = std::max(statusWidth, metrics.horizontalAdvance(ToQ(green)) + 16);
    m_model->SetStatusTexts(red, green);
    return statusWidth;
}

// Inserts a column and sets its starting width. A position that is negative or past the end means
// the end: with 3 columns, 7 becomes 3.
void ListPanel::AddColumnToListView(ColumnKind kind, const QString& caption, int index, int width) {
    const int count = m_model->columnCount();
    if (index < 0 || index > count) index = count;
    m_model->InsertColumn(index, kind, caption);
    // Never narrower than its title: "Extension" is twice as long in some languages.
    const int title = m_listView->horizontalHeader()->fontMetrics().horizontalAdvance(caption);
    // A title of 60 pixels in a column of 65 makes it 76 wide. The icon column has no caption and
    // keeps its given width.
    m_listView->setColumnWidth(index, caption.isEmpty() ? width : std::max(width, title + 16));
    // The sort arrow goes away whenever a column is added; ShowSortIndicator must be called to
    // bring it back.
    m_listView->horizontalHeader()->setSortIndicatorShown(false);
    m_files.UpdateListViewCount();
}

void ListPanel::DeleteColumnByName(const QString& caption) {
    m_listView->horizontalHeader()->setSortIndicatorShown(false);
    const auto& columns = m_model->Columns();
    // Starting at 8 keeps the fixed columns out of reach, even if one has the same title.
    for (int i = 8; i < static_cast<int>(columns.size()); ++i) {
        if (columns[static_cast<size_t>(i)].Caption == caption) {
            m_model->RemoveColumn(i);
            m_files.UpdateListViewCount();
            // Stops at the first match. The removal shifts the later columns down by one, so going
            // on with i would skip one.
            return;
        }
    }
}

void ListPanel::AdjustColumnWidth() {
    // Only the rows on screen are measured (the header's precision is 0).
    for (int c = 2; c < m_model->columnCount(); ++c) {
        m_listView->resizeColumnToContents(c);
        // The 10 pixels are added to a freshly measured width, so repeating the command does not
        // make the columns grow.
        m_listView->setColumnWidth(c, m_listView->columnWidth(c) + 10);
    }
}

void ListPanel::ShowColumnMenu(const QPoint& pos) {
    // The menu opens on the header and in a band of 20 pixels below it. With a header 25 high, a
    // point at y 44 still opens it and one at y 45 does not.
    if (pos.y() >= 20 + m_listView->horizontalHeader()->height() &&
        !m_listView->horizontalHeader()->geometry().contains(pos))
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ListViewColumnMenu"));
    QAction* autoWidth = menu.addAction(ToQ(DirectText(texts::kAutoWidth)));
    connect(autoWidth, &QAction::triggered, this, &ListPanel::AdjustColumnWidth);
    // The check marks show what the settings file says, which ToggleOptionalColumn keeps up to
    // date.
    const SettingsFile settings(m_settingsPath);
    for (const OptionalColumn& column : kOptionalColumns) {
        // The metadata columns come after a line: they read the files' own data.
        if (column.Kind == ColumnKind::DateTaken) menu.addSeparator();
        QAction* action = menu.addAction(ToQ(DirectText(column.Caption)));
        action->setObjectName(QStringLiteral("ColumnMenu") + QString::number(static_cast<int>(column.Kind)));
        // The kind travels with the entry, so the handler need not count positions, which the
        // separator shifts.
        action->setData(static_cast<int>(column.Kind));
        action->setCheckable(true);
        action->setChecked(settings.Read(column.Shown));
        // The handler flips the mark itself.
        connect(action, &QAction::triggered, this, [this, action](bool checked) {
            // Qt has already switched the mark when this signal arrives. For a column that is off,
            // Qt sets the mark, this line clears it and the handler sets it again; without this
            // line the two changes would cancel out.
            action->setChecked(!checked);
            ToggleOptionalColumn(action);
        });
    }
    // Blocks until the menu closes, so the local menu and its actions are still alive while a
    // chosen entry runs.
    menu.exec(m_listView->mapToGlobal(pos) + QPoint(10, 5));
}

// Flips the entry's mark, stores the new state and then brings the shown columns in line with it.
// An entry that matches no optional column changes nothing.
void ListPanel::ToggleOptionalColumn(QAction* item) {
    const OptionalColumn* column = nullptr;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    const int position = menu ? static_cast<int>(menu->actions().indexOf(item)) : -1;
    for (const OptionalColumn& candidate : kOptionalColumns)
        if (item->data().isValid() ? item->data().toInt() == static_cast<int>(candidate.Kind)
                                   : position == 1 + static_cast<int>(&candidate - kOptionalColumns))
            column = &candidate;
    if (!column) return;
    item->setChecked(!item->isChecked());
    const bool on = item->isChecked();
    WriteSettingText(m_settingsPath, kSettingSection, column->Shown.Key, on ? "1" : "0");
    const QString caption = ToQ(DirectText(column->Caption));
    if (on) {
        // Already shown, so a second copy is not added; the setting has been written all the same.
        if (m_model->ColumnOfKind(column->Kind) >= 0) return;
        // After the fixed columns, in the menu's order.
        int index = 8;
        for (const OptionalColumn* before = kOptionalColumns; before != column; ++before)
            if (m_model->ColumnOfKind(before->Kind) >= 0) ++index;
        AddColumnToListView(column->Kind, caption, index, 130);
        const int last = m_model->columnCount() - 1;
        if (column->Kind == ColumnKind::ModifyTime)
            WriteSettingText(m_settingsPath, kSettingSection, settings::kModifyTimeIndex.Key,
                             std::to_string(last));
        else if (column->Kind == ColumnKind::Directory)
            WriteSettingText(m_settingsPath, kSettingSection, settings::kDirectoryIndex.Key,
                             std::to_string(last));
    } else {
        // The title is taken from the shown column, because DeleteColumnByName compares titles and
        // the language file may meanwhile give another text.
        const int shown = m_model->ColumnOfKind(column->Kind);
        if (shown >= 0) DeleteColumnByName(m_model->Columns()[static_cast<size_t>(shown)].Caption);
    }
}

void ListPanel::ShowSortIndicator(int column, bool ascending) {
    auto* header = m_listView->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- Rows ----

std::vector<size_t> ListPanel::SelectedRows() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    // The selection model reports rows in no promised order. Callers take the first as the
    // topmost, and the move commands expect them ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection with the given rows; an empty list clears it. Rows past the end are
// skipped, so numbers from before a removal do no harm.
void ListPanel::SelectRows(const std::vector<size_t>& rows) {
    QItemSelection selection;
    const int last = m_model->columnCount() - 1;
    for (size_t row : rows) {
        if (row >= m_files.RowCount()) continue;
        const int r = static_cast<int>(row);
        // Spans the first to the last column, because selectedRows reports a row only when its
        // full width is selected.
        selection.select(m_model->index(r, 0), m_model->index(r, last));
    }
    // Applied in one step, so listeners do not see the rows arrive one at a time.
    m_listView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current row moves along so that arrow keys continue from there. NoUpdate keeps this from
    // changing the selection just made.
    if (!rows.empty() && rows.front() < m_files.RowCount())
        m_listView->selectionModel()->setCurrentIndex(m_model->index(static_cast<int>(rows.front()), 0),
                                                      QItemSelectionModel::NoUpdate);
}

void ListPanel::SelectAllRows() {
    m_listView->setFocus();
    m_listView->selectAll();
}

// Makes the row the single selected one, scrolls it into view and gives the list the keyboard. The
// row must exist in the list.
void ListPanel::ShowRow(size_t row) {
    const QModelIndex cell = m_model->index(static_cast<int>(row), 0);
    m_listView->setCurrentIndex(cell);
    m_listView->selectionModel()->select(cell,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_listView->scrollTo(cell);
    m_listView->setFocus();
}

// Rebuilds the boxes from the model's list. Each box remembers its position in that list, so this
// has to run again after the list changes, or a click would reach the wrong entry.
void ListPanel::ShowExtensionBoxes() {
    ClearExtensionBoxes();
    auto* layout = static_cast<QHBoxLayout*>(m_panel3->layout());
    const auto& boxes = m_files.ExtensionBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        auto* box = new QCheckBox(ToQ(boxes[i].Caption), m_panel3);
        box->setChecked(boxes[i].Checked);
        // The clicked signal comes from the user's clicks and not from setChecked, so filling in
        // the stored state above sends nothing. The model is updated before the signal, and
        // listeners read the new state.
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
            m_files.SetExtensionBoxChecked(i, checked);
            emit extensionBoxClicked();
        });
        // One before the end, which is the place in front of the stretch, so the boxes stand in
        // the model's order.
        layout->insertWidget(layout->count() - 1, box);
        m_extensionBoxes.push_back(box);
    }
}

void ListPanel::ClearExtensionBoxes() {
    // Deleting a box also takes it out of the layout and its parent. The list is emptied
    // afterwards, so no pointer to a deleted box is left in it.
    for (QCheckBox* box : m_extensionBoxes)
        delete box;
    m_extensionBoxes.clear();
}

} // namespace norvanta
