// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_log.h"

#include "base/atomic_file.h"
#include "filelist/list_text.h"
#include "platform/program_location.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace norvanta {

namespace {

// Stamps and writes two logs in two different ways. The rename log only grows: an entry is built
// whole in memory, then appended under an exclusive lock and synced to disk. The error log is
// rebuilt on each write, from the lines read back plus the new one, and replaced in one step. Both
// take their time stamp from the caller and show it in local time.
std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

// Loops because write may take only part of the data. On false, errno holds the cause for the
// caller; a write of 0 bytes sets none, so EIO stands in.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

} // namespace

bool LogFileWritable(const std::string& path) {
    const Result<int> opened = OpenForAppend(path, kPrivateFileMode);
    if (!opened) return false;
    const int fd = *opened;
    // With LOCK_NB a lock held elsewhere answers no at once instead of waiting as AppendRenameLog
    // does.
    bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return locked;
}

std::string RenameLogEntry(const RenamedPairs& pairs, std::time_t when) {
    std::string entry = "[" + LocalTimeText(when) + "]\r\n" + std::string(50, '-') + "\r\n";
    for (const RenamedPairView pair : pairs) {
        if (pair.OldPath.empty()) continue;
        entry += pair.OldPath;
        entry += "   --->   ";
        entry += pair.NewPath;
        entry += "\r\n";
    }
    entry += "\r\n";
    return entry;
}

Result<void> AppendRenameLog(const RenamedPairs& pairs, const std::string& path, std::time_t when) {
    const Result<int> opened = OpenForAppend(path, kPrivateFileMode);
    if (!opened) return Fail(opened.error().Code, "cannot open the rename log " + opened.error().Message);
    const int fd = *opened;
    flock(fd, LOCK_EX);
    bool ok = WriteAll(fd, RenameLogEntry(pairs, when));
    // Saved now, since close may change errno before the message is built.
    int code = errno;
    if (ok && fsync(fd) != 0) {
        ok = false;
        code = errno;
    }
    close(fd);
    if (!ok) return Fail(code, "cannot write the rename log " + path + ": " + std::strerror(code));
    return {};
}

std::string ErrorLogLine(const std::string& text, std::time_t when) {
    return LocalTimeText(when) + "---Error:" + text;
}

Result<> WriteErrorLog(const std::string& text, const std::string& fileName, int mode, std::time_t when) {
    const std::string path = LogFolder() + fileName;
    std::vector<std::string> lines;
    // Outside mode 2, ENOENT stands for "nothing to keep" and passes the check below like a
    // missing file.
    const Result<std::string> old = mode == 2 ? ReadFileContent(path) : Fail(ENOENT, {});
    // Rewriting a log we could not read would lose its earlier entries.
    if (!old && old.error().Code != ENOENT) return std::unexpected(old.error());
    if (old) {
        std::string_view body = *old;
        // The mark is put back in front of the new content; kept here, it would appear twice.
        if (body.starts_with(kBom)) body.remove_prefix(kBom.size());
        lines = SplitLines(body);
    }
    lines.push_back(ErrorLogLine(text, when));
    std::string content(kBom);
    for (const std::string& line : lines)
        content += line + "\r\n";
    return WriteFileAtomically(path, content, kPrivateFileMode);
}

} // namespace norvanta
