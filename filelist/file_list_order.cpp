// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"

#include "base/path_text.h"
#include "filelist/file_list_store.h"
#include "filelist/list_cells.h"
#include "filelist/natural_compare.h"
#include "filetime/file_times.h"
#include "metadata/media_metadata.h"
#include "rules/regex.h"

#include <algorithm>
#include <numeric>

// Changes which rows the list shows and in what order. A filter picks ids out of m_all, first by a
// regular expression on the name and then by the extension boxes, while sorts and moves permute
// the ids in m_rows. The path texts stay where they are in the entries, so string views into them
// hold throughout. Sorts and moves call Unshare before they write m_rows, so that m_all keeps its
// own order, and each change of the rows raises m_revision. Block moves return the new row numbers
// of the moved rows.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace norvanta {
namespace {

// A compiled filter expression; empty when the text does not compile.
class FilterRegex {
public:
    explicit FilterRegex(const std::string& pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // The UTF flags let a name with invalid UTF-8 bytes be searched instead of failing with an
        // error, and DOTALL lets a dot match a newline, which a Linux file name may hold.
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL, &error, &offset, nullptr);
        if (m_code == nullptr) return;
        // JIT is only a speed-up; matching works without it.
        pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
        // One match block is made per expression and reused for each name, so one object must not
        // search from two threads at once.
        m_match = pcre2_match_data_create_from_pattern(m_code, nullptr);
    }
    ~FilterRegex() {
        if (m_match) pcre2_match_data_free(m_match);
        if (m_code) pcre2_code_free(m_code);
    }
    // The object owns two raw PCRE2 pointers; a copy would free them a second time.
    FilterRegex(const FilterRegex&) = delete;
    FilterRegex& operator=(const FilterRegex&) = delete;

    // Must be true before Finds is called, since Finds passes both pointers on unchecked.
    bool Valid() const { return m_code != nullptr && m_match != nullptr; }
    // A matching error (a pattern that gives up on the name included) counts as no match.
    bool Finds(std::string_view subject) const {
        // The length is passed along because the views point into packed path text with no
        // terminating zero. PCRE2 reports no match and errors alike as negative numbers.
        return pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                           m_match, RegexLimits()) >= 0;
    }

private:
    pcre2_code* m_code = nullptr;
    pcre2_match_data* m_match = nullptr;
};

// Compares exact bytes, so callers lower both sides first. A linear search is enough for the
// handful of extensions kept here.
bool Holds(const std::vector<std::string>& set, std::string_view text) {
    return std::find(set.begin(), set.end(), text) != set.end();
}

} // namespace

// ---- Filter ------------------------------------------------------------------------------------

void FileListModel::SetExtensionBoxChecked(size_t box, bool checked) {
    // Only records the mark; the rows change when ApplyFilter next reads the boxes. A box number
    // past the end is ignored.
    if (box < m_extensionBoxes.size()) m_extensionBoxes[box].Checked = checked;
}

// Rebuilds the boxes from the rows shown now, not from m_all, in the order the extensions first
// appear. Earlier check marks are lost.
void FileListModel::AddFilter() {
    std::vector<std::string> found;
    // Nine distinct extensions already decide the boxes: the first nine and "other...".
    std::string lower;
    // Rows mostly come in runs of one extension: a run is looked at once. A path that ends with
    // the last extension seen (a dot, then neither dot nor slash), not right after a slash, has it.
    std::string_view last;
    for (uint32_t id : m_rows) {
        const std::string_view path = m_entries[id].View();
        if (!last.empty() && path.size() > last.size() && path.ends_with(last) &&
            path[path.size() - last.size() - 1] != '/')
            continue;
        std::string_view ext = ExtensionOf(path);
        if (ext.empty()) continue;
        // Keeps the letter case found in the path, so a change from ".JPG" to ".jpg" ends the run;
        // the lowered copy below still finds it as already known.
        last = ext;
        lower.assign(ext);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (!Holds(found, lower)) {
            found.push_back(lower);
            if (found.size() == 9) break;
        }
    }
    m_extensionBoxes.clear();
    // New boxes start checked, so applying the filter right afterwards leaves no extension out.
    for (std::string& ext : found)
        m_extensionBoxes.push_back({std::move(ext), true});
    if (m_extensionBoxes.size() > 8) m_extensionBoxes.push_back({std::string(kOtherExtensionsCaption), true});
    if (m_listener) m_listener->ExtensionBoxesChanged();
}

