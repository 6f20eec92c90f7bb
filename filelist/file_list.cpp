// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"

#include "base/path_text.h"
#include "filelist/file_list_store.h"
#include "filelist/folder_scan.h"
#include "filelist/list_cells.h"
#include "filelist/list_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace norvanta {

// Keeps an ordered list of file paths together with each row's check mark, status text and
// hand-given name. Each path is stored once as an entry; rows are ids into the entry store, and a
// hash index finds the id of a path. While m_allShared is true, m_rows stands for the full list as
// well and m_all is empty; Unshare splits the two. Adding only appends rows, so a batch of adds is
// closed by FinishAdding, FinishRebuild or the like, which sets marks, runs the filter and tells
// the listener. Changes to rows, marks and names raise m_revision, which CustomNameChangesSince
// relies on.
FileListModel::FileListModel() : m_arena(std::make_shared<Arena>()), m_index(std::make_unique<PathIndex>()) {
    m_statusTexts.emplace_back();
    m_statusIds.emplace(std::string(), 0);
}

FileListModel::~FileListModel() = default;

// ---- Store internals ---------------------------------------------------------------------------

std::optional<uint32_t> FileListModel::Lookup(std::string_view path) const {
    return m_index->Find(path, HashPath(path), m_entries);
}

// Does not look for a duplicate, so the caller must have searched the index first. The id is the
// entry's position in m_entries, and the new entry belongs to neither list until the caller sets
// its flags and pushes the id.
uint32_t FileListModel::NewEntry(std::string_view path, uint32_t hash) {
    Entry entry;
    entry.Data = m_arena->Store(path);
    entry.Size = static_cast<uint32_t>(path.size());
    entry.Hash = hash;
    m_entries.push_back(entry);
    auto id = static_cast<uint32_t>(m_entries.size() - 1);
    m_index->Insert(id, hash);
    return id;
}

// Views got from Path() point into the arena dropped here, so they die with it unless someone else
// holds that arena, as FollowMovedFiles does. Status texts and hand-given names are left alone;
// callers that want those gone clear them too.
void FileListModel::ResetStore() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_arena = std::make_shared<Arena>();
    m_index = std::make_unique<PathIndex>();
    m_rows.clear();
    ++m_revision;
    m_rows.shrink_to_fit();
    m_all.clear();
    m_all.shrink_to_fit();
    m_allShared = true;
}

// Gives the full list its own copy of the ids, so that m_rows can then differ from it. A second
// call does nothing, which keeps an already split m_all from being overwritten by a shorter
// m_rows.
void FileListModel::Unshare() {
    if (!m_allShared) return;
    m_all = m_rows;
    for (uint32_t id : m_all)
        m_entries[id].Flags |= kInAll;
    m_allShared = false;
}

// Entries of paths that left both lists keep their text; once they outnumber the live ones the
// store is rebuilt, so removing rows again and again does not grow it.
void FileListModel::CompactIfSparse() {
    size_t live = 0;
    for (const Entry& entry : m_entries)
        live += entry.Live(m_allShared) ? 1 : 0;
    size_t dead = m_entries.size() - live;
    // Both conditions must be met: 4095 dead beside 10 live entries stay, 5000 dead beside 7000
    // live stay, 4096 dead beside 4096 live are rebuilt. The fixed minimum keeps small lists from
    // being copied for little gain.
    if (dead < 4096 || dead < live) return;
    // Maps old ids to new ones. Dropped entries keep kNoEntry, which no row may end up with, so an
    // id in either list must belong to a live entry.
    std::vector<uint32_t> remap(m_entries.size(), kNoEntry);
    EntryVector entries;
    entries.reserve(live);
    auto arena = std::make_shared<Arena>();
    auto index = std::make_unique<PathIndex>();
    for (size_t id = 0; id < m_entries.size(); ++id) {
        const Entry& old = m_entries[id];
        if (!old.Live(m_allShared)) continue;
        Entry entry = old;
        // The copied entry still points at the old arena's text, which goes away with that arena,
        // so the text is stored again in the new one.
        entry.Data = arena->Store(old.View());
        entries.push_back(entry);
        remap[id] = static_cast<uint32_t>(entries.size() - 1);
        index->Insert(remap[id], entry.Hash);
    }
    for (uint32_t& id : m_rows)
        id = remap[id];
    // While the lists are shared m_all is empty and this loop does nothing.
    for (uint32_t& id : m_all)
        id = remap[id];
    // The old store is replaced only after both lists are renumbered. Any entry id or reference
    // held from before this call is stale afterwards.
    m_entries = std::move(entries);
    m_arena = std::move(arena);
    m_index = std::move(index);
}

