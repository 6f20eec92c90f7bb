// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/list_setup.h"

#include "base/path_text.h"
#include "filelist/folder_scan.h"
#include "filelist/list_text.h"
#include "filelist/row_names.h"
#include "rules/counter_groups.h"
#include "rules/metadata_tags.h"
#include "rules/new_name.h"
#include "rules/option_check.h"
#include "textmode/text_mode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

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

void Warn(const std::string& line) {
    std::fputs(("norvanta-cli: " + line + "\n").c_str(), stderr);
}

std::string ReadStandardInput() {
    std::string text;
    // A file given as the input is read into room of its size at once.
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<size_t>(st.st_size));
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n > 0)
            text.append(buffer.data(), static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return text;
}

// An absolute path needs no work unless it holds "//", "/./" or "/../" (or ends in "/." or
// "/.."): find prints "./a" and the rows must name each file one way only.
bool IsPlainAbsolute(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    for (size_t at = path.find('/'); at != std::string_view::npos; at = path.find('/', at + 1)) {
        const std::string_view rest = path.substr(at + 1);
        if (rest.empty() || rest[0] == '/') return false;
        if (rest[0] == '.' && (rest.size() == 1 || rest[1] == '/')) return false;
        if (rest.starts_with("..") && (rest.size() == 2 || rest[2] == '/')) return false;
    }
    return true;
}

// What one folder's listing says of the names in it that a list of paths gives: which are
// folders, and which the listing could not type (asked of the system one by one). A list from
// find names mostly files of a few folders: one read of each folder answers for all of them, and
// the listing is kept for the plan, which would read it anyway.
struct ListedKinds {
    bool Listed = false;
    std::unordered_set<std::string> Folders;
    std::unordered_set<std::string> Untyped;
    FolderEntries Entries;
    // The names of the rows in this folder, in row order (views into the paths).
    std::vector<std::string_view> RowNames;
};

ListedKinds ReadListedKinds(const std::string& folder) {
    ListedKinds kinds;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return kinds;
    kinds.Entries = ReadFolderEntries(fd);
    close(fd);
    if (!kinds.Entries.Complete) return kinds;
    kinds.Listed = true;
    for (const FolderEntries::Entry& entry : kinds.Entries.Entries) {
        if (entry.Type == DT_DIR) kinds.Folders.emplace(kinds.Entries.NameOf(entry));
        if (entry.Type == DT_UNKNOWN) kinds.Untyped.emplace(kinds.Entries.NameOf(entry));
    }
    return kinds;
}

// Paths from standard input are listed as they come, one finishing step for all of them: a
// million of them are one run. A path that names nothing becomes a row as well, which the plan
// reports as missing (with its row number) rather than dropping it. A link is the entry itself,
// as find lists it.
void AddStandardInputPaths(FileListModel& list, const std::vector<std::string_view>& paths,
                           const std::string& cwd, FolderListings* keep) {
    std::deque<std::string> made; // the paths that had to be made absolute
    std::vector<std::string_view> files;
    files.reserve(paths.size());
    std::unordered_map<std::string, ListedKinds> folders;
    std::string_view lastFolder;
    ListedKinds* kinds = nullptr;
    // Each folder resolved once, as the command line's paths are: one entry has one path.
    std::unordered_map<std::string, std::string> resolved;
    for (const std::string_view given : paths) {
        std::string_view path = given;
        if (!IsPlainAbsolute(path)) path = made.emplace_back(MakeAbsolutePath(given, cwd));
        if (const size_t cut = path.rfind('/'); cut + 1 < path.size()) {
            auto [at, added] = resolved.try_emplace(std::string(path.substr(0, cut + 1)));
            if (added) {
                char* real = realpath(at->first.c_str(), nullptr);
                at->second = real != nullptr ? std::string(real) : at->first;
                std::free(real);
                if (at->second.empty() || at->second.back() != '/') at->second += '/';
            }
            if (at->second != at->first) {
                std::string whole = at->second;
                whole += path.substr(cut + 1);
                path = made.emplace_back(std::move(whole));
            }
        }
        const size_t slash = path.rfind('/');
        const std::string_view folder = path.substr(0, slash + 1);
        if (kinds == nullptr || folder != lastFolder) {
            auto [at, added] = folders.try_emplace(std::string(folder));
            if (added) at->second = ReadListedKinds(at->first);
            kinds = &at->second;
            lastFolder = at->first;
        }
        // Most folders hold no folder and no entry of unknown type: nothing to look up then.
        bool folderPath = false;
        if (!kinds->Listed || slash + 1 == path.size()) {
            folderPath = ClassifyPath(std::string(path)) == PathKind::Folder;
        } else if (!kinds->Folders.empty() || !kinds->Untyped.empty()) {
            const std::string name(path.substr(slash + 1));
            folderPath = kinds->Untyped.contains(name) ? ClassifyPath(std::string(path)) == PathKind::Folder
                                                       : kinds->Folders.contains(name);
        }
        if (!folderPath) {
            files.push_back(path);
            if (keep && kinds->Listed) kinds->RowNames.push_back(path.substr(slash + 1));
            continue;
        }
        list.AddPathsToList(files);
        files.clear();
        list.AddFile(path, keep);
    }
    list.AddPathsToList(files);
    list.FinishAdding();
    if (!keep) return;
    // The listings go to the plan, which would read the folders anyway, their entries in the
    // order of the rows (find lists a big folder in inode order, not the folder's own).
    constexpr size_t kReorderFrom = 1024;
    for (auto& [folder, read] : folders) {
        if (!read.Listed) continue;
        if (read.RowNames.size() >= kReorderFrom)
            keep->try_emplace(folder, ListingInOrder(read.Entries, read.RowNames));
        else
            keep->try_emplace(folder, std::move(read.Entries));
    }
}

