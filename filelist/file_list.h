// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// FileListModel: the rows of the list (paths, check marks, statuses, hand-given names), its
// columns and the last run's pairs; the window and the CLI both fill one.

#include "base/prefault.h"
#include "base/result.h"

#include "base/large_table.h"
#include "filelist/folder_scan.h"
#include "metadata/media_metadata.h"
#include "platform/folder_entries.h"
#include <cstddef>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvanta {

// Columns of the list view, by what they show; the optional ones (creation time, modification
// time, folder) sit at varying indexes, so callers map an index to its kind.
enum class ColumnKind {
    RowNumber,
    Icon,
    FileName,
    NewFileName,
    Status,
    Extension,
    Size,
    FilePath,
    CreateTime,
    ModifyTime,
    Directory,
    // Read from the file's own metadata
    DateTaken,
    Camera,
    Artist,
    Album,
    Track,
    Duration,
    // A video's container
    VideoDate,
    Resolution
};

// The metadata field a column shows; nothing for the other columns.
std::optional<MetadataField> MetadataFieldOfColumn(ColumnKind kind);

// Fixed indexes of the columns that are always present.
inline constexpr int kColumnFileName = 2;
inline constexpr int kColumnNewFileName = 3;
inline constexpr int kColumnFilePath = 7;

// The work the window's one-shot timer carries out when it fires.
enum class DelayedAction { None, Refresh, Clear };

struct RenamedPair {
    std::string OldPath;
    std::string NewPath;
    bool operator==(const RenamedPair&) const = default;
};

// How a folder is expanded into rows (the two folder switches of the options page).
struct FolderScanOptions {
    bool IncludeSubDir = false;
    bool DirRename = false;
    // What a scan leaves out (version control folders, unless told otherwise).
    TreeLimits Limits;
    // With both switches on: the folders at every depth (GetDirTree) rather than only the direct
    // subfolders.
    bool FolderTree = false;
};
inline FolderScanOptions ScanOptions(bool includeSubDir, bool dirRename) {
    FolderScanOptions options;
    options.IncludeSubDir = includeSubDir;
    options.DirRename = dirRename;
    return options;
}

// One extension filter box under the list.
struct ExtensionBox {
    std::string Caption;
    bool Checked = true;
    bool operator==(const ExtensionBox&) const = default;
};

inline constexpr std::string_view kOtherExtensionsCaption = "other...";

// Where the selected rows go.
enum class RowMove { ToTop, Up, Down, ToBottom };

// What the view does after an operation; every hook may be left as it is. All calls come on the
// thread that runs the operation.
class FileListListener {
public:
    virtual ~FileListListener() = default;
    // The row set changed: drop the selection and set the row count (UpdateListViewCount).
    virtual void ListViewCountChanged(size_t /*rowCount*/) {}
    // Rows moved or marks changed: redraw the rows, keep count and selection.
    virtual void ListViewRepaint() {}
    // The default status-bar text, "<rows> 个"; the extension boxes were rebuilt just before.
    virtual void StatusBarRowCount(size_t /*rowCount*/) {}
    // "<rows> 个，选中 <checked> 个".
    virtual void StatusBarCheckedCount(size_t /*rowCount*/, size_t /*checkedCount*/) {}
    // After filtering: "<rows>个" (no space); the boxes are kept.
    virtual void StatusBarFilteredCount(size_t /*rowCount*/) {}
    // ExtensionBoxes() holds a new set of boxes, all checked.
    virtual void ExtensionBoxesChanged() {}
    // The text-mode lines should be refilled from the rows (RefillLines).
    virtual void TextModeRefresh() {}
    // The list was cleared: the text-mode lines become empty.
    virtual void TextModeClear() {}
    // The header arrow moves from previousColumn to column (up when ascending).
    virtual void SortIndicatorChanged(int /*previousColumn*/, int /*column*/, bool /*ascending*/) {}
    // The timer is (re)armed with this action and interval; it replaces any pending one.
    virtual void DelayedActionRequested(DelayedAction /*action*/, int /*intervalMs*/) {}
};

// Texts of one cell for a row, for the columns whose text the model cannot compute itself
// (the new name needs the rename options).
using RowTextFunction = std::function<std::string(size_t row)>;

