// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/row_output.h"

#include "base/utf8.h"

namespace norvanta {
namespace {

// Builds command results as text, JSON or NUL-separated fields. RowWriter collects rows in
// m_buffer and sends them to standard output through Flush: past a size limit, before a summary on
// standard error, and in its destructor. String values in JSON pass through AppendJsonString,
// which uses AppendHex4 for numeric escapes. RunLineJson only returns its object, without a line
// break, and leaves the output to the caller.
void AppendHex4(std::string& out, unsigned value) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xFu];
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        size_t length = 1;
        if (utf8::Decode(text, pos, &length) == utf8::kInvalid) {
            AppendHex4(out, 0xDC00u | c);
            ++pos;
            continue;
        }
        if (length > 1) {
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20)
                AppendHex4(out, c);
            else
                out += static_cast<char>(c);
        }
        ++pos;
    }
    out += '"';
}

const std::vector<std::string_view>& OutcomeWords() {
    static const std::vector<std::string_view> words = {"rename", "numbered",      "unchanged",
                                                        "failed", "target-exists", "missing"};
    return words;
}

std::string RunLineJson(const RunLine& line) {
    std::string out = "{\"run\":" + std::to_string(line.Id) + ",\"time\":";
    AppendJsonString(out, line.Time);
    out += ",\"kind\":";
    AppendJsonString(out, line.Kind);
    out += ",\"rows\":" + std::to_string(line.Rows) + ",\"folder\":";
    AppendJsonString(out, line.Folder);
    out += ",\"state\":";
    AppendJsonString(out, line.State);
    out += "}";
    return out;
}

void RowWriter::Write(const OutputRow& row) {
    if (m_format.Quiet) return;
    // JSON and NUL output win over Verbose, and JSON wins over NUL when both are set.
    if (row.Moved && m_format.Verbose && !m_format.Json && !m_format.Null) {
        m_buffer += row.OldPath;
        m_buffer += " \u2192 ";
        m_buffer += row.NewPath;
        m_buffer += '\n';
    } else if (m_format.Json) {
        m_buffer += "{\"old\":";
        AppendJsonString(m_buffer, row.OldPath);
        m_buffer += ",\"new\":";
        AppendJsonString(m_buffer, row.NewPath);
        m_buffer += ",\"outcome\":";
        AppendJsonString(m_buffer, row.Outcome);
        m_buffer += ",\"reason\":";
        AppendJsonString(m_buffer, row.Reason);
        m_buffer += ",\"status\":";
        AppendJsonString(m_buffer, row.Status);
        m_buffer += "}\n";
    } else {
        // In the NUL form fields and rows end alike, so a reader must count fields: three per row
        // with a status, otherwise two.
        const char separator = m_format.Null ? '\0' : '\t';
        const char end = m_format.Null ? '\0' : '\n';
        if (m_withStatus) {
            m_buffer += row.Status;
            m_buffer += separator;
        }
        m_buffer += row.OldPath;
        m_buffer += separator;
        m_buffer += row.NewText;
        m_buffer += end;
    }
    // Past 1048576 bytes the rows go out, so a long list does not pile up in memory.
    if (m_buffer.size() > (1u << 20)) Flush();
}

// NewText gets the full path too, so the NUL form carries it. Quiet is left to Write, which drops
// the row.
void RowWriter::WriteMove(std::string_view oldPath, std::string_view newPath) {
    if (!m_format.Verbose && !m_format.Json && !m_format.Null) return;
    Write({.Status = {},
           .OldPath = oldPath,
           .NewText = newPath,
           .NewPath = newPath,
           .Outcome = "rename",
           .Reason = {},
           .Moved = true});
}

void RowWriter::WriteSummary(std::string_view text) {
    if (m_format.Quiet) return;
    if (m_format.Json || m_format.Null) {
        // Hands over the buffered rows before the summary goes to the other stream.
        Flush();
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        return;
    }
    m_buffer += text;
    m_buffer += '\n';
}

void RowWriter::Flush() {
    // fwrite takes a length, so the zero bytes of the NUL form do not cut the output short.
    if (!m_buffer.empty()) std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
    m_buffer.clear();
}

} // namespace norvanta
