// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RowWriter: norvanta-cli's rows as text, NUL-separated or JSON.

#include "cli/cli_state.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// One row of a command's result in every output form. In JSON every command writes the same
// object: {"old", "new", "outcome", "reason", "status"}.
struct OutputRow {
    std::string_view Status; // the status column's text; empty in a preview for a row that is fine
    std::string_view OldPath;
    std::string_view NewText; // what the human form shows: the new name or the new path
    std::string_view NewPath; // the full path the row asks for (JSON), its own for an unchanged row
    std::string_view Outcome; // one of the words of OutcomeWords()
    std::string_view Reason;  // why it fails or is numbered, in the language shown; may be empty
    bool Moved = false;       // the file moved (-v shows the row as OLD → NEW)
};

// The outcome words of the JSON rows, the same for a preview and the run it shows.
const std::vector<std::string_view>& OutcomeWords();

// One line of `history` and `recover` in JSON: {"run", "time", "kind", "rows", "folder", "state"}.
struct RunLine {
    uint64_t Id = 0;
    std::string_view Time;
    std::string_view Kind;
    uint64_t Rows = 0;
    std::string_view Folder;
    std::string_view State;
};
std::string RunLineJson(const RunLine& line);

// The JSON text of a string. Bytes that are not UTF-8 become \udcXX escapes (as Python's
// "surrogateescape" writes them), so every name survives a round trip through a JSON reader
// that keeps lone surrogates.
void AppendJsonString(std::string& out, std::string_view text);

// Writes rows to standard output in the chosen form, buffered.
class RowWriter {
public:
    // `withStatus`: the human and NUL forms start each row with its status.
    RowWriter(const OutputFormat& format, bool withStatus) : m_format(format), m_withStatus(withStatus) {}
    ~RowWriter() { Flush(); }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // With -v in the human form a row whose file moved is the line "OLD → NEW" (the JSON and NUL
    // rows already carry both paths, and a line of another shape would break them).
    void Write(const OutputRow& row);
    // A file an undo or redo moved: "OLD → NEW" with -v, a JSON or NUL row when those are asked
    // for, nothing otherwise.
    void WriteMove(std::string_view oldPath, std::string_view newPath);
    // A last line for people (the summary); standard error in the JSON and NUL forms.
    void WriteSummary(std::string_view text);
    void Flush();

private:
    const OutputFormat& m_format;
    bool m_withStatus;
    std::string m_buffer;
};

} // namespace norvanta