// The file list: the rows (full paths), the unfiltered list, per-file check marks and statuses,
// hand-given names and the pairs of the last rename. Paths are kept byte for byte and compared
// exactly, as the file system does. Marks and statuses belong to their files, so they stay with
// them when rows are removed, sorted or moved.
//
// Row positions passed in are positions in FileList; positions beyond the end are ignored.
// A string_view returned by Path() stays valid until the next RemoveFile, ClearList or Refresh
// (adding, marks, statuses, filtering, sorting and moving leave the texts where they are).
class FileListModel {
public:
    FileListModel();
    ~FileListModel();
    FileListModel(const FileListModel&) = delete;
    FileListModel& operator=(const FileListModel&) = delete;

    void SetListener(FileListListener* listener) { m_listener = listener; }

    // ---- The stores -------------------------------------------------------------------------

    size_t RowCount() const { return m_rows.size(); }
    // Changes whenever the rows, their order, their marks or their hand-given names change: a
    // copy of the rows taken at one revision stands for the list as long as it is unchanged.
    uint64_t Revision() const { return m_revision; }
    std::string_view Path(size_t row) const;
    // Keeps the texts of the paths listed now where they are while the caller holds it, whatever
    // the list does meanwhile (even going away): for views of Path() that must outlive the list.
    std::shared_ptr<const void> PathTexts() const { return m_arena; }
    // FileList as texts (a copy).
    std::vector<std::string> FileList() const;
    // AllFileList as texts (a copy).
    std::vector<std::string> AllFileList() const;
    size_t AllFileCount() const;
    // The row of a path (exact), if listed; a scan of the rows.
    std::optional<size_t> FindRow(std::string_view path) const;
    bool Contains(std::string_view path) const;

    // Check marks; a position beyond the end counts as unchecked.
    bool IsChecked(size_t row) const;
    void SetChecked(size_t row, bool value);
    size_t CheckedCount() const;

    // Status texts; "" for rows without one and beyond the end.
    std::string_view Status(size_t row) const;
    void SetStatus(size_t row, std::string_view text);
    // Every row's status becomes "" (the status list is emptied).
    void ClearStatuses();

    // Hand-given names, by full path (exact).
    const std::string* CustomName(std::string_view path) const;
    void SetCustomName(std::string_view path, std::string name);
    // Room for this many hand-given names in all, before many are set at once.
    void ReserveCustomNames(size_t count) { m_customNames.reserve(count); }
    // SetCustomName for a path known to have no hand-given name yet: one look-up fewer.
    void AddCustomName(std::string_view path, std::string name);
    void RemoveCustomName(std::string_view path);
    void ClearCustomNames() {
        m_customNames.clear();
        ++m_revision;
    }
    size_t CustomNameCount() const { return m_customNames.size(); }
    // The paths whose hand-given names were set or dropped since `revision`, when nothing else
    // changed the list since then (and not too many changed); nothing otherwise.
    std::optional<std::vector<std::string>> CustomNameChangesSince(uint64_t revision) const;
    bool CustomNamesInUse() const { return m_customNamesInUse; }
    void SetCustomNamesInUse(bool value) { m_customNamesInUse = value; }

    const std::vector<RenamedPair>& RenamedList() const { return m_renamedList; }
    // `runId`: the journal of the run the pairs record (0: none).
    void SetRenamedList(std::vector<RenamedPair> pairs, uint64_t runId = 0) {
        m_renamedList = std::move(pairs);
        m_renamedRunId = runId;
    }
    std::vector<RenamedPair>& MutableRenamedList() { return m_renamedList; }
    uint64_t RenamedRunId() const { return m_renamedRunId; }
    void SetRenamedRunId(uint64_t runId) { m_renamedRunId = runId; }

    // ---- Basic operations -------------------------------------------------------------------

    // Appends the path unless it is listed; true when appended. Does not refresh the view.
    bool AddFileToList(std::string_view path);
    // The same with the path's HashPath, which the caller may have asked ahead for (PrefetchPath).
    bool AddFileToList(std::string_view path, uint32_t hash);
    void PrefetchPath(uint32_t hash) const;
    // Room for this many more rows (and about `textBytes` of their paths), so that a big folder is
    // added without growing on the way. Returns the memory those rows will fill, for a caller that
    // has it taken from the system ahead of them (Prefault).
    std::vector<Prefault::Range> ReserveRows(size_t more, size_t textBytes = 0);
    // Every row's mark becomes value.
    void UpdateCheckedStates(bool value);
    // Tells the view to reset its row count.
    void UpdateListViewCount();
    // The rows' cells are asked for again; their number and the selection stay.
    void RepaintListView() { Repaint(); }
    // Rebuilds the extension boxes and shows the row count on the status bar.
    void UpdateStatusBar();
    // After files were added: check all, reset the view, refill text mode, show the count.
    void FinishAdding();