// Equal texts share one id, so an entry holds just a number. Ids are positions in m_statusTexts
// and stay valid until ClearStatuses; id 0 is the empty text.
uint32_t FileListModel::InternStatus(std::string_view text) {
    auto found = m_statusIds.find(text);
    if (found != m_statusIds.end()) return found->second;
    m_statusTexts.emplace_back(text);
    auto id = static_cast<uint32_t>(m_statusTexts.size() - 1);
    m_statusIds.emplace(std::string(text), id);
    return id;
}

void FileListModel::CountChanged() {
    if (m_listener) m_listener->ListViewCountChanged(m_rows.size());
}

void FileListModel::Repaint() {
    if (m_listener) m_listener->ListViewRepaint();
}

// Makes a selection fit for row-by-row work: with 6 rows, {5, 2, 2, 9} becomes {2, 5}. Without it
// a row past the end would be read out of bounds.
std::vector<size_t> FileListModel::NormalizedSelection(const std::vector<size_t>& rows) const {
    std::vector<size_t> out;
    out.reserve(rows.size());
    for (size_t row : rows) {
        if (row < m_rows.size()) out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- The stores --------------------------------------------------------------------------------

std::string_view FileListModel::Path(size_t row) const {
    // The view points at the store's own text and must not be kept across ResetStore or
    // CompactIfSparse.
    if (row >= m_rows.size()) return {};
    return m_entries[m_rows[row]].View();
}

std::vector<std::string> FileListModel::FileList() const {
    std::vector<std::string> out;
    out.reserve(m_rows.size());
    for (uint32_t id : m_rows)
        out.emplace_back(m_entries[id].View());
    return out;
}

std::vector<std::string> FileListModel::AllFileList() const {
    // A shared m_all is empty, so reading it directly would report no files at all.
    const IdVector& ids = m_allShared ? m_rows : m_all;
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (uint32_t id : ids)
        out.emplace_back(m_entries[id].View());
    return out;
}

size_t FileListModel::AllFileCount() const {
    return m_allShared ? m_rows.size() : m_all.size();
}

std::optional<size_t> FileListModel::FindRow(std::string_view path) const {
    std::optional<uint32_t> id = Lookup(path);
    // The index also finds entries that are hidden or removed, so the flag decides whether the
    // path is in the shown list. Only then are the rows searched one by one, which takes time in
    // proportion to the list; Contains avoids that step.
    if (!id || !(m_entries[*id].Flags & kInList)) return std::nullopt;
    auto found = std::find(m_rows.begin(), m_rows.end(), *id);
    return static_cast<size_t>(found - m_rows.begin());
}

bool FileListModel::Contains(std::string_view path) const {
    std::optional<uint32_t> id = Lookup(path);
    return id && (m_entries[*id].Flags & kInList);
}

bool FileListModel::IsChecked(size_t row) const {
    return row < m_rows.size() && (m_entries[m_rows[row]].Flags & kChecked);
}

void FileListModel::SetChecked(size_t row, bool value) {
    if (row >= m_rows.size()) return;
    Entry& entry = m_entries[m_rows[row]];
    entry.Flags = value ? (entry.Flags | kChecked) : (entry.Flags & ~kChecked);
    // Raised even when the mark already had this value.
    ++m_revision;
}

size_t FileListModel::CheckedCount() const {
    size_t count = 0;
    for (uint32_t id : m_rows)
        count += (m_entries[id].Flags & kChecked) ? 1 : 0;
    return count;
}

std::string_view FileListModel::Status(size_t row) const {
    if (row >= m_rows.size()) return {};
    return m_statusTexts[m_entries[m_rows[row]].Status];
}

// Neither raises m_revision nor calls the listener, unlike a change of a check mark through
// ToggleMark.
void FileListModel::SetStatus(size_t row, std::string_view text) {
    if (row >= m_rows.size()) return;
    m_entries[m_rows[row]].Status = InternStatus(text);
}

void FileListModel::ClearStatuses() {
    // Entries, removed ones included, go back to id 0 before the texts are cut to one; otherwise
    // Status() would index past the end of m_statusTexts.
    for (Entry& entry : m_entries)
        entry.Status = 0;
    m_statusTexts.resize(1);
    m_statusIds.clear();
    m_statusIds.emplace(std::string(), 0);
}

const std::string* FileListModel::CustomName(std::string_view path) const {
    // Asked for every row of every run: an empty map must not cost a hash of each path.
    if (m_customNames.empty()) return nullptr;
    auto found = m_customNames.find(path);
    return found == m_customNames.end() ? nullptr : &found->second;
}

// Replaces a name already given to the path, while AddCustomName keeps the earlier one.
void FileListModel::SetCustomName(std::string_view path, std::string name) {
    auto found = m_customNames.find(path);
    if (found != m_customNames.end())
        found->second = std::move(name);
    else
        m_customNames.emplace(std::string(path), std::move(name));
    // Must come before CustomNameChanged, which files the path under the current revision.
    ++m_revision;
    CustomNameChanged(path);
}

// A path that already has a name keeps it, since emplace does not overwrite. The revision and the
// change log move on in either case.
void FileListModel::AddCustomName(std::string_view path, std::string name) {
    m_customNames.emplace(std::string(path), std::move(name));
    ++m_revision;
    CustomNameChanged(path);
}

// Logs one path for one revision step. The caller raises m_revision exactly once beforehand; a
// step without a log entry makes CustomNameChangesSince give up on the span that holds it.
void FileListModel::CustomNameChanged(std::string_view path) {
    // A few are enough: whoever asks for more copies the rows anew.
    constexpr size_t kKept = 256;
    // Drops the oldest 128 at once rather than one per call, so the erase at the front, which
    // shifts the rest, happens only once in 128 changes.
    if (m_customChanges.size() >= kKept)
        m_customChanges.erase(m_customChanges.begin(), m_customChanges.begin() + kKept / 2);
    m_customChanges.emplace_back(m_revision, std::string(path));
}

std::optional<std::vector<std::string>> FileListModel::CustomNameChangesSince(uint64_t revision) const {
    // A revision from the future would make the unsigned subtraction below wrap around.
    if (revision > m_revision) return std::nullopt;
    // The number of steps since then must equal the number of logged changes. Asked for 10 while
    // at 12, the last two log entries must carry 11 and 12. Had step 12 been a check mark, they
    // would be older, say 10 and 11, and the first comparison fails. An equal revision gives an
    // empty list, not nullopt.
    const uint64_t count = m_revision - revision;
    if (count > m_customChanges.size()) return std::nullopt;
    // Every revision since, one after the other, made by a change of a hand-given name.
    std::vector<std::string> paths;
    const size_t first = m_customChanges.size() - static_cast<size_t>(count);
    for (size_t i = first; i < m_customChanges.size(); ++i) {
        if (m_customChanges[i].first != revision + 1 + (i - first)) return std::nullopt;
        paths.push_back(m_customChanges[i].second);
    }
    return paths;
}

// Logs a change even if the path had no name, so readers of the log may be told of a path whose
// name is the same as before.
void FileListModel::RemoveCustomName(std::string_view path) {
    auto found = m_customNames.find(path);
    if (found != m_customNames.end()) m_customNames.erase(found);
    ++m_revision;
    CustomNameChanged(path);
}

// ---- Basic operations --------------------------------------------------------------------------

std::vector<Prefault::Range> FileListModel::ReserveRows(size_t more, size_t textBytes) {
    // Grows at least twofold so that many small requests do not each move the whole buffer: from a
    // capacity of 1000, a need of 1010 gives 2000 and a need of 5000 gives 5000.
    const auto grown = [](size_t capacity, size_t needed) { return std::max(needed, capacity * 2); };
    if (m_rows.capacity() < m_rows.size() + more)
        m_rows.reserve(grown(m_rows.capacity(), m_rows.size() + more));
    if (m_entries.capacity() < m_entries.size() + more)
        m_entries.reserve(grown(m_entries.capacity(), m_entries.size() + more));
    m_index->Reserve(m_index->Count + more);
    // Taken after the reserves above, because those may move the buffers. The ranges cover the
    // unused space behind the present rows and entries, and turn stale once either vector is moved
    // again.
    std::vector<Prefault::Range> room{{m_rows.data() + m_rows.size(), more * sizeof(uint32_t)},
                                      {m_entries.data() + m_entries.size(), more * sizeof(Entry)}};
    m_arena->Reserve(textBytes, room);
    return room;
}

bool FileListModel::AddFileToList(std::string_view path) {
    return AddFileToList(path, HashPath(path));
}

void FileListModel::PrefetchPath(uint32_t hash) const {
    m_index->Prefetch(hash);
}

// Returns false, changing nothing, when the path is already shown. The hash must be
// HashPath(path), or the index would miss an existing entry and store the path twice. The listener
// is not told; that is left to whoever ends the batch.
bool FileListModel::AddFileToList(std::string_view path, uint32_t hash) {
    std::optional<uint32_t> existing = m_index->Find(path, hash, m_entries);
    // Tested before the full list is collapsed, so adding a duplicate does not cost the paths
    // hidden by the filter.
    if (existing && (m_entries[*existing].Flags & kInList)) return false;
    if (!m_allShared) {
        // AllFileList becomes a copy of FileList: paths only the filter hid leave it.
        for (uint32_t id : m_all)
            m_entries[id].Flags &= ~kInAll;
        m_all.clear();
        m_all.shrink_to_fit();
        m_allShared = true;
    }
    // A path that was hidden or removed still has its entry and index slot, so these are used
    // again; it gets a new row at the end.
    uint32_t id = existing ? *existing : NewEntry(path, hash);
    Entry& entry = m_entries[id];
    // A plain assignment, so a reused entry loses its old mark. New rows start unchecked until
    // UpdateCheckedStates or the caller marks them.
    entry.Flags = kInList;
    entry.Status = 0;
    m_rows.push_back(id);
    ++m_revision;
    return true;
}

// Touches the shown rows only. Paths present just in m_all keep their marks.
void FileListModel::UpdateCheckedStates(bool value) {
    for (uint32_t id : m_rows) {
        Entry& entry = m_entries[id];
        entry.Flags = value ? (entry.Flags | kChecked) : (entry.Flags & ~kChecked);
        // One step per row: three rows raise the revision by three, and an empty list leaves it as
        // it was.
        ++m_revision;
    }
}

void FileListModel::UpdateListViewCount() {
    CountChanged();
}

void FileListModel::UpdateStatusBar() {
    // Runs before the count is read, so the listener gets the number of rows left after filtering.
    AddFilter();
    if (m_listener) m_listener->StatusBarRowCount(m_rows.size());
}

// Checks every shown row, not just the new ones, so marks the user had removed come back. Meant to
// run once per batch, since each call walks the whole list.
void FileListModel::FinishAdding() {
    UpdateCheckedStates(true);
    UpdateListViewCount();
    if (m_listener) m_listener->TextModeRefresh();
    UpdateStatusBar();
}

// Same steps as FinishAdding without the text mode refresh.
void FileListModel::FinishRebuild() {
    UpdateCheckedStates(true);
    UpdateListViewCount();
    UpdateStatusBar();
}

// Marks the entries first and sweeps the lists afterwards. Erasing row by row would shift the
// later row numbers of the selection and move the tail of m_rows each time.
void FileListModel::RemoveFile(const std::vector<size_t>& selectedRows) {
    std::vector<size_t> rows = NormalizedSelection(selectedRows);
    if (!rows.empty()) {
        for (size_t row : rows) {
            Entry& entry = m_entries[m_rows[row]];
            // Overwrites the other flags too, so the entry counts as being in neither list.
            entry.Flags = kRemoving;
            // The name goes without a log entry although the revision rises, so
            // CustomNameChangesSince answers nullopt across a removal and the reader has to take
            // all rows anew.
            m_customNames.erase(std::string(entry.View()));
            ++m_revision;
        }
        auto removing = [this](uint32_t id) { return (m_entries[id].Flags & kRemoving) != 0; };
        std::erase_if(m_rows, removing);
        // A shared m_all is empty and needs no sweep.
        if (!m_allShared) std::erase_if(m_all, removing);
        // The temporary flag must be gone before CompactIfSparse judges which entries are live,
        // and before a removed path is added again.
        for (Entry& entry : m_entries) {
            if (entry.Flags & kRemoving) entry.Flags = 0;
        }
        CompactIfSparse();
    }
    // Reached for an empty selection as well, so the listener is refreshed either way.
    UpdateListViewCount();
    UpdateStatusBar();
    if (m_listener) m_listener->TextModeRefresh();
}

void FileListModel::SetRowsChecked(const std::vector<size_t>& selectedRows, bool value) {
    // SetChecked skips rows past the end, and a row named twice just gets the same value again, so
    // the selection needs no normalizing.
    for (size_t row : selectedRows)
        SetChecked(row, value);
    size_t checked = CheckedCount();
    UpdateListViewCount();
    if (m_listener) m_listener->StatusBarCheckedCount(m_rows.size(), checked);
}

void FileListModel::ClearList() {
    ResetStore();
    CountChanged();
    UpdateStatusBar();
    if (m_listener) m_listener->TextModeClear();
    m_customNames.clear();
    // Dropping the names is a change of its own, on top of the one ResetStore counted for the
    // rows.
    ++m_revision;
    ClearStatuses();
}

void FileListModel::CheckAll() {
    UpdateCheckedStates(true);
    UpdateListViewCount();
    if (m_listener) m_listener->StatusBarCheckedCount(m_rows.size(), m_rows.size());
}

// Counts while flipping, which saves the second walk CheckedCount would make.
void FileListModel::InvertChecks() {
    size_t checked = 0;
    for (uint32_t id : m_rows) {
        Entry& entry = m_entries[id];
        entry.Flags ^= kChecked;
        ++m_revision;
        checked += (entry.Flags & kChecked) ? 1 : 0;
    }
    UpdateListViewCount();
    if (m_listener) m_listener->StatusBarCheckedCount(m_rows.size(), checked);
}

void FileListModel::ToggleMark(size_t row) {
    if (row >= m_rows.size()) return;
    m_entries[m_rows[row]].Flags ^= kChecked;
    ++m_revision;
    // The number of rows is the same, so a repaint is enough and no count change is sent.
    Repaint();
    if (m_listener) m_listener->StatusBarCheckedCount(m_rows.size(), CheckedCount());
}

void FileListModel::Refresh() {
    if (m_renamedList.empty()) return;
    // The check marks stay as the user left them. The rows follow the files a run or an undo
    // moved, so a row's path is where its file is now, and the rebuilt row of that path takes
    // the row's mark.
    std::unordered_set<std::string> unchecked;
    // Path() is copied into strings here because ResetStore drops the text the views point at.
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (!IsChecked(row)) unchecked.emplace(Path(row));
    ResetStore();
    ClearStatuses();
    // New paths that occur twice become one row, as AddFileToList refuses the second.
    for (const RenamedPair& pair : m_renamedList)
        AddFileToList(pair.NewPath);
    // Checks all rows, so the saved marks can be taken off only after it.
    FinishRebuild();
    if (unchecked.empty()) return;
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (unchecked.contains(std::string(Path(row)))) SetChecked(row, false);
    // FinishRebuild told the listener while all rows were still checked; this tells it again with
    // the final marks.
    UpdateListViewCount();
}

// Rebuilds the list with each moved path replaced by its new one, keeping row order, marks and
// statuses. Paths without a pair stay as they are. The list returns to the shared state, so paths
// hidden by the filter are not carried over.
void FileListModel::FollowMovedFiles(const std::vector<RenamedPair>& moves) {
    if (moves.empty() || m_rows.empty()) return;
    // A run's pairs come in row order: the pair at a row's own index is tried first, and the
    // look-up by path is built only for lists that changed since.
    std::unordered_map<std::string_view, std::string_view> to;
    bool indexed = false;
    const auto movedTo = [&](size_t row, std::string_view path) -> std::string_view {
        // With row 0 removed since the run, row 0 holds the old path of pair 1. The comparison
        // fails and the map is built, once, for this and later misses.
        if (row < moves.size() && moves[row].OldPath == path) return moves[row].NewPath;
        if (!indexed) {
            indexed = true;
            to.reserve(moves.size());
            for (const RenamedPair& pair : moves)
                to.emplace(pair.OldPath, pair.NewPath);
        }
        const auto moved = to.find(path);
        return moved == to.end() ? path : moved->second;
    };
    // A row waiting to be added again. Path views either the old arena or a string in moves, and
    // both must outlive the loop that adds the rows.
    struct Row {
        std::string_view Path;
        uint32_t Status;
        bool Checked;
    };
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    bool anyMoved = false;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Entry& entry = m_entries[m_rows[i]];
        const std::string_view path = Path(i);
        const std::string_view now = movedTo(i, path);
        anyMoved = anyMoved || now != path;
        rows.push_back(Row{now, entry.Status, (entry.Flags & kChecked) != 0});
    }
    if (!anyMoved) return;
    // The paths of rows that stayed live in the old store until they are added again; the
    // statuses keep their interned texts.
    const std::shared_ptr<Arena> oldPaths = std::move(m_arena);
    // The move above left m_arena null; ResetStore creates the new one and has to run before any
    // path is added. ClearStatuses must not be called here, since the saved status ids refer to
    // its texts.
    ResetStore();
    for (const Row& row : rows) {
        // Two rows that now share a path become one, with the mark and status of the first.
        // Skipping also matters because m_rows.back() is this row only if the add succeeded.
        if (!AddFileToList(row.Path)) continue;
        Entry& entry = m_entries[m_rows.back()];
        // AddFileToList cleared both the status and the mark, so they are put back by hand.
        entry.Status = row.Status;
        entry.Flags = row.Checked ? (entry.Flags | kChecked) : (entry.Flags & ~kChecked);
    }
    UpdateListViewCount();
}

// ---- Delayed actions ---------------------------------------------------------------------------

void FileListModel::RequestDelayedAction(DelayedAction action, int intervalMs) {
    // There is a single pending action: a later request replaces an earlier one. The waiting
    // itself is left to the listener.
    m_pendingAction = action;
    if (m_listener) m_listener->DelayedActionRequested(action, intervalMs);
}

void FileListModel::RunDelayedAction() {
    DelayedAction action = m_pendingAction;
    // Cleared before the action runs, so a request made by the listener during it is not wiped out
    // afterwards.
    m_pendingAction = DelayedAction::None;
    if (action == DelayedAction::Refresh) Refresh();
    if (action == DelayedAction::Clear) ClearList();
}

void FileListModel::DelayedRefresh() {
    // Refreshes at once and drops whatever was pending, a Clear included.
    m_pendingAction = DelayedAction::None;
    Refresh();
}

// ---- Adding files and folders ------------------------------------------------------------------

std::vector<std::string> FileListModel::ExpandFolder(std::string_view folder) const {
    std::vector<std::string> out;
    // With DirRename the rows are folders rather than the files in them: the tree or list of
    // folders when subfolders are included, otherwise just the given folder.
    if (m_scanOptions.DirRename) {
        if (m_scanOptions.IncludeSubDir)
            return m_scanOptions.FolderTree ? GetDirTree(folder, m_scanOptions.Limits)
                                            : GetDirList(folder, m_scanOptions.Limits);
        std::string self(folder);
        // A trailing "/" would leave the row without a file name.
        while (self.size() > 1 && self.back() == '/')
            self.pop_back();
        // "/a/b//" has become "/a/b" by now, and "/" stays "/". A path that is not a folder yields
        // no rows.
        if (ClassifyPath(self) == PathKind::Folder) out.push_back(std::move(self));
        return out;
    }
    GetFileList(folder, m_scanOptions.IncludeSubDir, out, nullptr, m_scanOptions.Limits);
    return out;
}

// Paths are taken as given, without a check that they exist, and duplicates are skipped.
void FileListModel::AddFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        AddFileToList(path);
    FinishAdding();
}