// Starts from m_all each time, so a new filter replaces the previous one instead of narrowing it.
// The result is in the order of m_all, which drops a sort or move made on the rows before.
void FileListModel::ApplyFilter(const std::string& pattern, bool ignoreExt) {
    // Must come before m_all is read: while m_allShared is set, m_all is kept empty and m_rows
    // stands for both lists.
    Unshare();
    const IdVector& all = m_all;
    IdVector texts;
    if (pattern.empty()) {
        texts = all;
    } else {
        FilterRegex regex(pattern);
        // An expression that does not compile leaves `texts` empty, so no row is shown.
        if (regex.Valid()) {
            for (uint32_t id : all) {
                std::string_view path = m_entries[id].View();
                if (regex.Finds(ignoreExt ? NameWithoutExtension(path) : FileNameOf(path)))
                    texts.push_back(id);
            }
        }
    }

    std::vector<std::string> excluded;
    std::vector<std::string> included;
    if (!m_extensionBoxes.empty()) {
        // The last box picks the mode. Checked, the unchecked boxes are taken away; unchecked,
        // only checked boxes are kept. With ".jpg" on, ".png" off and "other..." on, `excluded` is
        // {".png"} and a ".gif" stays; with "other..." off, `included` is {".jpg"} and the ".gif"
        // goes. The last caption itself never enters either list.
        bool exclusion = m_extensionBoxes.back().Checked;
        for (const ExtensionBox& box : m_extensionBoxes) {
            if (exclusion && !box.Checked) excluded.push_back(AsciiLower(box.Caption));
            if (!exclusion && box.Checked) included.push_back(AsciiLower(box.Caption));
        }
    }
    IdVector byExtension;
    // With all boxes checked, or none, both lists are empty and extensions play no part.
    if (!excluded.empty() || !included.empty()) {
        for (uint32_t id : texts) {
            std::string ext = AsciiLower(ExtensionOf(m_entries[id].View()));
            if ((!excluded.empty() && !Holds(excluded, ext)) || (!included.empty() && Holds(included, ext))) {
                byExtension.push_back(id);
            }
        }
    }
    IdVector& shown = byExtension.empty() ? texts : byExtension;

    // Clear the old rows before marking the new ones: an id in both lists would otherwise lose its
    // mark. Both loops must also run before m_rows is overwritten.
    for (uint32_t id : m_rows)
        m_entries[id].Flags &= ~kInList;
    for (uint32_t id : shown)
        m_entries[id].Flags |= kInList;
    m_rows = std::move(shown);
    ++m_revision;
    // The rows were taken from m_all in its own order, so equal counts mean equal lists.
    if (m_rows.size() == m_all.size()) {
        // Every path passed: the lists are equal again.
        for (uint32_t id : m_all)
            m_entries[id].Flags &= ~kInAll;
        m_all.clear();
        m_all.shrink_to_fit();
        m_allShared = true;
    }
    UpdateCheckedStates(true);
    UpdateListViewCount();
    if (m_listener) m_listener->StatusBarFilteredCount(m_rows.size());
}

// ---- Sort --------------------------------------------------------------------------------------

namespace {

// A picture without a date taken is named by its modification date (<pdate>), so it sorts by it
// too, in the column's own form.
std::string PictureDateStandIn(const std::string& path) {
    if (CachedMediaMetadata(path)->Kind != MediaKind::Picture) return {};
    const std::optional<FileTimes> times = ReadFileTimes(path);
    if (!times) return {};
    const DateTimeFields f = DecodeDateTime(times->Modified);
    MediaMetadata dated;
    dated.Taken = CivilDateTime{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second};
    return MetadataFieldText(MetadataField::DateTaken, dated);
}

} // namespace

// Columns 0 and 1, row numbers and icons can't be sorted by: the call returns false and changes
// nothing. Sorting by the current column again flips the direction; another column starts
// ascending.
bool FileListModel::SortByColumn(int column, ColumnKind kind, const RowTextFunction& newName) {
    if (column <= 1 || kind == ColumnKind::RowNumber || kind == ColumnKind::Icon) return false;
    int previous = m_sortColumn;
    if (column == m_sortColumn) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    if (m_listener) m_listener->SortIndicatorChanged(previous, column, m_sortAscending);
    SortRows(kind, m_sortAscending, newName);
    Repaint();
    if (m_listener) m_listener->TextModeRefresh();
    return true;
}

