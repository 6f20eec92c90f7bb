// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rename log (log.txt) and the error log lines.

#include "base/result.h"
#include "filelist/file_list.h"

#include <ctime>
#include <string>
#include <vector>

namespace norvanta {

// Whether the log can be written: opens it for writing (creating it when missing) under an
// exclusive lock that other writers respect, and closes it again. Any failure answers no.
bool LogFileWritable(const std::string& path);

// One entry of the rename log: "[yyyy-mm-dd hh:nn:ss]", 50 "-", a line per pair whose old path
// is not empty ("old   --->   new"), an empty line; UTF-8, CR LF.
std::string RenameLogEntry(const RenamedPairs& pairs, std::time_t when);
// Appends an entry stamped with `when`, creating the file when missing; the error names the
// failing step and its cause.
Result<void> AppendRenameLog(const RenamedPairs& pairs, const std::string& path,
                             std::time_t when = std::time(nullptr));

// The error log line "YYYY-MM-DD HH:nn:ss---Error:" + text.
std::string ErrorLogLine(const std::string& text, std::time_t when);
// Writes an error line to the file of that name in the program folder: with mode 2 after the
// lines the file holds, with any other mode as its only line. UTF-8 with byte-order mark, CR LF.
// A file that exists but cannot be read is left alone.
Result<> WriteErrorLog(const std::string& text, const std::string& fileName, int mode,
                       std::time_t when = std::time(nullptr));

} // namespace norvanta
