/*
 * Makes the size and time texts of a file, asking the file system again on each call and turning a
 * failure into a fallback text instead of an error.
 */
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

std::string FileSizeText(const std::string& path) {
    // Non-blocking, so that a named pipe in the list does not hang the view.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SizeText(0);
    struct stat st;
    uint64_t size = 0;
    // Asked of the open descriptor, so type and size belong to the same file.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<uint64_t>(st.st_size);
    close(fd);
    return SizeText(size);
}

std::string FileTimeText(const std::string& path, bool creation) {
    std::optional<FileTimes> times = ReadFileTimes(path);
    if (!times) return {};
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", creation ? times->Created : times->Modified);
}

} // namespace norvanta
