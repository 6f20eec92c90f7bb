// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The panel around the list: the extension boxes, the links and the counts under it.

#include "app/list_commands.h"
#include "config/text_registry.h"
#include "filelist/file_list.h"

#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;

namespace norvanta {

class LanguageTable;
class ListView;
class ListViewModel;
class SettingsFile;

// The file list side of the window (Panel2): the list view over its model, the select-all and
// invert links, the extension boxes, and the user's commands on the rows: the row menu, keys,
// check-box clicks, the in-place edit of a new name, opening a file or its folder, dragging a row.
class ListPanel : public QWidget {
    Q_OBJECT
public:
    // What the panel asks of the window.
    struct Window {
        // The new name the view shows for a row.
        std::function<std::string(size_t row)> NewName;
        // The options page's "忽略扩展名".
        std::function<bool()> IgnoreExt;
    };

    ListPanel(FileListModel& files, QWidget* parent);

    ListView* View() const { return m_listView; }
    ListViewModel* Model() const { return m_model; }
    // The settings file (column switches) and the language file (menu texts read directly).
    void SetFiles(std::string settingsPath, std::string languagePath);
    void SetWindow(Window window) { m_window = std::move(window); }

    // ---- Columns ----
    // The fixed columns and the optional ones the settings switch on; the status texts.
    void CreateColumns(const SettingsFile& settings, const LanguageTable& language);
    // The captions and the coloured status texts again, in a language chosen since.
    void RetitleColumns(const LanguageTable& language);
    void AddColumnToListView(ColumnKind kind, const QString& caption, int index, int width);
    void DeleteColumnByName(const QString& caption);
    void AdjustColumnWidth();
    // The header's menu: automatic width and the optional columns.
    void ShowColumnMenu(const QPoint& pos);
    // An optional column switched on or off from the header's menu.
    void ToggleOptionalColumn(QAction* item);
    void ShowSortIndicator(int column, bool ascending);

    // ---- Rows ----
    std::vector<size_t> SelectedRows() const;
    void SelectRows(const std::vector<size_t>& rows);
    void SelectAllRows();
    // Selects one row, scrolls to it and puts the focus on the list.
    void ShowRow(size_t row);
    // The extension boxes as the file list has them now.
    void ShowExtensionBoxes();
    void ClearExtensionBoxes();

    // ---- Commands ----
    void ConnectCommands();
    // Builds the row menu and opens it (without blocking) at a point of the list's viewport;
    // nullptr when the list has no rows or none is selected.
    QMenu* ShowRowMenu(const QPoint& viewportPos);
    // The in-place edit of the first selected row's new name, and leaving it.
    void EditNewName();
    void FinishEdit();
    // Escape: the box goes and nothing typed in it is kept.
    void CancelEdit();
    void OpenFile();
    void OpenFileInDir();

signals:
    void selectAllClicked();
    void selectInvertClicked();
    void extensionBoxClicked();
    // A mark was toggled by a click on its box.
    void marksChanged();
    // A new name was typed in place.
    void newNameEdited();
    void pasteRequested();

private:
    friend class ListViewCommandFilter;
    std::string DirectText(const TextKey& key) const;
    // The status texts a run writes, for their colours; the width the status column needs.
    int SetStatusTexts();
    bool ListViewCommandEvent(QObject* watched, QEvent* event);
    bool ListView1MouseDown(QMouseEvent* event);
    bool ListView1KeyDown(QKeyEvent* event);
    bool ListViewDragEvent(QEvent* event);
    void RowMenuReorder(RowMove move);

    FileListModel& m_files;
    Window m_window;
    std::string m_settingsPath;
    std::string m_languagePath;
    ListView* m_listView = nullptr;
    ListViewModel* m_model = nullptr;
    QLabel* m_labelSelectAll = nullptr;
    QLabel* m_labelSelectInvert = nullptr;
    QWidget* m_panel3 = nullptr;
    std::vector<QCheckBox*> m_extensionBoxes;

    QPointer<QLineEdit> m_editor;
    size_t m_editedRow = 0;
    QString m_editorShown;
    std::string m_editorShownBytes;
    std::string m_editorNewName;
    QPoint m_dragStart;
    bool m_dragArmed = false;
    // A member, not a child: it is gone before the children are destroyed, so their last focus
    // events no longer reach a half-destroyed panel.
    ListViewCommandFilter m_commandFilter{*this};
};

} // namespace norvanta