// Builds one key per row, sorts pairs of key and id, then writes the ids back, so no key is worked
// out again during comparisons.
void FileListModel::SortRows(ColumnKind kind, bool ascending, const RowTextFunction& newName) {
    Unshare();
    size_t n = m_rows.size();
    // Sizes and times sort by their values, each read with one stat: their texts ("1.5 MB",
    // "900 KB") do not sort as the values do.
    if (kind == ColumnKind::Size || kind == ColumnKind::ModifyTime || kind == ColumnKind::CreateTime) {
        std::vector<std::pair<double, uint32_t>> valued(n);
        for (size_t row = 0; row < n; ++row) {
            const std::string path(m_entries[m_rows[row]].View());
            // Stays 0 when the times can't be read, which puts such rows together with other zero
            // values.
            double value = 0;
            if (kind == ColumnKind::Size) {
                value = static_cast<double>(FileSize(path));
            } else if (const std::optional<FileTimes> times = ReadFileTimes(path)) {
                value = kind == ColumnKind::ModifyTime ? times->Modified : times->Created;
            }
            valued[row] = {value, m_rows[row]};
        }
        // Descending has its own comparison rather than a reversed ascending result, which would
        // also reverse rows with equal values.
        if (ascending)
            std::stable_sort(valued.begin(), valued.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::stable_sort(valued.begin(), valued.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t row = 0; row < n; ++row)
            m_rows[row] = valued[row].second;
        ++m_revision;
        return;
    }
    // Owns the texts that the views in `keyed` point to, so it must be filled first and then left
    // unchanged until the sort is over.
    std::vector<std::string> computed;
    std::vector<std::pair<std::string_view, uint32_t>> keyed(n);
    // These keys are slices of the stored path and need no text of their own.
    bool byView = kind == ColumnKind::FileName || kind == ColumnKind::FilePath ||
                  kind == ColumnKind::Extension || kind == ColumnKind::Directory;
    if (!byView) {
        computed.resize(n);
        // newName and CellText take current row numbers, so all texts are made before m_rows is
        // rewritten.
        for (size_t row = 0; row < n; ++row) {
            if (kind == ColumnKind::NewFileName) {
                // Without a function all keys stay empty, and the stable sort leaves the order as
                // it was.
                if (newName) computed[row] = newName(row);
            } else {
                computed[row] = CellText(row, kind);
                if (kind == ColumnKind::DateTaken && computed[row].empty())
                    computed[row] = PictureDateStandIn(std::string(m_entries[m_rows[row]].View()));
            }
        }
    }
    for (size_t row = 0; row < n; ++row) {
        std::string_view path = m_entries[m_rows[row]].View();
        std::string_view key;
        switch (kind) {
        case ColumnKind::FileName:
            key = FileNameOf(path);
            break;
        case ColumnKind::FilePath:
            key = path;
            break;
        case ColumnKind::Extension:
            key = ExtensionOf(path);
            break;
        case ColumnKind::Directory:
            key = FolderOf(path);
            break;
        // Reached just for kinds outside `byView`, so `computed` has an element for each row here.
        default:
            key = computed[row];
            break;
        }
        keyed[row] = {key, m_rows[row]};
    }
    // Stable, so rows with equal keys keep their order and a sort can be reproduced.
    if (ascending) {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return NaturalCompare(a.first, b.first) < 0; });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return NaturalCompare(a.first, b.first) > 0; });
    }
    for (size_t row = 0; row < n; ++row)
        m_rows[row] = keyed[row].second;
    ++m_revision;
}

// ---- Reorder -----------------------------------------------------------------------------------

namespace {

// Splits the rows into the picked ones and the others, each in row order.
void Partition(const IdVector& rows, const std::vector<size_t>& picked, std::vector<uint32_t>& chosen,
               std::vector<uint32_t>& others) {
    chosen.clear();
    others.clear();
    chosen.reserve(picked.size());
    others.reserve(rows.size() - picked.size());
    size_t k = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (k < picked.size() && picked[k] == row) {
            chosen.push_back(rows[row]);
            ++k;
        } else {
            others.push_back(rows[row]);
        }
    }
}

// Consecutive row numbers for the selection after a move: Range(2, 3) is {2, 3, 4}.
std::vector<size_t> Range(size_t first, size_t count) {
    std::vector<size_t> out(count);
    std::iota(out.begin(), out.end(), first);
    return out;
}

} // namespace

// A B C D with rows 1 and 3 picked becomes B D A C, and {0, 1} is returned. An empty selection
// returns before anything changes.
std::vector<size_t> FileListModel::SetTop(const std::vector<size_t>& selectedRows) {
    std::vector<size_t> picked = NormalizedSelection(selectedRows);
    if (picked.empty()) return {};
    Unshare();
    std::vector<uint32_t> chosen, others;
    Partition(m_rows, picked, chosen, others);
    ++m_revision;
    // Overwriting m_rows in place loses nothing, as `chosen` and `others` hold copies of all its
    // ids.
    std::copy(chosen.begin(), chosen.end(), m_rows.begin());
    std::copy(others.begin(), others.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(chosen.size()));
    Repaint();
    return Range(0, chosen.size());
}