void FileListModel::AddFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> collected;
    for (const std::string& folder : folders) {
        std::vector<std::string> rows = ExpandFolder(folder);
        collected.insert(collected.end(), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
    }
    for (const std::string& path : collected)
        AddFileToList(path);
    FinishAdding();
}

namespace {

// Hands scanned files to the list, each path's slot in the list's index asked for a few paths
// ahead: in a big list that is a random read of memory.
class PrefetchingSink : public ScannedFileSink {
public:
    // Size of the ring of waiting paths. The last ones stay in it after the final Add, so a user
    // of the sink must call AddOldest until Waiting is 0, or they never reach the list.
    static constexpr size_t kAhead = 16;
    explicit PrefetchingSink(FileListModel& list) : List(list) {}
    void Expect(size_t more, size_t bytes) override {
        // The room is taken from the system on another thread while the scan orders the names.
        Ahead.Wait();
        // ReserveRows may move the buffers that the previous ranges point into, so it runs only
        // after the earlier work on them has been waited for.
        Ahead.Start(List.ReserveRows(more, bytes));
    }
    void Add(std::string_view file) override {
        if (Waiting == kAhead) AddOldest();
        // Next free place in the ring: with First 14 and Waiting 3, slot 17 % 16 = 1. A full ring
        // has given up its oldest path just before, so no waiting path is overwritten.
        const size_t slot = (First + Waiting++) % kAhead;
        Paths[slot].assign(file);
        Hashes[slot] = HashPath(file);
        List.PrefetchPath(Hashes[slot]);
    }
    // Needs Waiting above 0, as the unsigned counter would wrap. Taking the oldest first keeps the
    // rows in scan order.
    void AddOldest() {
        List.AddFileToList(Paths[First], Hashes[First]);
        First = (First + 1) % kAhead;
        --Waiting;
    }
    FileListModel& List;
    std::array<std::string, kAhead> Paths;
    std::array<uint32_t, kAhead> Hashes{};
    size_t First = 0;
    size_t Waiting = 0;
    Prefault Ahead;
};

} // namespace

