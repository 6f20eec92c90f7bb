#pragma once

#include "cli/cli_state.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace norvanta {

// One row of a command's result in every output form.
struct OutputRow {
    std::string_view Status; // the status column's text (human and NUL forms of rename)
    std::string_view OldPath;
    std::string_view NewText; // what the human form shows: the new name or the new path
    std::string_view NewPath; // the full new path (JSON)
    std::string_view Outcome; // a fixed English word: renamed, unchanged, failed ...
    std::string_view Reason;  // why, in the language shown; may be empty
};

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

    void Write(const OutputRow& row);
    // -v: "OLD → NEW" for a file that moved, in the human form only (the JSON and NUL rows
    // already carry both paths, and a line of another shape would break them).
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
