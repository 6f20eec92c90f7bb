// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/list_snapshot.h"

#include "filelist/file_list.h"
#include "platform/file_system.h"

#include <charconv>

namespace norvanta {

namespace {

// Carries a file list through a text form: taken from the model, written as tab-separated lines,
// read back and applied to a model. The first line must equal this header exactly; each later line
// that is not empty starts with a word naming its kind. Paths and names are escaped on writing and
// unescaped on reading, so a path holding a tab or line feed still fills one field on one line.
// The page number is only written and read here: taking a snapshot leaves it 0 and restoring one
// does not apply it.
constexpr std::string_view kHeader = "norvanta-list-snapshot 1";

// A field on one line: the backslash, tab, line feed and carriage return escaped.
void AppendField(std::string& out, std::string_view field) {
    for (char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The reverse of AppendField, run on one line at a time. Starting with one empty field means even
// an empty line has a fields[0], which the reader relies on.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Consuming the escaped byte here keeps it from starting another escape: \\t is read
            // as a backslash and the letter t, not as a tab.
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

ListSnapshot TakeListSnapshot(const FileListModel& list) {
    ListSnapshot snapshot;
    // Hidden rows (filtered out) keep their place and count as checked, as they come back.
    std::vector<std::string> all = list.AllFileList();
    for (std::string& path : all) {
        const std::optional<size_t> row = list.FindRow(path);
        const bool checked = !row || list.IsChecked(*row);
        // The path is copied for the custom name first, as the next line moves it away.
        if (const std::string* name = list.CustomName(path)) snapshot.CustomNames.emplace_back(path, *name);
        snapshot.Rows.emplace_back(std::move(path), checked);
    }
    snapshot.CustomNamesInUse = list.CustomNamesInUse();
    return snapshot;
}

void RestoreListSnapshot(FileListModel& list, const ListSnapshot& snapshot) {
    // Rows go in before marks and names, since both are looked up by path in the filled list; a
    // path that was not added again is passed over there.
    for (const auto& [path, checked] : snapshot.Rows)
        if (PathExists(path)) list.AddFileToList(path);
    list.FinishAdding();
    std::vector<size_t> unchecked;
    for (const auto& [path, checked] : snapshot.Rows)
        if (!checked)
            if (const std::optional<size_t> row = list.FindRow(path)) unchecked.push_back(*row);
    if (!unchecked.empty()) list.UncheckRows(unchecked);
    for (const auto& [path, name] : snapshot.CustomNames)
        if (list.Contains(path)) list.SetCustomName(path, name);
    list.SetCustomNamesInUse(snapshot.CustomNamesInUse);
    list.UpdateListViewCount();
}

std::string WriteListSnapshot(const ListSnapshot& snapshot) {
    std::string out(kHeader);
    out += "\npage\t" + std::to_string(snapshot.Page) + "\n";
    out += std::string("names-in-use\t") + (snapshot.CustomNamesInUse ? "1" : "0") + "\n";
    for (const auto& [path, checked] : snapshot.Rows) {
        out += checked ? "row\t1\t" : "row\t0\t";
        AppendField(out, path);
        out += '\n';
    }
    for (const auto& [path, name] : snapshot.CustomNames) {
        out += "name\t";
        AppendField(out, path);
        out += '\t';
        AppendField(out, name);
        out += '\n';
    }
    return out;
}

Result<ListSnapshot> ReadListSnapshot(std::string_view text) {
    ListSnapshot snapshot;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != kHeader) return Fail(0, "not a list snapshot");
            first = false;
            continue;
        }
        const std::vector<std::string> fields = SplitFields(line);
        if (fields[0] == "row" && fields.size() == 3) {
            snapshot.Rows.emplace_back(fields[2], fields[1] == "1");
        } else if (fields[0] == "name" && fields.size() == 3) {
            snapshot.CustomNames.emplace_back(fields[1], fields[2]);
        } else if (fields[0] == "names-in-use" && fields.size() == 2) {
            snapshot.CustomNamesInUse = fields[1] == "1";
        } else if (fields[0] == "page" && fields.size() == 2) {
            // Without a valid number from_chars leaves Page as it was, so a garbled value is not
            // an error.
            std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), snapshot.Page);
        } else if (!line.empty()) {
            return Fail(0, "unreadable line in a list snapshot");
        }
    }
    // Still set only when the loop never ran, which means the text was empty.
    if (first) return Fail(0, "not a list snapshot");
    return snapshot;
}

} // namespace norvanta