// Lines of the name list whose path is not there: reported with their line number, never
// dropped in silence.
size_t ReportMissingNamePaths(const std::vector<std::string>& lines, const FileListModel& list,
                              const std::string& file) {
    std::unordered_set<std::string_view> listedNames;
    for (size_t row = 0; row < list.RowCount(); ++row)
        listedNames.insert(FileNameOf(list.Path(row)));
    PathKindCache kinds;
    size_t missing = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ImportLine line = SplitImportLine(lines[i]);
        if (line.First.empty()) continue;
        const bool absolute = line.First.front() == '/';
        // A relative text alone is a new name for the row at its place; with a tab, the file name
        // of a listed row.
        if (!absolute && (line.Second.empty() || listedNames.contains(line.First))) continue;
        if (absolute && kinds.Classify(line.First) == PathKind::File) continue;
        Warn(file + ": line " + std::to_string(i + 1) + ": no such file: " + line.First);
        ++missing;
    }
    return missing;
}

bool MatchesAnyGlob(std::string_view name, const std::vector<std::string>& globs) {
    const std::string text(name);
    for (const std::string& glob : globs)
        if (fnmatch(glob.c_str(), text.c_str(), FNM_PERIOD) == 0) return true;
    return false;
}

FolderScanOptions ScanOptionsOf(const CliState& state) {
    FolderScanOptions scan;
    scan.IncludeSubDir = state.Options.IncludeSubDir;
    scan.DirRename = state.Options.DirRename;
    // --folders -r renames the folders at every depth, each after those inside it.
    scan.FolderTree = true;
    scan.Limits.SkipHidden = !state.Selection.Hidden;
    scan.Limits.ExcludeFolders = state.Selection.ExcludeDirs;
    scan.Limits.MaxDepth = state.Selection.MaxDepth;
    return scan;
}

} // namespace

std::vector<std::string_view> SplitPathList(std::string_view text, char separator) {
    std::vector<std::string_view> paths;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(separator, pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) paths.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return paths;
}