    // Removes the rows at these positions, with their hand-given names.
    void RemoveFile(const std::vector<size_t>& selectedRows);
    // Sets the marks of these rows and shows the checked count.
    void SetRowsChecked(const std::vector<size_t>& selectedRows, bool value);
    void CheckRows(const std::vector<size_t>& rows) { SetRowsChecked(rows, true); }
    void UncheckRows(const std::vector<size_t>& rows) { SetRowsChecked(rows, false); }
    // Empties the rows, statuses and hand-given names; the last rename's pairs are kept.
    void ClearList();
    // Checks every row (the view then selects all rows itself).
    void CheckAll();
    // Inverts every row's mark.
    void InvertChecks();
    // Inverts one mark; the view keeps its selection.
    void ToggleMark(size_t row);
    // Rebuilds the rows from the new paths of RenamedList; nothing when it is empty.
    void Refresh();
    // Rows whose file moved from a pair's OldPath show its NewPath from now on (name, size and
    // the rest read from where the file is), keeping their order, marks and statuses; the view
    // is told at once, so a run's result shows without waiting for the refresh.
    void FollowMovedFiles(const std::vector<RenamedPair>& moves);

    // ---- Delayed actions --------------------------------------------------------------------

    // Arms the timer: the request replaces any pending one.
    void RequestDelayedAction(DelayedAction action, int intervalMs);
    DelayedAction PendingDelayedAction() const { return m_pendingAction; }
    // The timer fired: runs the pending action once and stops the timer.
    void RunDelayedAction();
    void DelayedRefresh();

    // ---- Adding files and folders -----------------------------------------------------------

    void SetFolderScanOptions(FolderScanOptions options) { m_scanOptions = options; }
    // The rows a folder expands to under the folder switches.
    std::vector<std::string> ExpandFolder(std::string_view folder) const;
    // Files chosen in the add-files dialog (an empty list is a cancelled dialog).
    void AddFiles(const std::vector<std::string>& paths);
    // Folders chosen in the choose-folder dialog.
    void AddFolders(const std::vector<std::string>& folders);
    // One file, or one folder expanded, then the finishing steps; with `keep`, the listings of
    // the folders scanned for it are left there (see GetFileList).
    void AddFile(std::string_view path, FolderListings* keep = nullptr);
    // Paths of files appended as rows in one go, as a folder's scan appends them (no check that
    // they exist, no finishing steps).
    void AddPathsToList(const std::vector<std::string_view>& paths);
    // Dropped paths: folders at once, then the files.
    void AddDroppedPaths(const std::vector<std::string>& paths);
    // Command-line arguments, made absolute against the working folder.
    void AddCommandLinePaths(const std::vector<std::string>& args);
    // The paths a later start handed over; only absolute ones, since the sender's working folder
    // is not ours.
    void AddHandoffPaths(const std::vector<std::string>& paths);

    // ---- Import and export ------------------------------------------------------------------

    void ImportFileList(const std::vector<std::string>& lines);
    // Reads the start-up list file in `folder` (default: the system's temporary folder).
    void StartupListFile(const std::string& folder = {});
    // One cell text per row, each followed by LF.
    std::string GetListViewFileListText(ColumnKind column) const;
    std::string GetListViewFileListText(const RowTextFunction& cellText) const;
    // Writes the full paths to a file.
    Result<> ExportFileListToTxt(const std::string& filePath) const;

    // ---- Cells ------------------------------------------------------------------------------

    // The text of a cell, for every kind but NewFileName (which yields "").
    std::string CellText(size_t row, ColumnKind column) const;
    // The same without reading a file's content: nothing for a metadata column whose file has
    // not been read as it is now (a window shows that cell as pending and reads it elsewhere).
    std::optional<std::string> KnownCellText(size_t row, ColumnKind column) const;
    // Column 0: counts down to 1 after an ascending sort, else up from 1.
    std::string RowNumberText(size_t row) const;