void FileListModel::AddFile(std::string_view path, FolderListings* keep) {
    std::string text(path);
    PathKind kind = ClassifyPath(text);
    if (kind == PathKind::File) {
        AddFileToList(text);
    } else if (kind == PathKind::Folder && !m_scanOptions.DirRename) {
        // The files go to the list as the scan finds them: a folder of a million files is not
        // first collected as a million strings.
        PrefetchingSink toList(*this);
        ScanFileList(text, m_scanOptions.IncludeSubDir, toList, keep, m_scanOptions.Limits);
        while (toList.Waiting > 0)
            toList.AddOldest();
    } else if (kind == PathKind::Folder) {
        for (const std::string& row : ExpandFolder(text))
            AddFileToList(row);
    }
    // Also reached when the path is neither file nor folder: nothing is added, yet the marks and
    // the listener are still updated.
    FinishAdding();
}

// Skips both ClassifyPath and FinishAdding, so new rows stay unchecked and the listener hears
// nothing until the caller finishes the batch.
void FileListModel::AddPathsToList(const std::vector<std::string_view>& paths) {
    if (paths.empty()) return;
    size_t bytes = 0;
    for (const std::string_view path : paths)
        bytes += path.size();
    PrefetchingSink toList(*this);
    toList.Expect(paths.size(), bytes);
    for (const std::string_view path : paths)
        toList.Add(path);
    while (toList.Waiting > 0)
        toList.AddOldest();
}