size_t FillFileList(FileListModel& list, const CliState& state, FolderListings* keep) {
    // A rule that cannot work stops the run before anything is listed or renamed.
    if (Result<void> checked = CheckRenameOptions(state.Options, state.Text); !checked)
        throw UsageError{checked.error().Message};
    const bool fromStdin = state.FromStdin != StdinPaths::None;
    if (state.Paths.empty() && state.Names.empty() && !fromStdin) {
        // perl's rename reads NUL-separated names with -0, which here ends the output's fields.
        if (state.Output.Null)
            throw UsageError{
                "no PATH given; --from0 reads NUL-separated paths from standard input (-0 is for the "
                "output)"};
        throw UsageError{"no PATH given (\"-\" reads them from standard input); see --help"};
    }
    list.SetFolderScanOptions(ScanOptionsOf(state));
    const std::string cwd = WorkingFolder();
    std::vector<std::string> absolute;
    bool stdinPlaced = false;
    for (const std::string& path : state.Paths) {
        if (path == "-") {
            // Standard input is read once, where its first "-" stands.
            if (!stdinPlaced) absolute.push_back({});
            stdinPlaced = true;
            continue;
        }
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) throw UsageError{"no such file or folder: " + path};
        absolute.push_back(ResolvedPath(path, cwd));
    }
    if (fromStdin && !stdinPlaced) absolute.push_back({});
    for (const std::string& path : absolute) {
        if (!path.empty()) {
            list.AddFile(path, keep);
            continue;
        }
        const char separator = state.FromStdin == StdinPaths::Nul ? '\0' : '\n';
        const std::string text = ReadStandardInput();
        AddStandardInputPaths(list, SplitPathList(text, separator), cwd, keep);
    }
    size_t problems = 0;
    if (!state.Names.empty()) {
        Result<std::vector<std::string>> lines = ReadNameList(state.Names);
        if (!lines) throw UsageError{lines.error().Message};
        list.ImportFileList(*lines);
        list.UpdateCheckedStates(true);
        problems += ReportMissingNamePaths(*lines, list, state.Names);
    }
    const size_t listed = list.RowCount();
    if (!state.Selection.Globs.empty()) {
        std::vector<size_t> out;
        for (size_t row = 0; row < list.RowCount(); ++row)
            if (!MatchesAnyGlob(FileNameOf(list.Path(row)), state.Selection.Globs)) out.push_back(row);
        if (!out.empty()) list.RemoveFile(out);
    }
    const std::string pattern = FilterPattern(state.Selection);
    if (!pattern.empty()) list.ApplyFilter(pattern, state.Options.IgnoreExt);
    if (listed > 0 && list.RowCount() == 0) {
        std::string which = !state.Selection.Globs.empty() ? "--glob" : "";
        if (!pattern.empty()) which += std::string(which.empty() ? "" : ", ") + "--filter/--exclude";
        Warn("warning: " + which + " left no row of " + std::to_string(listed) +
             (pattern.empty() || !state.Options.IgnoreExt
                  ? std::string()
                  : " (--filter and --exclude match the name without its extension while --keep-ext is on; "
                    "--glob matches the whole file name)"));
    }
    if (state.Selection.Sort == SortKey::DateTaken)
        // Pictures without a date taken are named by their file's modification time: they are
        // put in order by that same date.
        list.SortRowsBy(
            [&list](size_t row) { return DateTakenSortKey(std::string(list.Path(row)), CliNameContext()); },
            !state.Selection.Reverse);
    else if (state.Selection.Sort)
        list.SortRows(SortColumn(*state.Selection.Sort), !state.Selection.Reverse);
    // As the window takes a profile's lines: line i for row i, through the text mode.
    if (state.UseProfileLines && !state.ProfileLines.empty()) {
        TextModeEditor editor(
            list, [&state] { return state.Options; }, CliNameContext());
        editor.ApplyNameEdits(state.ProfileLines);
    }
    return problems;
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

namespace {

NameContext ContextFor(bool windowsSafe) {
    NameContext context = CliNameContext();
    context.WindowsSafeNames = windowsSafe;
    return context;
}

} // namespace

NewNameFunction NewNamesFor(const FileListModel& list, const RenameOptions& options, bool windowsSafe) {
    return ListNewNames(list, options, ContextFor(windowsSafe));
}

NewNameFunction NewNamesFor(const std::vector<RenameRow>& rows, const RenameOptions& options,
                            bool windowsSafe) {
    NameContext context = ContextFor(windowsSafe);
    context.RowCount = static_cast<int64_t>(rows.size());
    return ComputedNewNames(options, std::move(context),
                            [&rows](size_t row) { return rows[row].Path.String(); });
}

} // namespace norvanta