    // ---- Filter -----------------------------------------------------------------------------

    const std::vector<ExtensionBox>& ExtensionBoxes() const { return m_extensionBoxes; }
    void SetExtensionBoxChecked(size_t box, bool checked);
    // Rebuilds the boxes from the rows' extensions.
    void AddFilter();
    // Selects the rows from AllFileList by the expression on the file name and by the boxes.
    void ApplyFilter(const std::string& pattern, bool ignoreExt);

    // ---- Sort and reorder -------------------------------------------------------------------

    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }
    // Header click on column index `column` showing `kind`; newName supplies the new-name cells.
    // False when the column does not sort (row number, icon).
    bool SortByColumn(int column, ColumnKind kind, const RowTextFunction& newName = {});
    // Orders the rows by the texts with the natural comparison.
    void SortRows(ColumnKind kind, bool ascending, const RowTextFunction& newName = {});
    // Orders the rows by texts of the caller's making, with the same comparison.
    void SortRowsBy(const RowTextFunction& key, bool ascending) {
        SortRows(ColumnKind::NewFileName, ascending, key);
    }

    // Each returns the rows selected afterwards (empty when nothing moved and nothing was selected).
    std::vector<size_t> SetTop(const std::vector<size_t>& selectedRows);
    std::vector<size_t> SetBottom(const std::vector<size_t>& selectedRows);
    std::vector<size_t> MoveUpItems(const std::vector<size_t>& selectedRows);
    std::vector<size_t> MoveDownItems(const std::vector<size_t>& selectedRows);
    // One of the four above.
    std::vector<size_t> Reorder(RowMove move, const std::vector<size_t>& selectedRows);

    // Dragging one row: start on a row (nullopt when the pointer is not over a name cell of a row).
    void StartRowDrag(std::optional<size_t> row, bool anySelected);
    bool RowDragActive() const { return m_dragRow >= 0; }
    // Drop on a row (nullopt: no row there). Returns the row to select when the row moved.
    std::optional<size_t> DropDraggedRow(std::optional<size_t> targetRow);
    int DragRow() const { return m_dragRow; }
    // Moves one row so that it ends at `to`.
    void MoveRow(size_t from, size_t to);

private:
    struct Entry;
    struct PathIndex;
    struct Arena;
    using EntryVector = std::vector<Entry, LargeTableAllocator<Entry>>;

    uint32_t NewEntry(std::string_view path, uint32_t hash);
    std::optional<uint32_t> Lookup(std::string_view path) const;
    void ResetStore();
    void Unshare();
    void CompactIfSparse();
    uint32_t InternStatus(std::string_view text);
    void FinishRebuild();
    std::vector<size_t> NormalizedSelection(const std::vector<size_t>& rows) const;
    void CountChanged();
    void Repaint();

    struct TransparentHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using CustomNameMap = std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>>;

    FileListListener* m_listener = nullptr;
    uint64_t m_revision = 0;

    EntryVector m_entries;
    std::shared_ptr<Arena> m_arena; // shared with holders of PathTexts
    std::unique_ptr<PathIndex> m_index;
    size_t m_deadEntries = 0;

    std::vector<uint32_t, LargeTableAllocator<uint32_t>> m_rows; // FileList, as entry ids
    std::vector<uint32_t, LargeTableAllocator<uint32_t>> m_all;  // AllFileList when it differs from FileList
    bool m_allShared = true;                                     // AllFileList equals FileList

    std::vector<std::string> m_statusTexts; // 0 is ""
    std::unordered_map<std::string, uint32_t, TransparentHash, std::equal_to<>> m_statusIds;

    CustomNameMap m_customNames;
    // The latest single changes of hand-given names: the revision each made, and its path.
    std::vector<std::pair<uint64_t, std::string>> m_customChanges;
    void CustomNameChanged(std::string_view path);
    bool m_customNamesInUse = false;
    std::vector<RenamedPair> m_renamedList;
    uint64_t m_renamedRunId = 0;

    DelayedAction m_pendingAction = DelayedAction::None;
    FolderScanOptions m_scanOptions;
    std::vector<ExtensionBox> m_extensionBoxes;
    int m_sortColumn = 0;
    bool m_sortAscending = false;
    int m_dragRow = -1;
};

} // namespace norvanta