void FileListModel::AddDroppedPaths(const std::vector<std::string>& paths) {
    std::vector<const std::string*> files;
    for (const std::string& path : paths) {
        PathKind kind = ClassifyPath(path);
        if (kind == PathKind::File) files.push_back(&path);
        // Folders go in right away and files after the loop, so dropping a file and then a folder
        // puts the folder's rows first. AddFile finishes its own batch, which is why a drop
        // without files can return early.
        if (kind == PathKind::Folder) AddFile(path);
    }
    if (files.empty()) return;
    for (const std::string* path : files)
        AddFileToList(*path);
    FinishAdding();
}

void FileListModel::AddCommandLinePaths(const std::vector<std::string>& args) {
    // Read once, so that all relative arguments are resolved against the same folder.
    std::string cwd = WorkingFolder();
    for (const std::string& arg : args) {
        if (arg.empty()) continue;
        AddFile(ResolvedPath(arg, cwd));
    }
}

void FileListModel::AddHandoffPaths(const std::vector<std::string>& paths) {
    // Only absolute paths are taken, since there is no folder here to resolve a relative one
    // against.
    for (const std::string& path : paths)
        if (!path.empty() && path.front() == '/') AddFile(path);
}

// ---- Import and export -------------------------------------------------------------------------

namespace {

// Import lines are full paths; a relative text is a new name, never a path resolved against
// whatever folder the program happens to run in.
bool IsExistingFile(PathKindCache& kinds, const std::string& path) {
    return !path.empty() && path.front() == '/' && kinds.Classify(path) == PathKind::File;
}

} // namespace

