// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Name lists and exported lists as text: decoding (UTF-8, UTF-16, line ends), reading and writing.

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// The bytes of a list file as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 (little- or
// big-endian, by its mark) is converted; anything else is taken as it is, byte for byte, so paths
// that are not valid UTF-8 still name their files.
std::string DecodeListText(std::string_view bytes);

// Lines ending at CR LF, LF or CR; a final line end adds no empty line; "" has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// How much of a list file is read: a whole file of names, each at most a path long.
struct ListFileLimits {
    uint64_t MaxBytes = uint64_t{64} << 20;
    size_t MaxLineBytes = 4096;
};

// Reads and decodes a list file into lines. Only a regular file within the size limit whose
// lines are all within the line limit is read; otherwise a one-line message naming the file and
// the limit.
Result<std::vector<std::string>> ReadNameList(const std::string& path, const ListFileLimits& limits = {});

// The same, empty when it cannot be read.
std::optional<std::vector<std::string>> ReadListFile(const std::string& path);

// A line of an import: without a tab `First` is the whole line and `Second` is empty; with one,
// both parts around the first tab are trimmed of characters 0 to 32. `Second` is the new name as
// given, "/" and all.
struct ImportLine {
    std::string First;
    std::string Second;
};
ImportLine SplitImportLine(std::string_view line);

// The proposed name of an exported list: "YYYY-MM-DD-NNNNN.txt".
std::string ExportFileNameFor(int year, int month, int day, int number);
// Today's date and a random number from 10000 to 99999.
std::string ProposeExportFileName();

// Writes the text to a regular file (see OpenForWriting), replacing it; a failure names the file.
Result<> WriteTextFile(const std::string& path, std::string_view text);

} // namespace norvanta
