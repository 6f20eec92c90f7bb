// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_lines.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

namespace norvanta::test {
namespace {

// Reads one JSON string at `pos` (at its opening quote); lone \udcXX escapes give back the byte
// XX, as Python's "surrogateescape" does. Fails the test on anything malformed.
std::string ReadJsonString(const std::string& text, size_t& pos) {
    std::string out;
    EXPECT_EQ(text[pos], '"') << text;
    ++pos;
    // An escaped quote is used up together with its backslash further down, so the quote that ends
    // this loop is the closing one.
    while (pos < text.size() && text[pos] != '"') {
        const char c = text[pos++];
        // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
        // negative and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) ADD_FAILURE() << "raw control character in " << text;
        if (c != '\\') {
            out += c;
            continue;
        }
        const char e = text[pos++];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '"':
        case '\\':
        case '/':
            out += e;
            break;
        case 'u': {
            // Takes exactly four hex digits, as JSON requires.
            const unsigned code = static_cast<unsigned>(std::stoul(text.substr(pos, 4), nullptr, 16));
            pos += 4;
            if (code >= 0xDC80 && code <= 0xDCFF)
                out += static_cast<char>(code & 0xFF);
            else
                utf8::Append(out, static_cast<char32_t>(code));
            break;
        }
        default:
            ADD_FAILURE() << "bad escape in " << text;
        }
    }
    ++pos;
    return out;
}

// One object of string members per line.
} // namespace

// Numbers are stored as text like strings, so 12 and "12" look the same to the caller. When a key
// comes twice in one object, the later value replaces the earlier one.
std::vector<std::map<std::string, std::string>> ParseJsonLines(const std::string& text) {
    std::vector<std::map<std::string, std::string>> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        std::map<std::string, std::string> row;
        EXPECT_EQ(text[pos], '{');
        ++pos;
        while (pos < text.size() && text[pos] != '}') {
            const std::string key = ReadJsonString(text, pos);
            EXPECT_EQ(text[pos], ':');
            ++pos;
            if (text[pos] == '"') {
                row[key] = ReadJsonString(text, pos);
            } else {
                // Finds the end of the number: for 12,"b" it stops at the comma.
                const size_t end = text.find_first_not_of("-0123456789", pos);
                EXPECT_GT(end, pos) << "not a string or a number in " << text;
                // With no digits, or no character after them, the object cannot be finished. The
                // rows completed so far are returned and the current one is dropped.
                if (end == pos || end == std::string::npos) return rows;
                row[key] = text.substr(pos, end - pos);
                pos = end;
            }
            if (text[pos] == ',') ++pos;
        }
        pos += 2; // "}\n"
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace norvanta::test