void FileListModel::ImportFileList(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // File name -> first row with that name; built on first need and kept up to date as rows
    // are appended, so a long import does not rescan the rows for every line.
    std::unordered_map<std::string_view, uint32_t> firstByName;
    // Number of rows already in the map. The keys are views of stored paths and stay good because
    // nothing in the loop resets or compacts the store.
    size_t indexedRows = 0;
    auto findByName = [&](std::string_view name) -> std::optional<size_t> {
        for (; indexedRows < m_rows.size(); ++indexedRows) {
            // emplace keeps the first entry, so of several rows with the same file name the
            // topmost one is used.
            firstByName.emplace(FileNameOf(m_entries[m_rows[indexedRows]].View()),
                                static_cast<uint32_t>(indexedRows));
        }
        auto found = firstByName.find(name);
        if (found == firstByName.end()) return std::nullopt;
        return found->second;
    };
    PathKindCache kinds;
    for (size_t i = 0; i < lines.size(); ++i) {
        ImportLine line = SplitImportLine(lines[i]);
        bool exists = IsExistingFile(kinds, line.First);
        // Three kinds of line are told apart. An existing full path is added as a row. A bare name
        // with a second part, "a.txt" with "b.txt", looks up the row /d/a.txt and gives it the
        // name b.txt. A lone text that is no file becomes the new name of the row at the line's
        // own index.
        if (exists) {
            AddFileToList(line.First);
        } else {
            if (!line.Second.empty()) {
                if (std::optional<size_t> row = findByName(line.First)) {
                    // Turns the bare name into the row's full path, which is the key the
                    // hand-given name is stored under.
                    line.First = std::string(FolderWithSlash(Path(*row))) + line.First;
                    exists = IsExistingFile(kinds, line.First);
                }
            } else if (i < m_rows.size()) {
                SetCustomName(Path(i), line.First);
                // `First` is unchanged and was not an existing file: nothing more to record.
                line.Second = line.First;
            }
        }
        // Applies to files added by this line and to ones listed before. If the file does not
        // exist, the second part is dropped.
        if (!line.Second.empty() && exists) SetCustomName(line.First, std::move(line.Second));
    }
    UpdateCheckedStates(true);
    m_customNamesInUse = true;
    UpdateListViewCount();
    UpdateStatusBar();
}

