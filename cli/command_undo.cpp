/*
 * Turns back the run recorded in a journal: the bytes are read, decoded into pairs, undone, and
 * the pairs are written back to the same path. The steps must keep this order, since both the
 * journal and the row output use the pairs as the undo leaves them. The exit status follows the
 * undo's count of failed rows.
 */
#include "base/atomic_file.h"
#include "cli/commands.h"
#include "cli/journal.h"
#include "cli/row_output.h"
#include "platform/file_system.h"
#include "rename/undo.h"

#include <iostream>

namespace norvanta {
int RunUndo(CliState& state) {
    const std::string journal = state.Journal.empty() ? DefaultJournalPath() : state.Journal;
    std::string bytes;
    if (!ReadWholeFile(journal, bytes)) throw UsageError{"cannot read the journal " + journal};
    std::optional<std::vector<RenamedPair>> pairs = DecodeJournal(bytes);
    if (!pairs) throw UsageError{"not a journal of norvanta-cli: " + journal};
    const UndoResult result = UndoRenamedList(*pairs, state.Text);
    // A failed write is reported but does not change the exit status.
    if (auto error = WriteJournal(journal, *pairs)) std::cerr << "norvanta-cli: " << *error << '\n';
    if (state.Output.Json || state.Output.Null) {
        // The record is turned around now: each pair's new path is where the file went back to.
        RowWriter writer(state.Output, false);
        for (const RenamedPair& pair : *pairs) {
            const bool moved = pair.OldPath != pair.NewPath;
            // The outcome is judged from the disk. For a file once renamed from a.txt to b.txt the
            // pair now reads b.txt to a.txt, and it counts as back when a.txt exists and b.txt
            // does not.
            const bool back = moved && PathExists(pair.NewPath) && !PathExists(pair.OldPath);
            writer.Write({.Status = {},
                          .OldPath = pair.OldPath,
                          .NewText = pair.NewPath,
                          .NewPath = pair.NewPath,
                          .Outcome = !moved ? "unchanged"
                                     : back ? "renamed"
                                            : "failed",
                          .Reason = {}});
        }
        writer.WriteSummary(result.Message);
    } else if (!state.Output.Quiet) {
        std::cout << result.Message << '\n';
    }
    return result.Failed == 0 ? 0 : 1;
}

} // namespace norvanta
