// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// CliState: everything a norvanta-cli command line sets.

#include "base/text_lookup.h"
#include "config/language.h"
#include "rules/rename_options.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvanta {

// A command line that cannot be carried out: the message is printed and the exit status is 2.
struct UsageError {
    std::string Message;
};

// The column the rows are sorted by before the new names are computed.
enum class SortKey {
    Name,
    Size,
    ModifyTime,
    Extension,
    DateTaken,
    Artist,
    Album,
    Track,
    VideoDate,
    Duration,
    Resolution
};

// Which listed files become rows, and in which order.
struct ListSelection {
    std::string Filter;             // regular expression on the file name (the window's list filter)
    std::string Exclude;            // regular expression on the file name; matching rows are left out
    std::vector<std::string> Globs; // shell patterns on the whole file name; a row matches one
    std::optional<SortKey> Sort;
    bool Reverse = false;
    // What a folder scan leaves out: hidden entries unless --hidden, version control folders,
    // --exclude-dir, --max-depth.
    bool Hidden = false;
    std::vector<std::string> ExcludeDirs;
    int MaxDepth = 0;
};

// Where paths beside those of the command line come from: "-" reads standard input, a path a
// line; --from0 reads it NUL-separated (what find -print0 writes).
enum class StdinPaths { None, Lines, Nul };

// How rows are written to standard output.
struct OutputFormat {
    bool Json = false;        // one JSON object per line
    bool Null = false;        // fields ended by NUL instead of tab and line break
    bool Quiet = false;       // no row lines and no summary
    bool Verbose = false;     // a line per file moved: old path, arrow, new path
    bool OnlyChanged = false; // preview: only the rows whose name changes
};

// Everything one command line asks for, built up as its options are applied in order.
struct CliState {
    std::string Command;
    RenameOptions Options = DefaultRenameOptions();
    ListSelection Selection;
    OutputFormat Output;
    std::vector<std::string> Paths;
    StdinPaths FromStdin = StdinPaths::None;
    std::string Names;
    // The text-mode lines (Memo1) of the last profile given, and whether --profile-names asks
    // for them to become the rows' hand-given names.
    std::string ProfileLines;
    bool UseProfileLines = false;
    std::string LanguageName;
    std::string Log;
    std::string Journal;
    std::string RecoverChoice; // recover: "", "finish" or "rollback"
    bool WindowSettings = false;
    // rename: refuse to start when any row would fail.
    bool AllOrNothing = false;
    // rename -n: show the plan instead (the dry run of perl's rename).
    bool DryRun = false;
    // --windows-safe: every new name fit for Windows, wherever the files live.
    bool WindowsSafeNames = false;

    TextLookup Text = BuiltInText;
    // The exit status when the command line was carried out without a command (1 after
    // --check-language found a problem).
    int ExitStatus = 0;

    // Whether --find / --replace already began their lists on this command line: the first one
    // replaces the list a profile brought, later ones add lines.
    bool FindStarted = false;
    bool ReplaceStarted = false;

    // Set by the program, which exits after the command: what a command built for its output is
    // left there for the system to take back at exit, since freeing a million rows one by one
    // takes longer than the system's whole exit. Without it, the command frees as usual.
    std::vector<std::shared_ptr<void>>* LeftAtExit = nullptr;
    template <class T> void LeaveAtExit(T&& value) {
        if (LeftAtExit) LeftAtExit->push_back(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
    }
};

} // namespace norvanta