// The mirror of SetTop: A B C D with rows 1 and 3 picked becomes A C B D, and {2, 3} is returned.
std::vector<size_t> FileListModel::SetBottom(const std::vector<size_t>& selectedRows) {
    std::vector<size_t> picked = NormalizedSelection(selectedRows);
    if (picked.empty()) return {};
    Unshare();
    std::vector<uint32_t> chosen, others;
    Partition(m_rows, picked, chosen, others);
    ++m_revision;
    std::copy(others.begin(), others.end(), m_rows.begin());
    std::copy(chosen.begin(), chosen.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(others.size()));
    Repaint();
    return Range(others.size(), chosen.size());
}

// The picked rows gather into one block that starts one row above the first of them.
std::vector<size_t> FileListModel::MoveUpItems(const std::vector<size_t>& selectedRows) {
    std::vector<size_t> picked = NormalizedSelection(selectedRows);
    // A selection that includes row 0 stays put, gaps and all; this also keeps the subtraction
    // below from wrapping.
    if (picked.empty() || picked.front() == 0) return picked;
    Unshare();
    // A B C D E with rows 2 and 4 picked: the block starts at 1 and the result is A C E B D, with
    // {1, 2} returned.
    size_t start = picked.front() - 1;
    std::vector<uint32_t> chosen, others;
    Partition(m_rows, picked, chosen, others);
    ++m_revision;
    // Rows before `start` are not picked, so they lead `others` unchanged.
    auto out = m_rows.begin() + static_cast<std::ptrdiff_t>(start);
    out = std::copy(chosen.begin(), chosen.end(), out);
    std::copy(others.begin() + static_cast<std::ptrdiff_t>(start), others.end(), out);
    Repaint();
    return Range(start, chosen.size());
}

// The picked rows gather into one block that ends at (first picked row + number picked).
std::vector<size_t> FileListModel::MoveDownItems(const std::vector<size_t>& selectedRows) {
    std::vector<size_t> picked = NormalizedSelection(selectedRows);
    if (picked.empty()) return {};
    size_t end = picked.front() + picked.size();
    // A block without room below stays put. The check also guarantees that `others` has at least
    // `start` ids for the copies below.
    if (end >= m_rows.size()) return picked;
    Unshare();
    std::vector<uint32_t> chosen, others;
    Partition(m_rows, picked, chosen, others);
    ++m_revision;
    // This equals the first picked row plus one. A B C D E with rows 1 and 3 picked: end is 3,
    // start is 2, and the result is A C B D E.
    size_t start = end + 1 - chosen.size();
    auto out = std::copy(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(start), m_rows.begin());
    out = std::copy(chosen.begin(), chosen.end(), out);
    std::copy(others.begin() + static_cast<std::ptrdiff_t>(start), others.end(), out);
    Repaint();
    return Range(start, chosen.size());
}

std::vector<size_t> FileListModel::Reorder(RowMove move, const std::vector<size_t>& selectedRows) {
    switch (move) {
    case RowMove::ToTop:
        return SetTop(selectedRows);
    case RowMove::Up:
        return MoveUpItems(selectedRows);
    case RowMove::Down:
        return MoveDownItems(selectedRows);
    case RowMove::ToBottom:
        return SetBottom(selectedRows);
    }
    return NormalizedSelection(selectedRows);
}

// The row lands exactly at `to`, and the rows between shift by one towards the gap. In A B C D,
// moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C. It doesn't repaint; DropDraggedRow
// does that after the call.
void FileListModel::MoveRow(size_t from, size_t to) {
    if (from >= m_rows.size() || to >= m_rows.size() || from == to) return;
    Unshare();
    auto first = m_rows.begin();
    ++m_revision;
    if (from < to) {
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    } else {
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    }
}

// -1 stands for no drag, so a start without a valid row or a selection also cancels an earlier
// one.
void FileListModel::StartRowDrag(std::optional<size_t> row, bool anySelected) {
    m_dragRow = (!m_rows.empty() && anySelected && row && *row < m_rows.size()) ? static_cast<int>(*row) : -1;
}

std::optional<size_t> FileListModel::DropDraggedRow(std::optional<size_t> targetRow) {
    int source = m_dragRow;
    // Cleared before the checks, so a refused drop ends the drag as well.
    m_dragRow = -1;
    if (source < 0 || !targetRow || *targetRow >= m_rows.size() ||
        *targetRow == static_cast<size_t>(source)) {
        return std::nullopt;
    }
    MoveRow(static_cast<size_t>(source), *targetRow);
    Repaint();
    return targetRow;
}

} // namespace norvanta
