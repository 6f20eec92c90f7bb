// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/journal_commands.h"

#include "cli/commands.h"
#include "cli/row_output.h"

#include "config/settings_file.h"
#include "config/text_registry.h"
#include "journal/run_history.h"
#include "platform/program_location.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// Errors go to standard error, so that standard output holds nothing but rows and results.
void Complain(const std::string& line) {
    std::cerr << "norvanta-cli: " << line << '\n';
}

// A note for people: standard output, or standard error where the output is JSON or NUL rows.
void Tell(const std::string& line, const CliState& state) {
    if (state.Output.Quiet) return;
    if (state.Output.Json || state.Output.Null)
        std::cerr << line << '\n';
    else
        Print(line);
}

// A run number as typed: "12" or "#12".
uint64_t ParseId(std::string text) {
    // Zero is the answer for anything that is no number, so a typed "0" is refused by the caller
    // as well. Only one "#" is taken off: "##12" still holds a "#" and gives 0. At most 18 digits
    // are let through, which always fit in 64 bits, so stoull cannot throw for a number too large.
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoull(text);
}

// Prints the result of a replay and turns it into the exit status: 2 when the journal had an
// error, even if every file was moved, 1 when some files failed, else 0. Reasons and errors go to
// standard error, the moved pairs and the summary through the row writer.
int Report(const ReplayReport& report, const CliState& state) {
    for (const std::string& reason : report.Reasons)
        Complain(reason);
    if (report.JournalError) Complain(report.JournalError->Message);
    // A redo is no undo, whatever the two share.
    const std::string message = report.Kind == RunKind::Redo && report.Failed == 0
                                    ? state.Text(texts::kRedoSucceed.Key, texts::kRedoSucceed.Default)
                                    : UndoMessage(report.Failed, state.Text);
    RowWriter writer(state.Output, false);
    for (const RenamedPair& pair : report.Pairs)
        writer.WriteMove(pair.OldPath, pair.NewPath);
    writer.WriteSummary(message);
    writer.Flush();
    if (report.JournalError) return 2;
    return report.Failed == 0 ? 0 : 1;
}

// A line about a run: tab-separated for people, a JSON object with --json.
void PrintRun(const RunRecord& record, std::string_view state, bool json) {
    // The caller words the state, so history and recover share this one line format. For people, a
    // run 12 of 3 rows starts with "#12", and "3 rows" stands in the fourth column.
    const std::string time = RunTimeText(record.Header.Time);
    const std::string kind = RunKindText(record);
    if (json) {
        Print(RunLineJson({.Id = record.Id,
                           .Time = time,
                           .Kind = kind,
                           .Rows = record.Header.Rows,
                           .Folder = record.Header.Folder,
                           .State = state}));
        return;
    }
    Print("#" + std::to_string(record.Id) + "\t" + time + "\t" + kind + "\t" +
          std::to_string(record.Header.Rows) + " rows\t" + record.Header.Folder + "\t" + std::string(state));
}

} // namespace

HistoryPlace CliHistoryPlace(const CliState& state) {
    return HistoryPlace{state.Journal, HistorySize(SettingsFilePathOf("norvanta"))};
}

std::string RefusalText(const Error& error) {
    if (error.Code == kInterruptedRunCode)
        return error.Message + " (norvanta-cli recover --finish or --rollback)";
    return error.Message + "; nothing is renamed";
}

