// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The work the rename benchmarks time: N files of one folder renamed to "new_" + name, by the
// executor and by the floor (a bare loop of one stat of source and target and a no-replace
// rename per file); and N/2 pairs of files swapping names, by the executor and by one exchange
// per pair. Header-only so both the benchmark program and the command-line driver use it.

#include "journal/run_history.h"
#include "rename/rename_executor.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace norvanta::bench {

inline constexpr const char* kPrefix = "new_";

// Creates files "f0000000.dat" ... in an existing folder; false on failure.
inline bool MakeFiles(const std::string& folder, size_t count) {
    char name[32];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "/f%07zu.dat", i);
        int fd = open((folder + name).c_str(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        close(fd);
    }
    return true;
}

// The names in a folder, in the order the file system lists them.
inline std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The floor: what any renamer has to do at least. Returns the number of files renamed.
inline size_t FloorRename(const std::string& folder, const std::vector<std::string>& names) {
    size_t renamed = 0;
    std::string from = folder + "/";
    std::string to = folder + "/" + kPrefix;
    const size_t fromBase = from.size();
    const size_t toBase = to.size();
    struct stat st;
    for (const std::string& name : names) {
        from.resize(fromBase);
        from += name;
        to.resize(toBase);
        to += name;
        if (lstat(from.c_str(), &st) != 0) continue;
        if (lstat(to.c_str(), &st) == 0) continue;
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) ++renamed;
    }
    return renamed;
}

// The same change through the executor as the programs make it, every row checked, clash
// resolution on: planned and written ahead to a journal in `journalFolder` first.
inline size_t ExecutorRename(const std::string& folder, const std::vector<std::string>& names,
                             const std::string& journalFolder) {
    std::vector<RenameRow> rows(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        rows[i].Path = folder + "/" + names[i];
    const size_t folderLength = folder.size() + 1;
    Result<RunJournal> journal =
        StartRunJournal(journalFolder, RunKind::Rename, 0, rows.size(), folder + "/");
    if (!journal) return 0;
    RenameRunResult run = RunRename(
        rows, [&](size_t, const std::string& path, bool) { return kPrefix + path.substr(folderLength); },
        true, *journal);
    return static_cast<size_t>(run.Succeeded);
}

// The names sorted, so that names 2k and 2k + 1 are a pair of the swap benchmarks.
inline std::vector<std::string> PairedNames(const std::string& folder) {
    std::vector<std::string> names = ListNames(folder);
    std::sort(names.begin(), names.end());
    if (names.size() % 2 != 0) names.pop_back();
    return names;
}

// The floor of a swap: one renameat2(RENAME_EXCHANGE) per pair. Returns the files swapped.
inline size_t FloorSwap(const std::string& folder, const std::vector<std::string>& names) {
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    size_t swapped = 0;
    for (size_t i = 0; i + 1 < names.size(); i += 2)
        if (renameat2(dir, names[i].c_str(), dir, names[i + 1].c_str(), RENAME_EXCHANGE) == 0) swapped += 2;
    close(dir);
    return swapped;
}

// The same swap through the executor, journalled in `journalFolder`: every file takes the name
// of the other file of its pair.
inline size_t ExecutorSwap(const std::string& folder, const std::vector<std::string>& names,
                           const std::string& journalFolder) {
    std::vector<RenameRow> rows(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        rows[i].Path = folder + "/" + names[i];
    Result<RunJournal> journal =
        StartRunJournal(journalFolder, RunKind::Rename, 0, rows.size(), folder + "/");
    if (!journal) return 0;
    RenameRunResult run = RunRename(
        rows, [&](size_t row, const std::string&, bool) { return names[row ^ 1]; }, false, *journal);
    return static_cast<size_t>(run.Succeeded);
}

// With the journal in a private folder inside the renamed one (not one of its rows).
inline size_t JournalledRename(const std::string& folder, const std::vector<std::string>& names) {
    const std::string journals = folder + "/.journals/";
    mkdir(journals.c_str(), 0700);
    return ExecutorRename(folder, names, journals);
}

} // namespace norvanta::bench
