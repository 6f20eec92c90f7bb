// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/list_text.h"

#include "base/atomic_file.h"
#include "base/utf8.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {
namespace {

// A lone surrogate becomes U+FFFD; an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // Joins two bytes into one unit in the given order. They go through unsigned char because a
    // negative char would spread its sign bits into the other half.
    auto unitAt = [&](size_t i) -> char16_t {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    size_t count = bytes.size() / 2;
    for (size_t k = 0; k < count; ++k) {
        char16_t unit = unitAt(2 * k);
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < count) {
            char16_t low = unitAt(2 * (k + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits, counted from 0x10000: D83D DE00 gives 0x10000 +
                // 0xF400 + 0x200 = U+1F600. The extra step of k passes over the low half, which
                // would otherwise come out as U+FFFD.
                utf8::Append(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                ++k;
                continue;
            }
        }
        utf8::Append(out, (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(unit));
    }
    return out;
}

// Compares as unsigned so that bytes from 0x80 up, the parts of UTF-8 characters, are kept; a
// signed char would put them below 32.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string DecodeListText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    // The two mark bytes are cut off before converting, so no U+FEFF ends up at the head of the
    // first line.
    if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
    return std::string(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one line end: in "a\r\nb" the break is found at 1 and the next line
        // starts at 3, where a step of one would add an empty line between.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

Result<std::vector<std::string>> ReadNameList(const std::string& path, const ListFileLimits& limits) {
    // Not blocking on a FIFO while opening it; the checks below refuse it anyway.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Fail(errno, "cannot read the name list " + path + ": " + std::strerror(errno));
    // For failures while the file is open. The code and message are built from errno before the
    // call, so close cannot change what is reported.
    const auto fail = [&](int code, std::string message) {
        close(fd);
        return Fail(code, std::move(message));
    };
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return fail(errno, "cannot read the name list " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(EINVAL, "the name list " + path + " is not a regular file");
    const std::string tooLarge =
        "the name list " + path + " is larger than " + std::to_string(limits.MaxBytes >> 20) + " MiB";
    // Refuses by the reported size before reserving memory for it; the loop below checks again as
    // bytes arrive.
    if (static_cast<uint64_t>(st.st_size) > limits.MaxBytes) return fail(EFBIG, tooLarge);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno, "cannot read the name list " + path + ": " + std::strerror(errno));
        if (n == 0) break;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<size_t>(n) > limits.MaxBytes) return fail(EFBIG, tooLarge);
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    std::vector<std::string> lines = SplitLines(DecodeListText(bytes));
    // Lengths are measured after decoding, so a UTF-16 file is held to its UTF-8 byte count. One
    // line too long refuses the whole list, and the message counts lines from 1.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > limits.MaxLineBytes)
            return Fail(EINVAL, "the name list " + path + ": line " + std::to_string(i + 1) +
                                    " is longer than " + std::to_string(limits.MaxLineBytes) + " bytes");
    return lines;
}

std::optional<std::vector<std::string>> ReadListFile(const std::string& path) {
    Result<std::vector<std::string>> lines = ReadNameList(path);
    if (!lines) return std::nullopt;
    return std::move(*lines);
}

// Only the first tab splits, so "a\tb\tc" gives "a" and "b\tc". A line without one is not trimmed,
// which keeps a path that starts or ends with spaces.
ImportLine SplitImportLine(std::string_view line) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {std::string(line), {}};
    std::string_view first = Trim(line.substr(0, tab));
    // A new name is kept whole: one holding "/" is not quietly cut to its last part (which would
    // rename the file to a name never asked for) but fails as unusable when the rows are planned.
    std::string_view second = Trim(line.substr(tab + 1));
    return {std::string(first), std::string(second)};
}

std::string ExportFileNameFor(int year, int month, int day, int number) {
    char text[64];
    // Month 3 is written "03", so names with four-digit years sort by date as plain text.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%d.txt", year, month, day, number);
    return text;
}

std::string ProposeExportFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::mt19937 generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> number(10000, 99999);
    // tm counts years from 1900 and months from 0.
    return ExportFileNameFor(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, number(generator));
}

Result<> WriteTextFile(const std::string& path, std::string_view text) {
    const Result<int> opened = OpenForWriting(path, O_TRUNC, 0666);
    if (!opened) return std::unexpected(opened.error());
    const int fd = *opened;
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may set errno itself.
            const int error = errno;
            close(fd);
            return Fail(error, path + ": " + std::strerror(error));
        }
        // write may take only part of the text; the loop goes on with what is left.
        text.remove_prefix(static_cast<size_t>(n));
    }
    // A write error held back by the system may surface only at close, so its result counts too.
    if (close(fd) != 0) return Fail(errno, path + ": " + std::strerror(errno));
    return {};
}

} // namespace norvanta