namespace {

int HistoryCommand(const std::string& folder, bool json) {
    // This is the overload that takes a folder and returns its entries; the one that takes a
    // CliState is the command itself and ends up here.
    std::vector<HistoryEntry> entries = RunHistory(folder);
    if (entries.empty()) {
        // With --json an empty history prints nothing, so a reader of the output meets only JSON
        // objects. Having no runs is no error.
        if (!json) Print("no runs kept");
        return 0;
    }
    for (const HistoryEntry& entry : entries)
        PrintRun(entry.Record, entry.State, json);
    return 0;
}

// Serves both undo and redo, as a redo is the turning back of an undo. It picks one history entry,
// refuses what cannot be turned back, tells the user what is about to happen and only then calls
// UndoHistoryRun. Every refusal on the way returns 2.
int UndoCommand(const std::string& folder, const std::vector<std::string>& ids, bool redo,
                const CliState& state) {
    if (ids.size() > 1) {
        Complain(std::string(redo ? "redo" : "undo") + " takes at most one run number");
        return 2;
    }
    std::vector<HistoryEntry> entries = RunHistory(folder);
    // Zero stands for no run. Without a typed number, the assignment inside the condition below
    // leaves the latest run that can be turned back here, and the branch is entered only when
    // there is none.
    uint64_t id = 0;
    if (!ids.empty()) {
        id = ParseId(ids[0]);
        if (id == 0) {
            Complain("not a run number: " + ids[0]);
            return 2;
        }
    } else if ((id = LatestRunToTurnBack(entries)) == 0) {
        Complain("no run to " + std::string(redo ? "redo" : "undo") + " in " + folder);
        return 2;
    }
    // Points into entries, which must therefore stay unchanged until the last use of entry below.
    const HistoryEntry* entry = nullptr;
    for (const HistoryEntry& e : entries)
        if (e.Record.Id == id) entry = &e;
    if (!entry) {
        Complain("no run #" + std::to_string(id) + " in " + folder);
        return 2;
    }
    // The hint about an earlier run is given only when no number was typed, as the damaged run was
    // then chosen by the program and not by the user.
    if (entry->Status == RunState::Damaged) {
        Complain("run #" + std::to_string(id) + " cannot be turned back: its journal is damaged (" +
                 entry->Record.Damage + "); nothing is renamed" +
                 (ids.empty() ? " (give the number of an earlier run to turn that one back)" : ""));
        return 2;
    }
    // True for an undo or redo that was cut short, but not for an interrupted rename. Such a
    // replay is finished instead of being turned back.
    const bool interruptedReplay =
        entry->Status == RunState::Interrupted && entry->Record.Header.Kind != RunKind::Rename;
    // Going on here would finish the undo, the opposite of the redo asked for. An interrupted redo
    // passes this check and is finished.
    if (interruptedReplay && redo && entry->Record.Header.Kind == RunKind::Undo) {
        Complain("the undo #" + std::to_string(id) +
                 " was interrupted; repeat the undo to finish it, or roll it back (norvanta-cli recover "
                 "--rollback)");
        return 2;
    }
    if (interruptedReplay) {
        Tell("finishing the interrupted " + RunKindText(entry->Record) + " #" + std::to_string(id), state);
    } else if (redo) {
        // A run is redone by turning back the undo that turned it back.
        if (entry->Record.Header.Kind == RunKind::Rename && !ids.empty()) {
            // A typed number may name the original rename, so its undo is looked up through
            // Header.Of. With "redo 5" and an undo #7 whose Of is 5, entry moves on to #7. The
            // loop does not stop at the first match: of several undos of one run, the one listed
            // last is taken.
            const HistoryEntry* undo = nullptr;
            for (const HistoryEntry& e : entries)
                if (e.Record.Header.Kind == RunKind::Undo && e.Record.Header.Of == id) undo = &e;
            if (undo) entry = undo;
        }
        // Catches a rename for which no undo was found, a redo given by number, and a latest run
        // that is not an undo.
        if (entry->Record.Header.Kind != RunKind::Undo) {
            Complain("run #" + std::to_string(entry->Record.Id) + " is not an undone run; nothing to redo");
            return 2;
        }
        Tell("redoing run #" + std::to_string(entry->Record.Header.Of) + " by turning back its undo #" +
                 std::to_string(entry->Record.Id),
             state);
    } else if (entry->Record.Header.Kind == RunKind::Undo) {
        // Nothing is refused here: undoing an undo puts the new names back, and the user is told
        // so beforehand.
        Tell("run #" + std::to_string(entry->Record.Id) + " was an undo of #" +
                 std::to_string(entry->Record.Header.Of) + ": redoing #" +
                 std::to_string(entry->Record.Header.Of),
             state);
    }
    // The id must come from entry and not from the local id, since a redo may have switched entry
    // to the undo of the run that was typed.
    Result<ReplayReport> report = UndoHistoryRun(CliHistoryPlace(state), entry->Record.Id);
    if (!report) {
        Complain(RefusalText(report.error()));
        return 2;
    }
    // Tells of an interrupted replay that was finished along the way, unless it was already
    // announced above as the thing being done.
    if (report->FinishedInterrupted && !interruptedReplay)
        Tell("finished the interrupted " + std::string(report->Kind == RunKind::Redo ? "redo" : "undo") +
                 " #" + std::to_string(report->JournalId),
             state);
    return Report(*report, state);
}

// `recover` reports interrupted runs; with a choice, it finishes them or rolls them back.
enum class RecoverChoice { Report, Finish, Rollback };

// Exits 1 while interrupted runs remain: a script that recovers knows whether it is done.
int RecoverCommand(const std::string& folder, RecoverChoice choice, const CliState& cli) {
    const bool json = cli.Output.Json;
    // Read before anything is recovered; the records are used again below to describe each
    // outcome.
    std::vector<RunRecord> runs = FindInterruptedRuns(folder);
    // Never passed over in silence, though nothing can be done with them.
    const std::vector<RunRecord> unusable = FindUnusableRuns(folder);
    for (const RunRecord& run : unusable)
        Complain("#" + std::to_string(run.Id) + ": the journal " + run.Path + " is damaged (" + run.Damage +
                 "); nothing in it can be proved, so nothing is moved by it");
    // Damaged journals alone still give 1, so a script does not take the folder for settled.
    if (runs.empty()) {
        if (!json) Print("no interrupted run");
        return unusable.empty() ? 0 : 1;
    }
    if (choice == RecoverChoice::Report) {
        for (const RunRecord& run : runs) {
            // Without a plan there are no files to inspect, so the counts below would have nothing
            // to go by.
            if (!run.Planned) {
                PrintRun(run, "interrupted before any file moved: recovering only closes it", json);
                continue;
            }
            RecoveryState state = InspectInterruptedRun(run);
            PrintRun(
                run,
                "interrupted: " + std::to_string(state.AtStart) + " files under their old names, " +
                    std::to_string(state.AtEnd) + " under their new names, " + std::to_string(state.Between) +
                    " in between, " + std::to_string(state.Missing) + " not found" +
                    (run.Damage.empty() ? ""
                                        : " (its journal is damaged after the plan: " + run.Damage + ")"),
                json);
        }
        Tell("run \"norvanta-cli recover --finish\" to complete, or \"norvanta-cli recover --rollback\" to "
             "turn back",
             cli);
        return 1;
    }
    const bool finish = choice == RecoverChoice::Finish;
    // The status only gets worse from here on: 2 for a refused recovery or a journal error is
    // never lowered to 1 by a later run with failed files.
    int status = unusable.empty() ? 0 : 1;
    for (const RecoveryOutcome& outcome : RecoverInterruptedRuns(folder, finish)) {
        const Result<ReplayReport>& report = outcome.Report;
        // One run that cannot be recovered does not keep the others from being reported.
        if (!report) {
            Complain(report.error().Message);
            status = 2;
            continue;
        }
        for (const std::string& reason : report->Reasons)
            Complain(reason);
        const std::string line = report->NeverStarted
                                     ? std::string("closed: it was interrupted before any file moved")
                                     : std::string(finish ? "finished: " : "rolled back: ") +
                                           std::to_string(report->Moved) + " files moved, " +
                                           std::to_string(report->AlreadyThere) + " already in place, " +
                                           std::to_string(report->Failed) + " failed";
        // Outcomes are matched to the earlier records by id, which supply the time, kind, rows and
        // folder of the line.
        const auto run =
            std::find_if(runs.begin(), runs.end(), [&](const RunRecord& r) { return r.Id == outcome.Id; });
        if (run != runs.end())
            PrintRun(*run, line, json);
        else
            Print("#" + std::to_string(outcome.Id) + " " + line);
        if (report->JournalError) {
            Complain(report->JournalError->Message);
            status = 2;
        } else if (report->Failed > 0 && status == 0) {
            status = 1;
        }
    }
    // Looks at the folder again, because a loop without failures does not prove that no
    // interrupted run is left. A status already above 0 needs no second look.
    if (status == 0 && !FindInterruptedRuns(folder).empty()) status = 1;
    return status;
}

// The folder of the journals for a command that reads them. An interrupted run is dealt with
// by the undo itself: it finishes an interrupted undo, and refuses while another run waits.
std::string FolderForReplay(const CliState& state) {
    // A folder that cannot be had is thrown as a UsageError, so the commands below go on only with
    // a usable path.
    Result<std::string> folder = JournalFolder(state.Journal, false);
    if (!folder) throw UsageError{folder.error().Message};
    return *folder;
}

} // namespace

// The plain arguments of the command line arrive in Paths; for undo and redo they are run numbers,
// not files.
int RunUndo(CliState& state) {
    const std::string folder = FolderForReplay(state);
    return UndoCommand(folder, state.Paths, false, state);
}

int RunRedo(CliState& state) {
    const std::string folder = FolderForReplay(state);
    return UndoCommand(folder, state.Paths, true, state);
}

int RunHistory(CliState& state) {
    Result<std::string> folder = JournalFolder(state.Journal, false);
    if (!folder) throw UsageError{folder.error().Message};
    return HistoryCommand(*folder, state.Output.Json);
}

int RunRecover(CliState& state) {
    Result<std::string> folder = JournalFolder(state.Journal, false);
    if (!folder) throw UsageError{folder.error().Message};
    // Any text other than the two choices, including none, means a mere report, so files are moved
    // only on an explicit request.
    const RecoverChoice choice = state.RecoverChoice == "finish"     ? RecoverChoice::Finish
                                 : state.RecoverChoice == "rollback" ? RecoverChoice::Rollback
                                                                     : RecoverChoice::Report;
    return RecoverCommand(*folder, choice, state);
}

} // namespace norvanta
