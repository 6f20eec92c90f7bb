#include "cli/list_setup.h"

#include "base/path_text.h"
#include "filelist/list_text.h"
#include "filelist/row_names.h"
#include "rules/counter_groups.h"
#include "rules/new_name.h"
#include "rules/option_check.h"
#include "textmode/text_mode.h"

#include <sys/stat.h>

namespace norvanta {
namespace {

// The list filter takes one expression; an exclusion becomes a negative look-ahead over the
// whole name, so both go through the same filter as the window's.
std::string FilterPattern(const ListSelection& selection) {
    if (selection.Exclude.empty()) return selection.Filter;
    std::string pattern = "^";
    if (!selection.Filter.empty()) pattern += "(?=.*(?:" + selection.Filter + "))";
    pattern += "(?!.*(?:" + selection.Exclude + "))";
    return pattern;
}

ColumnKind SortColumn(SortKey key) {
    switch (key) {
    case SortKey::Name:
        return ColumnKind::FileName;
    case SortKey::Size:
        return ColumnKind::Size;
    case SortKey::ModifyTime:
        return ColumnKind::ModifyTime;
    case SortKey::DateTaken:
        return ColumnKind::DateTaken;
    case SortKey::Artist:
        return ColumnKind::Artist;
    case SortKey::Album:
        return ColumnKind::Album;
    case SortKey::Track:
        return ColumnKind::Track;
    case SortKey::VideoDate:
        return ColumnKind::VideoDate;
    case SortKey::Duration:
        return ColumnKind::Duration;
    case SortKey::Resolution:
        return ColumnKind::Resolution;
    case SortKey::Extension:
        return ColumnKind::Extension;
    }
    return ColumnKind::FileName;
}

} // namespace

void FillFileList(FileListModel& list, const CliState& state, FolderListings* keep) {
    // A rule that cannot work stops the run before anything is listed or renamed.
    if (Result<void> checked = CheckRenameOptions(state.Options, state.Text); !checked)
        throw UsageError{checked.error().Message};
    if (state.Paths.empty() && state.Names.empty()) throw UsageError{"no PATH given; see --help"};
    list.SetFolderScanOptions({state.Options.IncludeSubDir, state.Options.DirRename});
    const std::string cwd = WorkingFolder();
    std::vector<std::string> absolute;
    for (const std::string& path : state.Paths) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) throw UsageError{"no such file or folder: " + path};
        absolute.push_back(ResolvedPath(path, cwd));
    }
    for (const std::string& path : absolute)
        list.AddFile(path, keep);
    if (!state.Names.empty()) {
        Result<std::vector<std::string>> lines = ReadNameList(state.Names);
        if (!lines) throw UsageError{lines.error().Message};
        list.ImportFileList(*lines);
        list.UpdateCheckedStates(true);
    }
    const std::string pattern = FilterPattern(state.Selection);
    if (!pattern.empty()) list.ApplyFilter(pattern, state.Options.IgnoreExt);
    if (state.Selection.Sort) list.SortRows(SortColumn(*state.Selection.Sort), !state.Selection.Reverse);
    // As the window takes a profile's lines: line i for row i, through the text mode.
    if (state.UseProfileLines && !state.ProfileLines.empty()) {
        TextModeEditor editor(
            list, [&state] { return state.Options; }, CliNameContext());
        editor.ApplyNameEdits(state.ProfileLines);
    }
}

const NameContext& CliNameContext() {
    // One command is one state of the options and the list: its random names are drawn once.
    static const NameContext context = [] {
        NameContext made;
        made.RandomText = StableRandomNames(NewRandomSeed());
        return made;
    }();
    return context;
}

NewNameFunction NewNamesFor(const FileListModel& list, const RenameOptions& options) {
    return ListNewNames(list, options, CliNameContext());
}

NewNameFunction NewNamesFor(const std::vector<RenameRow>& rows, const RenameOptions& options) {
    return ComputedNewNames(options, CliNameContext(), [&rows](size_t row) { return rows[row].Path; });
}

} // namespace norvanta
