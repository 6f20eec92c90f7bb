// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/list_cells.h"

#include "filetime/file_times.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

std::string SizeText(uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // 1536 bytes leaves the loop as 1.5 with unit 1; past PB only the number grows.
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    // "0.##": no trailing zeros, no lone decimal point.
    while (out.back() == '0')
        out.pop_back();
    // The point stopped the loop above, so "100.00" became "100." and keeps its own zeros.
    if (out.back() == '.') out.pop_back();
    out += ' ';
    out += kUnits[unit];
    return out;
}

uint64_t FileSize(const std::string& path) {
    // One stat, no open: a named pipe in the list never blocks, and a million rows sort quickly.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<uint64_t>(st.st_size);
}

std::string FileSizeText(const std::string& path) {
    return SizeText(FileSize(path));
}

std::string FileTimeText(const std::string& path, bool creation) {
    std::optional<FileTimes> times = ReadFileTimes(path);
    if (!times) return {};
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", creation ? times->Created : times->Modified);
}

} // namespace norvanta