void FileListModel::StartupListFile(const std::string& folder) {
    std::string base = folder;
    if (base.empty()) {
        // The overload with an error code does not throw; a failure falls back to /tmp.
        std::error_code error;
        base = std::filesystem::temp_directory_path(error).string();
        if (error || base.empty()) base = "/tmp";
    }
    if (base.back() != '/') base += '/';
    std::string path = base + "~NORVANTA01.tmp";
    // The temporary folder is shared with other users: only a plain file of our own is trusted.
    struct stat st;
    // lstat looks at a link itself, so a link fails the regular-file test even if it leads to a
    // plain file.
    if (lstat(path.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return;
    std::optional<std::vector<std::string>> lines = ReadListFile(path);
    if (lines) {
        std::vector<std::string> files;
        PathKindCache kinds;
        for (std::string& line : *lines) {
            if (line.empty() || line.front() != '/') continue;
            PathKind kind = kinds.Classify(line);
            if (kind == PathKind::File) files.push_back(std::move(line));
            // Folder lines are added while reading and the file lines imported together
            // afterwards, so folder contents come before the files.
            if (kind == PathKind::Folder) AddFile(line);
        }
        ImportFileList(files);
    }
    // Deleted even if reading failed, so the same list is not taken up again at the next start.
    // The early returns above leave the file in place.
    unlink(path.c_str());
}

std::string FileListModel::GetListViewFileListText(ColumnKind column) const {
    // These two columns are appended straight from the stored text, without building a string for
    // each row.
    if (column == ColumnKind::FilePath || column == ColumnKind::FileName) {
        std::string out;
        for (uint32_t id : m_rows) {
            std::string_view path = m_entries[id].View();
            out += column == ColumnKind::FilePath ? path : FileNameOf(path);
            out += '\n';
        }
        return out;
    }
    return GetListViewFileListText([&](size_t row) { return CellText(row, column); });
}

std::string FileListModel::GetListViewFileListText(const RowTextFunction& cellText) const {
    std::string out;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        out += cellText(row);
        // Every row ends in a newline, the last one too; an empty list gives an empty text.
        out += '\n';
    }
    return out;
}

Result<> FileListModel::ExportFileListToTxt(const std::string& filePath) const {
    // Writes the shown rows only; paths hidden by the filter are not exported.
    return WriteTextFile(filePath, GetListViewFileListText(ColumnKind::FilePath));
}

// ---- Cells -------------------------------------------------------------------------------------

std::string FileListModel::CellText(size_t row, ColumnKind column) const {
    if (row >= m_rows.size()) return {};
    std::string_view path = Path(row);
    switch (column) {
    case ColumnKind::RowNumber:
        return RowNumberText(row);
    case ColumnKind::Icon:
    case ColumnKind::NewFileName:
        return {};
    case ColumnKind::FileName:
        return std::string(FileNameOf(path));
    case ColumnKind::Status:
        return std::string(Status(row));
    case ColumnKind::Extension:
        return std::string(ExtensionOf(path));
    case ColumnKind::Size:
        return FileSizeText(std::string(path));
    case ColumnKind::FilePath:
        return std::string(path);
    case ColumnKind::CreateTime:
        return FileTimeText(std::string(path), true);
    case ColumnKind::ModifyTime:
        return FileTimeText(std::string(path), false);
    case ColumnKind::Directory:
        return std::string(FolderOf(path));
    case ColumnKind::DateTaken:
    case ColumnKind::Camera:
    case ColumnKind::Artist:
    case ColumnKind::Album:
    case ColumnKind::Track:
    case ColumnKind::Duration:
    case ColumnKind::VideoDate:
    case ColumnKind::Resolution:
        // The optional is read unchecked, which holds as long as each column in this group also
        // has a case in MetadataFieldOfColumn. Extend both switches together.
        return MetadataFieldText(*MetadataFieldOfColumn(column), *CachedMediaMetadata(std::string(path)));
    }
    return {};
}

std::optional<std::string> FileListModel::KnownCellText(size_t row, ColumnKind column) const {
    const std::optional<MetadataField> field = MetadataFieldOfColumn(column);
    // Only metadata columns can be unknown. Others, and rows past the end, get the plain CellText
    // answer.
    if (!field || row >= RowCount()) return CellText(row, column);
    const std::shared_ptr<const MediaMetadata> known = KnownMediaMetadata(std::string(Path(row)));
    // nullopt means that no metadata is known yet, which a caller can tell from an empty field.
    if (!known) return std::nullopt;
    return MetadataFieldText(*field, *known);
}

std::optional<MetadataField> MetadataFieldOfColumn(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::DateTaken:
        return MetadataField::DateTaken;
    case ColumnKind::Camera:
        return MetadataField::Camera;
    case ColumnKind::Artist:
        return MetadataField::Artist;
    case ColumnKind::Album:
        return MetadataField::Album;
    case ColumnKind::Track:
        return MetadataField::Track;
    case ColumnKind::Duration:
        return MetadataField::Duration;
    case ColumnKind::VideoDate:
        return MetadataField::VideoDate;
    case ColumnKind::Resolution:
        return MetadataField::Resolution;
    default:
        return std::nullopt;
    }
}

std::string FileListModel::RowNumberText(size_t row) const {
    // With three rows the numbers run 3, 2, 1 when m_sortAscending is set and 1, 2, 3 otherwise.
    // The row must be inside the list, or the subtraction wraps; CellText checks that first.
    return std::to_string(m_sortAscending ? m_rows.size() - row : row + 1);
}

} // namespace norvanta
